/*
 * The payment dialog for one receipt total, split into cash, cheque and card. InpParam must be
 * filled before Create, because Create builds the controls and then loads them from it through
 * OnFormLoad. Each key typed in an amount field runs Provera, which writes the paid total into
 * InpParam and redraws the paid and change displays. End, from a field, the dialog or the OK
 * button, runs Kraj: it copies the fields into OutParam and lets POVRACAJ accept or refuse the
 * mix. On refusal, focus goes to WrongField. Run wraps the whole lifecycle and copies OutParam
 * back into the caller's record.
 */
#include "vido/sale/tnaplata.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/picture.h"
#include "runtime/text.h"
#include "vido/controls/tboxraised.h"
#include "vido/controls/teditnumber.h"
#include "vido/controls/textfit.h"
#include "vido/controls/ticon.h"
#include "vido/shell/povracaj.h"

namespace vido {

namespace {

// The entry fields' picture. kWidestAmount below is its largest value, negative, and the fields'
// font is fitted to it.
constexpr const char* kAmountPicture = "99,999,999.99";
// The displays show any amount a receipt can hold (vido_dok.iznos, numeric(14,2)).
constexpr const char* kDisplayPicture = "999,999,999,999.99";
constexpr const char* kLabelFont = "16.MS Sans Serif Bold";
// Palette codes for the platform colour setters. Provera picks kCyan, kPink or kWhite for the
// change display.
constexpr long kWhite = -2, kPink = 3, kCyan = 5, kYellow = 6, kDarkRed = 10, kEntryField = -47;

// The widest amount a field holds: the picture's largest, negative.
const QString kWidestAmount = QStringLiteral("-99,999,999.99");

// A dark-red caption in the label font, shrunk by FitFont until its own text fits the given size.
QLabel* MakeLabel(QWidget* parent, const char* text, QPoint pos, QSize size, Qt::Alignment align) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    platform::SetPosAndSize(l, pos, size);
    platform::SetCompoundFont(l, kLabelFont);
    FitFont(l, l->text());  // "Ček" keeps its háček in a 20-pixel label
    platform::SetForeground(l, kDarkRed);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

// A right-aligned amount display. Its font is first fitted to the initial "0.00"; ShowAmount
// refits it for every later amount.
QLabel* MakeDisplay(QWidget* parent, QPoint pos, QSize size, long background, const char* tip) {
    auto* l = new QLabel("0.00", parent);
    platform::SetPosAndSize(l, pos, size);
    platform::SetCompoundFont(l, kLabelFont);
    FitFont(l, l->text());
    platform::SetBackground(l, background);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setToolTip(QString::fromUtf8(tip));
    return l;
}

}  // namespace

// Only the window is set up here. The fields stay null until Create, so Create must run before any
// other member is used.
TNaplata::TNaplata(QWidget* owner) : platform::Dialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(340, 240);
    setAutoFillBackground(true);  // the icons take their background from here, not the owner
    platform::SetCompoundFont(this, "8.Arial");
}

TNaplata* TNaplata::Create() {
    setWindowTitle(QString::fromStdString(Title));
    // Each field accepts on leaving, because Valid returns Provera, which never refuses. End
    // pressed inside a field reaches Kraj both through the field's KeyBoard and through the
    // dialog's event filter, which is why Kraj guards against running twice.
    auto makeField = [this](QPoint pos, const char* tip) {
        auto* e = new TEditNumber(this, pos, {128, 24});
        e->Picture = kAmountPicture;
        e->ClrUnSelected = kEntryField;
        platform::SetCompoundFont(e, kLabelFont);
        FitFont(e, kWidestAmount);
        e->setToolTip(QString::fromUtf8(tip));
        e->Valid = [this](const rt::Value&, QWidget*) { return Provera(); };
        e->KeyBoard = [this](int key, QWidget*) {
            if (key == platform::K_END) Kraj();
        };
        e->Create();
        // The event filter routes F5 to F7, End and Esc to the dialog even while a field has
        // focus.
        e->installEventFilter(this);
        // The paid total and the change follow each key, not only the field's leaving.
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            lastEdit_ = e;
            Provera();
        });
        return e;
    };
    // The icon gets the address of the field pointer, not the field, because each icon is created
    // before its field. At creation EdtGot is still null, so the pointer is read only when the
    // icon is clicked.
    auto makeIcon = [this](int caption, QPoint pos, TEditNumber** target) {
        auto* i = new TIcon(this, pos, {48, 48});
        i->Caption = caption;
        i->SetTabStop(false);
        i->Activate = [target](QPoint, TIcon*) {
            if (*target) (*target)->setFocus(Qt::MouseFocusReason);
        };
        return i->Create();
    };
    const auto left = Qt::AlignLeft, right = Qt::AlignRight;
    IcoGot = makeIcon(129, {8, 156}, &EdtGot);
    LblGot = MakeLabel(this, "Gotovina", {60, 184}, {128, 20}, left);
    EdtGot = makeField({60, 156}, "Uneti iznos plaćanja u gotovini");
    IcoCek = makeIcon(130, {8, 100}, &EdtCek);
    LblCek = MakeLabel(this, "Ček", {60, 128}, {128, 20}, left);
    EdtCek = makeField({60, 100}, "Uneti iznos plaćanja u čekovima");
    IcoKre = makeIcon(131, {8, 44}, &EdtKre);
    LblKre = MakeLabel(this, "Kartica", {60, 72}, {128, 20}, left);
    EdtKre = makeField({60, 44}, "Uneti iznos plaćanja platnim i kreditnim karticama");
    LblIzn = MakeLabel(this, "Iznos računa", {200, 184}, {128, 20}, right);
    InfIzn = MakeDisplay(this, {200, 156}, {124, 24}, kYellow, "Iznos fiskalnog isečka");
    LblUpl = MakeLabel(this, "Uplata", {200, 128}, {128, 20}, right);
    InfUpl = MakeDisplay(this, {200, 100}, {128, 24}, 0, "Ukupan iznos plaćanja");
    LblPov = MakeLabel(this, "Povraćaj", {200, 72}, {128, 20}, right);
    InfPov = MakeDisplay(this, {200, 44}, {128, 24}, kWhite, "Povraćaj / Manjak novca");
    Line1 = new TBoxRaised(this, {192, 40}, {4, 164});
    Line2 = new TBoxRaised(this, {4, 32}, {324, 4});
    BtnOk = new QPushButton("END - Ok", this);
    platform::SetPosAndSize(BtnOk, {76, 4}, {100, 24});
    platform::SetCompoundFont(BtnOk, "8.MS Sans Serif Bold");
    BtnOk->setAutoDefault(false);
    BtnOk->installEventFilter(this);
    connect(BtnOk, &QPushButton::clicked, this, [this] { Kraj(); });
    BtnCancel = new QPushButton("ESC - Odustani ", this);
    platform::SetPosAndSize(BtnCancel, {216, 4}, {100, 24});
    platform::SetCompoundFont(BtnCancel, "8.MS Sans Serif");
    BtnCancel->setAutoDefault(false);
    BtnCancel->installEventFilter(this);
    connect(BtnCancel, &QPushButton::clicked, this,
            [this] { SetModalResult(platform::MRESULT_CANCEL); });
    // The fields now exist and InpParam was filled by the caller, so they can be loaded.
    OnFormLoad();
    return this;
}

void TNaplata::OnFormLoad() {
    // The change display is not computed here. It keeps its initial 0.00 until the first Provera.
    EdtGot->SetData(InpParam->Get("Got"));
    EdtCek->SetData(InpParam->Get("Cek"));
    EdtKre->SetData(InpParam->Get("Kre"));
    ShowAmount(InfIzn, rt::Money::FromValue(InpParam->Get("Izn")));
    ShowAmount(InfUpl, rt::Money::FromValue(InpParam->Get("Upl")));
}

rt::Money TNaplata::Field(TEditNumber* field) const {
    return rt::Money::FromNumber(field->GetData().value());
}

// The picture pads the number with leading spaces; AllTrim removes them, so the fitted width is
// that of the digits alone.
void TNaplata::ShowAmount(QLabel* label, rt::Money amount) {
    const QString text = QString::fromStdString(
        rt::AllTrim(platform::TransformNumber(amount.ToDouble(), kDisplayPicture)));
    // The usual size while the amount fits; a smaller one for a very large amount.
    platform::SetCompoundFont(label, kLabelFont);
    FitFont(label, text);
    label->setText(text);
}

// Example: due 1,000.00, cash 500.00, card 600.00. Paid is 1,100.00, the change shows 100.00 on
// cyan. With cash 900.00 and no card, the change shows -100.00 on pink. An exact payment shows
// 0.00 on white.
bool TNaplata::Provera() {
    rt::Money paid = Field(EdtGot) + Field(EdtCek) + Field(EdtKre);
    rt::Money due = rt::Money::FromValue(InpParam->Get("Izn"));
    // Kraj copies Upl from InpParam into OutParam, so this write is what carries the paid total
    // out.
    InpParam->SetNoIVar("Upl", paid.ToNumber());
    ShowAmount(InfUpl, paid);
    platform::SetBackground(InfPov, paid > due ? kCyan : paid < due ? kPink : kWhite);
    ShowAmount(InfPov, paid - due);
    return true;
}

// Confirms the payment. OutParam is filled whether or not the check accepts it.
void TNaplata::Kraj() {
    if (inKraj_) return;  // one End press confirms once, whichever part saw it first
    inKraj_ = true;
    // self becomes null if the dialog is destroyed while POVRACAJ runs. Kraj then returns without
    // touching any member.
    QPointer<TNaplata> self(this);
    // Refreshes InpParam's Upl from the fields before it is copied.
    Provera();
    OutParam->SetNoIVar("Izn", InpParam->Get("Izn"));
    OutParam->SetNoIVar("Got", Field(EdtGot).ToNumber());
    OutParam->SetNoIVar("Cek", Field(EdtCek).ToNumber());
    OutParam->SetNoIVar("Kre", Field(EdtKre).ToNumber());
    // Rac passes through from the input unchanged.
    OutParam->SetNoIVar("Rac", InpParam->Get("Rac"));
    OutParam->SetNoIVar("Upl", InpParam->Get("Upl"));
    bool accepted = POVRACAJ(*OutParam);
    if (!self) return;
    inKraj_ = false;
    // A refused payment keeps the dialog open with focus on the field to correct.
    if (accepted) SetModalResult(platform::MRESULT_OK);
    else WrongField()->setFocus(Qt::OtherFocusReason);
}

// Example: due 1,000.00, cheque 600.00, card 500.00, no cash. Paid covers the amount, cheque plus
// card alone cover it, and the card is not larger, so EdtCek is returned. With cash 1,500.00 and
// nothing else, EdtGot is returned.
TEditNumber* TNaplata::WrongField() const {
    const rt::Money got = Field(EdtGot), cek = Field(EdtCek), kre = Field(EdtKre);
    const rt::Money due = rt::Money::FromValue(InpParam->Get("Izn"));
    // Too little: where the cashier was typing. Cheque and card that cover the amount by
    // themselves are what overpays (or mixes wrongly); otherwise it is the cash.
    if (got + cek + kre < due) return lastEdit_ ? lastEdit_ : EdtGot;
    if (cek + kre >= due && (cek > rt::Money() || kre > rt::Money()))
        return kre > cek ? EdtKre : EdtCek;
    return EdtGot;
}

// Returns true when the key is consumed, so the event filter stops it there. End and Esc move
// focus to their button before acting.
bool TNaplata::KeyBoard(int key) {
    switch (key) {
        case platform::K_F5: EdtGot->setFocus(Qt::ShortcutFocusReason); return true;
        case platform::K_F6: EdtCek->setFocus(Qt::ShortcutFocusReason); return true;
        case platform::K_F7: EdtKre->setFocus(Qt::ShortcutFocusReason); return true;
        case platform::K_END:
            BtnOk->setFocus(Qt::ShortcutFocusReason);
            Kraj();
            return true;
        case platform::K_ESC:
            BtnCancel->setFocus(Qt::ShortcutFocusReason);
            SetModalResult(platform::MRESULT_CANCEL);
            return true;
        default: return false;
    }
}

// Enter on a button is handled here rather than by Qt's default-button behaviour, which both
// buttons have turned off.
bool TNaplata::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(e);
        int key = platform::KeyCodeOf(*ke).code;
        // Enter on Cancel goes through the button's clicked connection; Enter on OK calls Kraj
        // directly.
        if (watched == BtnCancel && key == platform::K_ENTER) {
            BtnCancel->click();
            return true;
        }
        if (watched == BtnOk && key == platform::K_ENTER) {
            Kraj();
            return true;
        }
        if (KeyBoard(key)) return true;
    }
    return platform::Dialog::eventFilter(watched, e);
}

// Returns MRESULT_CANCEL without touching pay if the dialog no longer exists after ShowModal.
int TNaplata::Run(QWidget* owner, const std::string& title, TType& pay, char focusField) {
    QPointer<TNaplata> dlg(new TNaplata(owner));
    dlg->Title = title;
    for (const char* name : {"Izn", "Got", "Cek", "Kre", "Rac", "Upl"})
        dlg->InpParam->SetNoIVar(name, pay.Get(name));
    dlg->Create();
    platform::CenterControl(dlg);
    // 'C' starts in the cheque field, 'K' in the card field, any other value in the cash field.
    TEditNumber* first = focusField == 'C'   ? dlg->EdtCek
                         : focusField == 'K' ? dlg->EdtKre
                                             : dlg->EdtGot;
    int result = dlg->ShowModal(first);
    if (!dlg) return platform::MRESULT_CANCEL;
    pay.SetData(dlg->OutParam->GetData());
    delete dlg.data();
    return result;
}

}  // namespace vido
