/*
 * Builds the calculator window: a display label, a tape edit and keypad buttons made from the
 * kButtons table. Each button click posts its key to whichever part has the focus, so clicks take
 * the same path as typed keys. The window never closes itself: Esc and the close box both go
 * through CloseClick, which queues closeRequested for the owner to act on.
 */
#include "vido/keyboard/tcalc.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "vido/controls/tdlgedt.h"

namespace vido {

namespace {

// One table row: the member that stores the button, its caption, place and size, and the key its
// click posts.
struct ButtonRow {
    QPushButton* TCalc::*member;
    const char* caption;
    QPoint pos;
    QSize size;
    int key;
};

// In the order the buttons are made.
const ButtonRow kButtons[] = {
    {&TCalc::oPb0, "0", {144, 8}, {64, 32}, '0'},
    {&TCalc::oPb1, "1", {144, 40}, {32, 32}, '1'},
    {&TCalc::oPb2, "2", {176, 40}, {32, 32}, '2'},
    {&TCalc::oPb3, "3", {208, 40}, {32, 32}, '3'},
    {&TCalc::oPb4, "4", {144, 72}, {32, 32}, '4'},
    {&TCalc::oPb5, "5", {176, 72}, {32, 32}, '5'},
    {&TCalc::oPb6, "6", {208, 72}, {32, 32}, '6'},
    {&TCalc::oPb7, "7", {144, 104}, {32, 32}, '7'},
    {&TCalc::oPb8, "8", {176, 104}, {32, 32}, '8'},
    {&TCalc::oPb9, "9", {208, 104}, {32, 32}, '9'},
    {&TCalc::oPbDec, ".", {208, 8}, {32, 32}, '.'},
    {&TCalc::oPbMinus, "-", {240, 136}, {32, 32}, '-'},
    {&TCalc::oPbPlus, "+", {240, 72}, {32, 64}, '+'},
    {&TCalc::oPbDevide, "/", {176, 136}, {32, 32}, '/'},
    {&TCalc::oPbMultiplay, "*", {208, 136}, {32, 32}, '*'},
    {&TCalc::oPbEqval, "=", {240, 8}, {32, 64}, platform::K_ENTER},
    {&TCalc::oPbClear, "C", {144, 136}, {32, 32}, platform::K_DEL},
};

constexpr long kButtonFace = platform::SYSCLR_BUTTONFACE;
constexpr long kButtonText = platform::SYSCLR_BUTTONTEXT;

}  // namespace

TCalc::TCalc(QWidget* owner, std::optional<QPoint> pos, std::optional<QSize> size, PresParams pp)
    : platform::Dialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint) {
    setWindowTitle("Kalkulator");
    // Added after whatever pp brought, so the given parameters stay and this font is added on
    // every construction.
    pp.push_back({XBP_PP_COMPOUNDNAME, rt::Value("8.Arial")});
    ApplyPresParams(this, pp);
    // Children are placed from the drawing area's bottom edge: its size comes first.
    SetDrawingAreaSize(size.value_or(kSize) - TDlgEdt::kFrame);
    platform::SetPos(this, pos.value_or(kPos));
}

TCalc* TCalc::Create() {
    oEdit = new QLabel(this);
    platform::SetPosAndSize(oEdit, {8, 176}, {264, 36});
    platform::SetBackground(oEdit, platform::CLR_BLUE);
    platform::SetForeground(oEdit, platform::CLR_CYAN);
    platform::SetCompoundFont(oEdit, "18.Tahoma Bold");
    oEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    for (const ButtonRow& row : kButtons) {
        auto* b = new QPushButton(QString::fromUtf8(row.caption), this);
        platform::SetPosAndSize(b, row.pos, row.size);
        platform::SetCompoundFont(b, "18.Tahoma");
        platform::SetBackground(b, kButtonFace);
        platform::SetForeground(b, kButtonText);
        // Not auto-default, so no button becomes the dialog's default for the Enter key.
        b->setAutoDefault(false);
        // A clicked button takes the focus on the press, so it is usually the focus widget when
        // the click posts its key.
        b->setFocusPolicy(Qt::StrongFocus);
        const int key = row.key;
        // No target named: the key goes to the part that has the focus when it is posted.
        connect(b, &QPushButton::clicked, this, [this, key] {
            QWidget* focus = QApplication::focusWidget();
            // With no widget holding the focus, the key goes to the window itself.
            platform::PostKey(focus ? focus : this, key);
        });
        // Stores the button in the member the row names, for example oPb0 for the first row.
        this->*row.member = b;
    }

    oTrack = new QPlainTextEdit(this);
    platform::SetPosAndSize(oTrack, {8, 8}, {135, 160});
    platform::SetBackground(oTrack, platform::CLR_BLUE);
    platform::SetForeground(oTrack, platform::CLR_NEUTRAL);
    platform::SetCompoundFont(oTrack, "8.Courier NEW");
    oTrack->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Long lines wrap at the edge, since the horizontal scroll bar is off.
    oTrack->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    oTrack->setFocusPolicy(Qt::StrongFocus);
    return this;
}

TCalc* TCalc::KeyClick(int nKey) {
    // Only Esc acts here; digits and operators are left to whatever reads the key presses.
    if (nKey == platform::K_ESC) CloseClick();
    return this;
}

TCalc* TCalc::CloseClick() {
    // Queued, so the signal arrives after the current key press or close event has returned, never
    // inside it.
    QMetaObject::invokeMethod(this, &TCalc::closeRequested, Qt::QueuedConnection);
    return this;
}

void TCalc::keyPressEvent(QKeyEvent* e) {
    KeyClick(platform::KeyCodeOf(*e).code);
    // Accepted whatever the key, so no key press goes on to the parent.
    e->accept();
}

// The close box asks; the window goes only when the calculator's loop ends.
void TCalc::closeEvent(QCloseEvent* e) {
    // Ignored, so the window stays; CloseClick only sends the signal.
    e->ignore();
    CloseClick();
}

}  // namespace vido
