#pragma once
// The update download dialog "Azuriranje programa": fetches the files the update check
// found into the update folder and, when every one of them arrived whole, writes the
// install script and ends the program so that the exit procedure runs it. Modeless:
// the sale window's loop serves it; closing it destroys it.

#include <memory>
#include <string>

#include "platform/gui/dialog.h"
#include "runtime/date.h"
#include "runtime/value.h"

class QLabel;
class QPushButton;

namespace vido {

class TProgBar;
class TType;

class TUpdate : public platform::Dialog {
    Q_OBJECT
public:
    // Drawing area of the 417 x 135 window.
    static constexpr QSize kClientSize{411, 103};

    // owner: the running sale window (null: none; the dialog stands on the desktop).
    explicit TUpdate(QWidget* owner = nullptr);

    // Set by the caller before Create: Lista, the rows {name, size, date, time}.
    std::shared_ptr<TType> InpParam;

    TUpdate* Create();
    void Show();

    // Downloads every listed file; "Instaliraj" is enabled only when all arrived whole.
    void Preuzmi();
    // Writes the install script and asks the running sale window to end the program.
    void Instaliraj();
    static std::string ToDateTime(const rt::Date& date, const std::string& time);

    TProgBar* PBar = nullptr;
    QLabel* Inf = nullptr;
    QPushButton* BtnPreuzmi = nullptr;
    QPushButton* BtnInstal = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// The update check's opener (vido::SetUpdateDialogOpener): the dialog over the desktop,
// owned by the running sale window, centred and shown without a modal loop.
void OpenUpdateDialog(const rt::Value& rows);

}  // namespace vido
