/*
 * Builds and runs a modal alert box with an optional system icon, lines of red text cut at ';',
 * and one push button per caption. OnFormLoad computes the whole layout once from the fonts'
 * metrics, in the platform's coordinates, where y grows upward. Repaint replays the prepared
 * lines, and an event filter on each button gives Escape, Enter and caption mnemonics their
 * actions. ALERTBOX sets the public fields, runs Create and then ShowModal, and reads nSelect, the
 * 1-based index of the pressed button. Finally it restores the focus it took.
 */
#include "vido/controls/talert.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cmath>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "runtime/text.h"

namespace vido {

namespace {

constexpr int kQuestionIcon = 12;

QPixmap SystemIcon(int n, QStyle* style) {
    // The program asks for the question mark; other numbers show the information sign.
    auto which =
        n == kQuestionIcon ? QStyle::SP_MessageBoxQuestion : QStyle::SP_MessageBoxInformation;
    // The 32 x 32 size matches the iw and ih that OnFormLoad reserves for the icon.
    return style->standardIcon(which).pixmap(32, 32);
}

bool IsBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

int Px(double v) { return int(std::lround(v)); }

// The mnemonic letter of a caption ("~Ok" -> 'O'), 0 when none.
char32_t Mnemonic(const std::string& caption) {
    auto cps = rt::Decode(caption);
    for (std::size_t i = 0; i + 1 < cps.size(); ++i)
        if (cps[i] == U'~') return rt::UpperChar(cps[i + 1]);
    return 0;
}

}  // namespace

TAlert::TAlert(QWidget* owner)
    : platform::Dialog(owner ? owner : platform::AppWindow(),
                       Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint),
      buttonFont_(platform::FontOf("8.MS Sans Serif Bold")),
      textFont_(platform::FontOf("10.MS Sans Serif Bold")) {
    setFont(buttonFont_);
    // This is only a starting size; OnFormLoad sets the real one from the text and buttons.
    resize(100, 100);
    aText.color = platform::ColorOf(platform::CLR_RED, true);
    // Whenever the box becomes the active window the first button takes the focus.
    connect(this, &platform::Dialog::displayFocus, this, [this] {
        if (!aPushBtn.empty()) aPushBtn.front()->setFocus(Qt::ActiveWindowFocusReason);
    });
}

QString TAlert::QtCaption(const std::string& caption) {
    QString in = QString::fromStdString(caption), out;
    for (int i = 0; i < in.size(); ++i) {
        // Literal ampersands are doubled so Qt shows them. A tilde becomes Qt's mnemonic marker,
        // except as the last character, where it is copied unchanged. For example, "~Ok" gives
        // "&Ok" and "A&B" gives "A&&B".
        if (in[i] == '&') out += "&&";
        else if (in[i] == '~' && i + 1 < in.size()) out += '&';
        else out += in[i];
    }
    return out;
}

std::string TAlert::CutStr(const std::string& sep, std::string& text) {
    // An empty separator, or one that is not found, hands back the whole text and empties it. For
    // example, "a;b" returns "a" and leaves "b".
    auto at = sep.empty() ? std::string::npos : text.find(sep);
    if (at == std::string::npos) {
        std::string all = std::move(text);
        text.clear();
        return all;
    }
    std::string piece = text.substr(0, at);
    text.erase(0, at + sep.size());
    return piece;
}

TAlert* TAlert::Create() {
    setWindowTitle(QString::fromStdString(Title));
    OnFormLoad();
    return this;
}

void TAlert::Destroy() {
    aText.segment = 0;
    hide();
}

QSize TAlert::PrepareText() {
    std::vector<Line> lines;
    int width = 0, height = 0;
    QFontMetrics fm(textFont_);
    // The loop stops once only blanks remain.
    while (!cText.empty() && !IsBlank(cText)) {
        std::string piece = CutStr(";", cText);
        // A blank piece is kept as one space, so "One;;Two" gives three lines and the empty middle
        // one still takes its height.
        if (IsBlank(piece)) piece = " ";
        Line line;
        line.text = QString::fromStdString(piece);
        line.width = fm.horizontalAdvance(line.text);
        line.height = fm.height();
        width = std::max(width, line.width);
        // Each line adds a 2-pixel gap under it, which AdjustPos uses as the same step.
        height += line.height + 2;
        lines.push_back(line);
    }
    // Blanks left after the last separator are consumed too.
    cText.clear();
    aText = TextBlock{0, std::move(lines), platform::ColorOf(platform::CLR_RED, true)};
    return QSize(width, height);
}

void TAlert::AdjustPos(QPoint origin, QSize textSize) {
    for (std::size_t i = 0; i < aText.lines.size(); ++i) {
        Line& l = aText.lines[i];
        int y = origin.y() + textSize.height() - int(i + 1) * (l.height + 2);
        // With an icon the lines align left at the origin; without one each line is centred on the
        // widest line.
        int x = nSysIcon ? origin.x() : origin.x() + (textSize.width() - l.width) / 2;
        l.pos = QPoint(x, y);
    }
}

void TAlert::OnFormLoad() {
    // 1. Icon.
    int iw = 0, ih = 0;
    if (nSysIcon) {
        // A numbered icon is created here, and Icon stays null otherwise, which step 7 checks.
        Icon = new QLabel(this);
        Icon->setPixmap(SystemIcon(*nSysIcon, style()));
        Icon->resize(32, 32);
        iw = ih = 32;
    }

    // 2. Buttons from the longest caption (first on a tie; "~" counts).
    if (aCaption.empty()) aCaption = {"~Ok"};
    std::size_t longest = 0;
    for (std::size_t i = 1; i < aCaption.size(); ++i)
        if (rt::Len(aCaption[i]) > rt::Len(aCaption[longest])) longest = i;
    const int m = std::max<int>(1, int(rt::Len(aCaption[longest])));
    const QString longestText = QString::fromStdString(aCaption[longest]);
    const double wc = platform::TextWidth(buttonFont_, longestText);
    const double hc = platform::TextHeight(buttonFont_);
    // Button geometry comes from the longest caption: width 1.5 times its text width, height twice
    // the line height, and a gap equal to the button width divided by the caption's character
    // count. For example, "~Cancel" is 7 characters; at 42 pixels it gives buttons 63 wide, a gap
    // of 9, and R = 144 for two buttons.
    const double bw = 1.5 * wc, bh = 2 * hc;
    const double g = bw / m;
    const int n = int(aCaption.size());
    const double R = n * (bw + g);
    bw_ = Px(bw);
    bh_ = Px(bh);

    // 3. Text.
    textSize_ = PrepareText();
    const int tw = textSize_.width(), th = textSize_.height();

    // 4.-5. Size and centre on the desktop.
    const double W = std::max(R + 20, double(tw) + 20) + 1.5 * iw;
    // The height holds the text, the button row and a margin.
    const double H = th + 2 * bh + 10;
    SetDrawingAreaSize(QSize(Px(W), Px(H)));
    move(platform::CenterPos(size(), platform::DesktopSize()));
    const int Wd = width(), Hd = height();

    // 6. Text origin.
    const int x0 = nSysIcon ? Px(1.75 * iw) : platform::CenterPos(QSize(tw, th), QSize(Wd, Hd)).x();
    // The text starts 2.25 button heights up, 0.75 of a button height above the top of the button
    // row.
    AdjustPos(QPoint(x0, Px(2.25 * bh)), textSize_);

    // 7. Icon position.
    if (Icon) platform::SetPos(Icon, QPoint(Px(iw / 3.0), Px(Hd - 1.5 * ih)));

    // 8. First button.
    double x;
    // The half gap on the left centres a row of n buttons, each followed by its gap. Beside an
    // icon, the row is centred under the text when it is narrower than the text, and otherwise
    // starts at 1.75 times the icon width.
    if (!nSysIcon) x = platform::CenterPos(QSize(Px(R), Px(2 * bh)), QSize(Wd, Hd)).x() + g / 2;
    else if (R < tw) x = int((tw - R) / 2) + 1.5 * iw + g / 2;
    else x = 1.75 * iw;
    const int y = Px(bh / 2);

    // 9. One button per caption; more than one form a keyboard group.
    QButtonGroup* group = nullptr;
    if (n > 1) {
        group = new QButtonGroup(this);
        // The group is not exclusive, so the buttons act as plain push buttons.
        group->setExclusive(false);
    }
    for (int i = 1; i <= n; ++i) {
        auto* b = new QPushButton(QtCaption(aCaption[std::size_t(i - 1)]), this);
        b->setProperty("cargo", i);
        // Group position: 1 for the first button, 3 for the last and 2 between them.
        if (n > 1) b->setProperty("group", i == 1 ? 1 : (i == n ? 3 : 2));
        b->setFocusPolicy(Qt::StrongFocus);
        // Auto-default is off, so the default flag changes only where this code sets it, at
        // creation and in eventFilter.
        b->setAutoDefault(false);
        platform::SetPosAndSize(b, QPoint(Px(x), y), QSize(bw_, bh_));
        connect(b, &QPushButton::clicked, this, [this, i] {
            // i is 1-based, so the caller receives the caption's position in aCaption.
            nSelect = i;
            SetModalResult(platform::MRESULT_OK);
        });
        // The filter is installed on each button because the key handling needs the button that
        // has the focus.
        b->installEventFilter(this);
        if (group) group->addButton(b, i);
        aPushBtn.push_back(b);
        x += bw + g;
    }
    if (!aPushBtn.empty()) {
        setFocusProxy(aPushBtn.front());
        // The button Enter presses is drawn as the default one, from the start (before the
        // box is active) and then wherever the focus goes.
        aPushBtn.front()->setDefault(true);
        // The style draws its focus frame as after a keyboard move, not only after Tab.
        setAttribute(Qt::WA_KeyboardFocusChange);
    }

    // What the box says, for the test harness that answers it.
    QStringList texts;
    for (const Line& l : aText.lines) texts << l.text;
    // The lines are joined with newlines, in display order.
    setProperty("modalText", texts.join('\n'));
}

bool TAlert::KeyHandler(int key, bool isChar, QPushButton* button) {
    if (key == platform::K_ESC && !isChar) {
        // Close and activate are posted rather than done inline, so the key event finishes before
        // the box reacts.
        platform::PostClose(this);
        return true;
    }
    if (key == platform::K_ENTER && !isChar) {
        platform::PostActivate(button);
        return true;
    }
    if (isChar) {
        char32_t up = rt::UpperChar(char32_t(key));
        // The loop is bounded by both lists. A caption with no tilde, or one that ends in its
        // tilde, has no mnemonic.
        for (std::size_t i = 0; i < aCaption.size() && i < aPushBtn.size(); ++i)
            if (Mnemonic(aCaption[i]) == up) {
                aPushBtn[i]->click();
                return true;
            }
    }
    return false;
}

bool TAlert::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn)
        if (auto* b = qobject_cast<QPushButton*>(watched)) b->setDefault(true);
    if (e->type() == QEvent::KeyPress) {
        if (auto* b = qobject_cast<QPushButton*>(watched)) {
            platform::KeyCode k = platform::KeyCodeOf(*static_cast<QKeyEvent*>(e));
            // Keys with no code go on to the dialog's own filter.
            if (k.code && KeyHandler(k.code, k.isChar, b)) return true;
        }
    }
    return platform::Dialog::eventFilter(watched, e);
}

void TAlert::paintEvent(QPaintEvent*) { Repaint(); }

void TAlert::Repaint() {
    // Laid out once in OnFormLoad; every paint replays the same lines.
    QPainter p(this);
    p.setFont(textFont_);
    p.setPen(aText.color);
    const int h = height();
    // Line positions are stored with y measured from the bottom and converted against the current
    // height on each paint.
    for (const Line& l : aText.lines) p.drawText(platform::ToQtPoint(l.pos, h), l.text);
    aText.segment = 1;
}

int ALERTBOX(QWidget* owner, const std::string& title, const std::string& text,
             std::vector<std::string> captions, int icon) {
    if (!owner) owner = platform::AppWindow();
    if (captions.empty()) captions = {"~Ok"};
    // The focus at entry is held through a QPointer, so it is restored only if that widget still
    // exists after the box closes.
    QPointer<QWidget> focus = platform::SetAppFocus();

    int result = 0;
    {
        TAlert box(owner);
        box.Title = title;
        box.cText = text;
        box.aCaption = std::move(captions);
        box.nSysIcon = icon;
        box.Create();
        box.ShowModal(box.aPushBtn.empty() ? nullptr : box.aPushBtn.front());
        // The box is destroyed at the end of this block, before the saved focus is restored.
        result = box.nSelect;
        box.Destroy();
    }
    if (focus) platform::SetAppFocus(focus);
    return result;
}

int MOJ_ALER(const std::string& title, const std::string&, const std::vector<std::string>& lines,
             std::vector<std::string>& captions, QWidget* owner) {
    std::string text;
    // The lines are joined with ';', which PrepareText splits again. A line that itself contains
    // ';' therefore shows as several lines.
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? ";" : "") + lines[i];
    return ALERTBOX(owner, title, text, captions);
}

}  // namespace vido
