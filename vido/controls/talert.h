#pragma once
// The program's message and question box. ALERTBOX shows a title, a message (";" starts a
// new line), an icon and one push button per caption, and returns the 1-based position of
// the button pressed (click, Enter, mnemonic), or 0 when the box was closed without one
// (Esc, the title bar's close button). {"Ne", "Da"}: 2 means yes.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "platform/gui/dialog.h"

class QLabel;
class QPushButton;

namespace vido {

class TAlert : public platform::Dialog {
    Q_OBJECT
public:
    struct Line {
        QPoint pos;  // lower-left of the baseline, drawing-area coordinates, y upwards
        QString text;
        int width = 0;
        int height = 0;
    };
    struct TextBlock {
        int segment = 0;  // 0 until the first paint
        std::vector<Line> lines;
        QColor color;  // platform colour 2, red
    };

    // The box lies on the desktop and is owned by `owner` (nullptr: the application window).
    explicit TAlert(QWidget* owner = nullptr);

    // Set before Create.
    std::string Title = " ";
    std::string cText;
    std::vector<std::string> aCaption{"~Ok"};
    std::optional<int> nSysIcon = 12;  // nullopt: no icon

    // Results and parts.
    int nSelect = 0;
    std::vector<QPushButton*> aPushBtn;
    QLabel* Icon = nullptr;
    TextBlock aText;

    // Builds the whole layout (hidden); ShowModal shows it.
    TAlert* Create();
    void Destroy();

    QSize PrepareText();
    void AdjustPos(QPoint origin, QSize textSize);
    // Handles Esc and Enter (and a caption's mnemonic letter) on a button; true when taken.
    bool KeyHandler(int key, bool isChar, QPushButton* button);
    // The part of `text` before the first `sep`; removes it and the separator from text.
    static std::string CutStr(const std::string& sep, std::string& text);

    // Layout figures, for tests and callers that measure.
    int ButtonWidth() const { return bw_; }
    int ButtonHeight() const { return bh_; }
    QSize TextSize() const { return textSize_; }

    // "~" marks the mnemonic; Qt writes it "&" (a literal "&" doubled).
    static QString QtCaption(const std::string& caption);

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void OnFormLoad();
    void Repaint();

    QFont buttonFont_;
    QFont textFont_;
    int bw_ = 0, bh_ = 0;
    QSize textSize_;
};

// Every argument may be left out: owner the application window, title " ", no text,
// captions {"~Ok"} (also for an empty list), icon 12 (question mark).
int ALERTBOX(QWidget* owner = nullptr, const std::string& title = " ", const std::string& text = "",
             std::vector<std::string> captions = {"~Ok"}, int icon = 12);

// Second entry point for texts from the Windows code page. Texts are UTF-8 inside the
// program, so the code-page conversion has nothing to do; the lines are joined with ";".
// The second argument is ignored.
int MOJ_ALER(const std::string& title, const std::string& unused,
             const std::vector<std::string>& lines, std::vector<std::string>& captions,
             QWidget* owner = nullptr);

}  // namespace vido
