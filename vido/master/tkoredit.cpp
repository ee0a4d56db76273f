/*
 * Builds and runs the form for one row of korisnik, with its fields in two group boxes, and writes
 * that row. Create makes the controls and calls OnFormLoad, which reads Mode from InpParam: "U"
 * starts a new user with the next free code, and anything else fills the fields from InpParam's
 * row, so InpParam must be set before Create. The user-name field's check and the Ok button's Kraj
 * share refused_, the last name that was refused. Kraj then checks the UUID and calls Write, which
 * sends one insert or update. Run must follow Create, because it reads noFreeCode_, which LoadNew
 * sets.
 */
#include "vido/master/tkoredit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/dialoglook.h"
#include "vido/controls/tboxgroup.h"
#include "vido/controls/tboxraised.h"
#include "vido/controls/tdatepicker.h"
#include "vido/controls/teditnumber.h"
#include "vido/controls/teditstring.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"
#include "vido/master/usercode.h"

namespace vido {

namespace {

using rt::Value;

// Each value is a query variable set in Write. sifra is the code shown in the read-only ID field.
const char* const kInsert =
    "insert into korisnik (sifra,username,password,uid,ime,prezime,jmbg,lkbr,status)\r\n"
    "values ($SIFRA,$USERNAME,$PASSWORD,$UID,$IME,$PREZIME,$JMBG,$LKBR,$STATUS);\r\n";
// The row goes by its oid: a code longer than two characters, cut in the list, must not
// reach another user.
const char* const kUpdate =
    "update korisnik\r\n"
    "set username=$USERNAME, password=$PASSWORD, uid=$UID, ime=$IME, prezime=$PREZIME, "
    "jmbg=$JMBG, lkbr=$LKBR, status=$STATUS\r\n"
    "where oid=$OID;\r\n";
// An empty password field keeps the stored one as it is (a scrambled one has small letters
// and control characters that the field would turn into capitals).
const char* const kUpdateKeepPassword =
    "update korisnik\r\n"
    "set username=$USERNAME, uid=$UID, ime=$IME, prezime=$PREZIME, "
    "jmbg=$JMBG, lkbr=$LKBR, status=$STATUS\r\n"
    "where oid=$OID;\r\n";
// Returns the name when it exists, so an empty result means the name is free.
const char* const kUserLookup = "select username from korisnik where username=$USERNAME;";

const char* const kNameEmpty = "Korisnicko ime nesme biti prazno !";
const char* const kNameTaken = "Korisnicko ime zauzeto !";
const char* const kNotSaved = "Korisnik neuspesno upisan !";
const char* const kNoFreeCode = "Nema slobodne sifre korisnika.";
const char* const kKeepPasswordTip = "Prazno = lozinka se ne menja";

// Rows of a group box from its top, 28 apart.
constexpr int kGroupHeight = 168;
// Example: RowY(0) is 124 and RowY(4) is 124 - 4 * 28 = 12, so rows 0 to 4 fit in a group 168
// high.
constexpr int kFirstRowY = 124;
constexpr int kRowStep = 28;
// Labels as wide as "Dat.Rodjenja" in our font, the fields after them.
constexpr int kLabelX = 8;
constexpr int kLabelWidth = 78;
// kFieldX is 8 + 78 + 4 = 90.
constexpr int kFieldX = kLabelX + kLabelWidth + 4;
constexpr QSize kFieldSize{100, 20};

int RowY(int row) { return kFirstRowY - row * kRowStep; }

}  // namespace

TKorEdit::TKorEdit(QWidget* owner, QPoint pos, QSize size, PresParams pp, bool visible)
    : platform::Dialog(owner, kDialogFlags), InpParam(TType::New()), OutParam(TType::New()) {
    SetDialogLook(this, "", pos, size, std::move(pp));
    // The size set by SetDialogLook becomes fixed, so the form cannot be resized.
    setFixedSize(this->size());
    if (visible) show();
}

// Only the exact text "U" means a new user.
bool TKorEdit::NewUser() const { return InpParam->Get("Mode").Text() == "U"; }

QLabel* TKorEdit::Label(QWidget* parent, const char* text, int row) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    platform::SetPosAndSize(l, {kLabelX, RowY(row)}, {kLabelWidth, 20});
    return l;
}

TEditString* TKorEdit::Text(QWidget* parent, int row, long length) {
    auto* e = new TEditString(parent, {kFieldX, RowY(row)}, kFieldSize);
    e->Length = length;
    platform::SetBackground(e, platform::SYSCLR_ENTRYFIELD);
    e->setFocusPolicy(Qt::StrongFocus);
    return e;
}

TKorEdit* TKorEdit::Create() {
    // The left group is 90 + 112 = 202 wide. The right one starts at 210 and is 512 - 90 = 422
    // wide, so it ends at 632, inside the 640-wide dialog.
    GrpOpste = new TBoxGroup(this, {4, 56}, {kFieldX + 112, kGroupHeight});
    GrpOpste->setTitle("Opste");
    LblId = Label(GrpOpste, "ID *", 0);
    // The ID is shown but never typed: a new user's code comes from LoadNew, and a corrected
    // user's code comes from InpParam.
    EdtId = new QLineEdit(GrpOpste);
    EdtId->setReadOnly(true);
    EdtId->setFocusPolicy(Qt::StrongFocus);
    platform::SetPosAndSize(EdtId, {kFieldX, RowY(0)}, {40, 20});
    LblKorIme = Label(GrpOpste, "Kor.Ime *", 1);
    EdtKorIme = Text(GrpOpste, 1, 10);
    EdtKorIme->Picture = "@!";
    EdtKorIme->Valid = [this](const Value& v, QWidget* f) { return pUserName(v, f); };
    EdtKorIme->Create();
    LblLoz = Label(GrpOpste, "Lozinka *", 2);
    EdtLoz = Text(GrpOpste, 2, 10);
    EdtLoz->Picture = "@!";
    EdtLoz->setEchoMode(QLineEdit::Password);
    EdtLoz->Create();
    LblUuid = Label(GrpOpste, "UUID", 3);
    EdtUuid = new TEditNumber(GrpOpste, {kFieldX, RowY(3)}, kFieldSize);
    EdtUuid->Picture = "999999999";
    // A negative UUID keeps the focus in the field. 0 is allowed, and Write stores it as NULL.
    EdtUuid->Valid = [](const Value& v, QWidget*) { return v.Num() >= 0; };
    platform::SetBackground(EdtUuid, platform::SYSCLR_ENTRYFIELD);
    EdtUuid->setFocusPolicy(Qt::StrongFocus);
    EdtUuid->Create();
    LblStatus = Label(GrpOpste, "Status *", 4);
    ChkStatus = new QCheckBox(GrpOpste);
    platform::SetPosAndSize(ChkStatus, {kFieldX, RowY(4)}, {20, 20});

    GrpLicno = new TBoxGroup(this, {kFieldX + 120, 56}, {512 - kFieldX, kGroupHeight});
    GrpLicno->setTitle("Licni podaci");
    LblIme = Label(GrpLicno, "Ime", 0);
    EdtIme = Text(GrpLicno, 0, 15);
    EdtIme->Create();
    LblPrez = Label(GrpLicno, "Prezime", 1);
    EdtPrez = Text(GrpLicno, 1, 15);
    EdtPrez->Create();
    LblDatum = Label(GrpLicno, "Dat.Rodjenja", 2);
    EdtDatum = new TDatePicker(GrpLicno, {kFieldX, RowY(2)}, kFieldSize);
    EdtDatum->Type = "date";
    EdtDatum->Create();
    LblJmbg = Label(GrpLicno, "JMBG", 3);
    EdtJmbg = Text(GrpLicno, 3, 15);
    EdtJmbg->Create();
    LblLkBr = Label(GrpLicno, "Lk.Br.", 4);
    EdtLkBr = Text(GrpLicno, 4, 10);
    EdtLkBr->Create();

    StatLine = new TBoxRaised(this, {4, 44}, {624, 4});
    LblInfo =
        new QLabel(QString::fromUtf8("Napomena: Sva polja obeležena sa * su obavezna."), this);
    platform::SetPosAndSize(LblInfo, {8, 10}, {380, 24});
    BtnOk = new QPushButton("Kreiraj", this);
    platform::SetCompoundFont(BtnOk, "8.MS Sans Serif Bold");
    platform::SetPosAndSize(BtnOk, {420, 10}, {100, 24});
    BtnCancel = new QPushButton("Odustani", this);
    platform::SetCompoundFont(BtnCancel, "8.MS Sans Serif");
    platform::SetPosAndSize(BtnCancel, {528, 10}, {100, 24});
    // Ok runs Kraj, which ends the dialog only after a write; Cancel ends it with MRESULT_CANCEL.
    connect(BtnOk, &QPushButton::clicked, this, [this] { Kraj(); });
    connect(BtnCancel, &QPushButton::clicked, this,
            [this] { SetModalResult(platform::MRESULT_CANCEL); });
    OnFormLoad();
    return this;
}

void TKorEdit::OnFormLoad() {
    if (NewUser()) LoadNew();
    else LoadRow();
}

void TKorEdit::LoadNew() {
    setWindowTitle("Unos korisnika");
    ChkStatus->setChecked(true);
    const UserCodeRead next = ReadNextUserCode();
    // A code is shown only when the read succeeded and found one.
    if (next.read && next.code) {
        EdtId->setText(QString::fromStdString(*next.code));
        return;
    }
    // Two digits hold no further code: nothing can be saved here.
    if (next.read) rt::MsgBox(kNoFreeCode, "");
    // A failed read shows no message here, yet it blocks saving just as having no free code does.
    noFreeCode_ = true;
}

void TKorEdit::LoadRow() {
    const std::string id = InpParam->Get("Id").Text();
    const std::string user = InpParam->Get("UserName").Text();
    // Example: Id "07" and user "ANA  " give the title "[07] ANA - Ispravka korisnika".
    setWindowTitle(
        QString::fromStdString("[" + id + "] " + rt::AllTrim(user) + " - Ispravka korisnika"));
    BtnOk->setText("Izmeni");
    EdtId->setText(QString::fromStdString(id));
    EdtKorIme->SetData(Value(user));
    // The password field starts empty, so Write keeps the stored password unless a new one is
    // typed.
    EdtLoz->SetData(Value(""));
    platform::SetToolTipText(EdtLoz, kKeepPasswordTip);
    EdtUuid->SetData(InpParam->Get("Uid"));
    EdtIme->SetData(InpParam->Get("Ime"));
    EdtPrez->SetData(InpParam->Get("Prezime"));
    EdtDatum->SetData(InpParam->Get("Rodjenje"));
    EdtJmbg->SetData(InpParam->Get("Jmbg"));
    EdtLkBr->SetData(InpParam->Get("LkBr"));
    ChkStatus->setChecked(InpParam->Get("Status").Bool());
}

int TKorEdit::Run() {
    // Without a free code the dialog is never shown, and the caller gets MRESULT_CANCEL at once.
    if (noFreeCode_) {
        SetModalResult(platform::MRESULT_CANCEL);
        return platform::MRESULT_CANCEL;
    }
    CenterOnScreen(this);
    return ShowModal(EdtKorIme);
}

bool TKorEdit::pUserName(const Value& value, QWidget* /*field*/) {
    const std::string name = value.Text();
    bool ok = true;
    if (rt::AllTrim(name).empty()) {
        rt::MsgBox(kNameEmpty, "");
        ok = false;
    } else if (NewUser() || rt::AllTrim(name) != rt::AllTrim(InpParam->Get("UserName").Text())) {
        auto q = TQuery::New();
        q->Query = kUserLookup;
        q->SetNoIVar("UserName", value);
        if (!relata::PGGET(nullptr, Value(q)).Text().empty()) {
            rt::MsgBox(kNameTaken, "");
            ok = false;
        }
    }
    // A name that passes clears the memory of a refusal. A refused name is stored as typed,
    // untrimmed, for Kraj to compare.
    if (ok) refused_.reset();
    else refused_ = name;
    return ok;
}

void TKorEdit::Kraj() {
    // The name's own check may have refused it just now, as the button took the focus.
    const std::string name = EdtKorIme->GetData();
    // Pressing the button moves the focus out of the name field, whose check may already have
    // shown its message. A name equal to refused_ is then refused without a second message; any
    // other name is checked again here.
    if (refused_ == name || !pUserName(Value(name), EdtKorIme)) {
        EdtKorIme->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A negative UUID sends the focus back to its field without a message.
    if (EdtUuid->GetData() < 0) {
        EdtUuid->setFocus(Qt::OtherFocusReason);
        return;
    }
    QPointer<TKorEdit> self(this);
    // If this dialog is destroyed while the write runs, nothing more of it is touched.
    const bool written = Write();
    if (!self) return;
    if (!written) {
        rt::MsgBox(kNotSaved, "");
        return;
    }
    SetModalResult(platform::MRESULT_OK);
}

bool TKorEdit::Write() {
    const bool newUser = NewUser();
    const std::string password = EdtLoz->GetData();
    // The stored password is kept only in a correction with a blank field; a new user's password
    // is written even when it is blank.
    const bool keepPassword = !newUser && rt::AllTrim(password).empty();
    auto q = TQuery::New();
    // One of three statements runs: the insert for a new user, or the update with or without the
    // password.
    q->Query = newUser ? kInsert : (keepPassword ? kUpdateKeepPassword : kUpdate);
    q->SetNoIVar("Sifra", Value(EdtId->text().toStdString()));
    q->SetNoIVar("UserName", Value(EdtKorIme->GetData()));
    // The statement that keeps the password has no $PASSWORD, so no variable is set for it.
    if (!keepPassword) q->SetNoIVar("PassWord", Value(password));
    const rt::Number uid = EdtUuid->GetData();
    // Example: a UUID of 0 is written as NULL, while 1234 is written as 1234.
    q->SetNoIVar("Uid", uid > 0 ? Value(uid) : Value());
    q->SetNoIVar("Ime", Value(EdtIme->GetData()));
    q->SetNoIVar("Prezime", Value(EdtPrez->GetData()));
    q->SetNoIVar("Jmbg", Value(EdtJmbg->GetData()));
    q->SetNoIVar("LkBr", Value(EdtLkBr->GetData()));
    q->SetNoIVar("Status", Value(ChkStatus->isChecked()));
    if (!newUser) q->SetNoIVar("Oid", InpParam->Get("Oid"));
    // A failed statement counts as no save. For an update, CmdTuples "0" in the connection's last
    // result means no row had that oid, and Kraj then reports kNotSaved.
    if (!relata::PGEXEC(nullptr, Value(q))) return false;
    // A row deleted meanwhile is no save.
    return newUser || (oPg->Result && oPg->Result->CmdTuples() != "0");
}

}  // namespace vido
