#pragma once
// "Kalkulator": the calculator's window, a display above a paper tape and a numeric
// keypad. It is only the window: every button posts the key event its key would make, and
// KALKULATOR's loop does the rest. Esc and the close box post the close request.
//
// Positions are the drawing area's, bottom-left; sizes are the whole window's.

#include <QPoint>
#include <QSize>

#include <optional>

#include "platform/gui/dialog.h"
#include "vido/controls/presparams.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vido {

class TCalc : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QPoint kPos{313, 177};
    static constexpr QSize kSize{288, 254};

    // The window on the desktop, kept above its owner; hidden until shown. The font
    // "8.Arial" is added to the presentation parameters.
    explicit TCalc(QWidget* owner = nullptr, std::optional<QPoint> pos = {},
                   std::optional<QSize> size = {}, PresParams pp = {});

    QLabel* oEdit = nullptr;
    QPushButton* oPb0 = nullptr;
    QPushButton* oPb1 = nullptr;
    QPushButton* oPb2 = nullptr;
    QPushButton* oPb3 = nullptr;
    QPushButton* oPb4 = nullptr;
    QPushButton* oPb5 = nullptr;
    QPushButton* oPb6 = nullptr;
    QPushButton* oPb7 = nullptr;
    QPushButton* oPb8 = nullptr;
    QPushButton* oPb9 = nullptr;
    QPushButton* oPbDec = nullptr;
    QPushButton* oPbMinus = nullptr;
    QPushButton* oPbPlus = nullptr;
    QPushButton* oPbDevide = nullptr;
    QPushButton* oPbMultiplay = nullptr;
    QPushButton* oPbEqval = nullptr;
    QPushButton* oPbClear = nullptr;
    QPlainTextEdit* oTrack = nullptr;

    // Makes the parts in their order: display, buttons 0 to 9, ". - + / * = C", tape.
    TCalc* Create();
    // The window's key handler: Esc asks to close.
    TCalc* KeyClick(int nKey);
    // Posts the close request; the calculator's loop ends when it arrives.
    TCalc* CloseClick();

signals:
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

}  // namespace vido
