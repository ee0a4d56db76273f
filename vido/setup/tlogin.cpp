/*
 * Builds and runs the login dialog. It has a logo painted at run time, a year list, user and
 * password fields, two buttons, and three icons for settings, server access and the fiscal-device
 * menu. Create fills the device menu and fills the year list from table godina. Provera looks up
 * the typed user in korisnik and compares passwords through PasswordMatches. On a match it copies
 * the row into SysUsr and ends the dialog with OK. A bare Esc or Odustani ends it with cancel.
 */
#include "vido/setup/tlogin.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/resources.h"
#include "relata/pgquery.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/tarlistbox.h"
#include "vido/controls/teditstring.h"
#include "vido/controls/ticon.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/setup/logincheck.h"
#include "vido/setup/tpostavka.h"
#include "vido/setup/tserver.h"

namespace vido {

namespace {

const char* const kYearsSql = "select sifra from godina order by sifra desc;";
const char* const kUserSql =
    "select *\r\n"
    "from korisnik\r\n"
    "where username=$USERNAME;\r\n";

const char* const kLabelFont = "8.MS Sans Serif Bold";
const char* const kFieldFont = "8.MS Sans Serif";

// The program's logo across the top of the dialog.
QPixmap LogoPixmap() {
    // The logo is painted fresh on each call: a dark-to-light red gradient across the full 295
    // pixel width, with two pieces of white text on it.
    QPixmap pm(295, 60);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 295, 0);
    g.setColorAt(0, QColor(128, 0, 0));
    g.setColorAt(1, QColor(220, 60, 40));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    p.setFont(platform::FontOf("22.Arial Bold"));
    p.drawText(QRect(12, 0, 180, 60), Qt::AlignVCenter | Qt::AlignLeft, "vido");
    p.setFont(platform::FontOf("8.Arial"));
    p.drawText(QRect(120, 0, 165, 56), Qt::AlignBottom | Qt::AlignRight, "Brevant 2.0");
    return pm;
}

QLabel* Label(QWidget* parent, const char* text, QPoint pos) {
    auto* l = new QLabel(text, parent);
    platform::SetCompoundFont(l, kLabelFont);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    platform::SetPosAndSize(l, pos, {96, 22});
    return l;
}

TIcon* Icon(QWidget* parent, int resource, QPoint pos) {
    // Icons are 36 x 36 and take no tab stop, so Tab moves only between the fields, the list and
    // the buttons.
    auto* i = new TIcon(parent, pos, {36, 36});
    i->Caption = resource;
    i->SetTabStop(false);
    i->Create();
    return i;
}

TEditString* Field(QWidget* parent, QPoint pos) {
    auto* e = new TEditString(parent, pos, {148, 22});
    platform::SetCompoundFont(e, kFieldFont);
    e->Length = 10;
    e->Create();
    return e;
}

}  // namespace

TLogIn::TLogIn(QWidget* parent)
    : platform::Dialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                   Qt::WindowCloseButtonHint) {
    setWindowTitle("Prijava");
    setWindowIcon(platform::ResIcon(121));
    platform::SetCompoundFont(this, "8.Arial");
    // Every part sits at fixed coordinates, so the window size is fixed as well.
    setFixedSize(kClientSize);

    Bmp = LogoPixmap();
    BmpLogo = new QLabel(this);
    BmpLogo->setPixmap(Bmp);
    BmpLogo->resize(Bmp.size());
    Opcije = new QMenu("Opcije", this);
    IcoDb = Icon(this, 135, {48, 160});
    LblGodina = Label(this, "Radna godina", {8, 124});
    LstGodina = new TArListBox(this, {108, 124}, {148, 22});
    platform::SetCompoundFont(LstGodina, kFieldFont);
    LblKorisnik = Label(this, "Korisnik", {8, 96});
    EdtUserName = Field(this, {108, 96});
    EdtUserName->Picture = "@!";
    LblLozinka = Label(this, "Lozinka", {8, 68});
    EdtPassWord = Field(this, {108, 68});
    EdtPassWord->setEchoMode(QLineEdit::Password);
    IcoFp = Icon(this, 122, {88, 160});
    StatLine = new QFrame(this);
    StatLine->setFrameShape(QFrame::HLine);
    StatLine->setFrameShadow(QFrame::Sunken);
    platform::SetPosAndSize(StatLine, {0, 50}, {296, 4});
    IcoConfig = Icon(this, 132, {8, 160});
    BtnOk = new QPushButton("Prijavi se", this);
    platform::SetCompoundFont(BtnOk, kLabelFont);
    platform::SetPosAndSize(BtnOk, {108, 12}, {124, 26});
    BtnCancel = new QPushButton("Odustani", this);
    platform::SetCompoundFont(BtnCancel, kFieldFont);
    platform::SetPosAndSize(BtnCancel, {236, 12}, {60, 26});

    IcoConfig->Activate = [this](QPoint, TIcon*) { Postavka(); };
    IcoDb->Activate = [this](QPoint, TIcon*) { BaseConfig(); };
    // The device icon opens the menu at the clicked point. TIcon reports that point in its own
    // coordinates, and ToQtPoint converts it to Qt's before mapToGlobal.
    IcoFp->Activate = [this](QPoint pos, TIcon* icon) {
        Opcije->popup(icon->mapToGlobal(platform::ToQtPoint(pos, icon->height())));
    };
    connect(BtnOk, &QPushButton::clicked, this, [this] { Provera(); });
    connect(BtnCancel, &QPushButton::clicked, this,
            [this] { SetModalResult(platform::MRESULT_CANCEL); });
    // Back in this window (shown, or a box over it closed): the user name takes the input.
    connect(this, &platform::Dialog::displayFocus, this,
            [this] { EdtUserName->setFocus(Qt::ActiveWindowFocusReason); });
}

TLogIn* TLogIn::Create() {
    OnFormLoad();
    return this;
}

void TLogIn::OnFormLoad() {
    // Y counts up from the bottom here, as the buttons at y 12 show. So 260 - 60 = 200 puts the
    // logo flush with the top edge.
    platform::SetPos(BmpLogo, {0, height() - BmpLogo->height()});
    FillMenu();
    FillYears();
}

void TLogIn::FillMenu() {
    struct Entry {
        const char* text;
        const char* tip;
    };
    // A null entry marks a separator. Each other entry's tip is copied into a std::string so that
    // its action keeps no pointer into this local array.
    const Entry entries[] = {{"Dnevni izvestaj", "DNEVNI"},         {"Presek stanja", "PRESEK"},
                             {"Periodicni izvestaj", "PERIODICNI"}, {nullptr, nullptr},
                             {"Letnje vreme +1h", "LETNJE"},        {"Zimsko vreme -1h", "ZIMSKO"}};
    // Clearing first means a second OnFormLoad does not add the entries twice.
    Opcije->clear();
    for (const Entry& e : entries) {
        if (!e.text) {
            Opcije->addSeparator();
            continue;
        }
        const std::string tip = e.tip;
        Opcije->addAction(e.text, this, [this, tip] { FpOperacije(tip); });
    }
}

void TLogIn::FillYears() {
    rt::Value rows = rt::Value::NewArray();
    rt::Value newest;
    // A failed query leaves the list empty and newest nil, so nothing is selected.
    if (auto res = relata::PGUSE(nullptr, kYearsSql)) {
        for (res->GoTop(); res->Exist() && !res->Eof(); res->Skip(1)) {
            const rt::Value year = res->Get("sifra");
            // The query sorts descending, so the first row is the newest year and becomes the
            // selection.
            if (newest.IsNil()) newest = year;
            // Each list row is a pair that holds the year twice.
            rows.Push(rt::Value::List({year, year}));
        }
        relata::PGCLOSE(res);
    }
    LstGodina->Data = rows;
    LstGodina->SetData(newest);
}

void TLogIn::Provera() {
    // The user name and the password are both trimmed and upper-cased before the lookup and the
    // comparison.
    const std::string user = rt::Upper(rt::AllTrim(EdtUserName->text().toStdString()));
    const std::string password = rt::Upper(rt::AllTrim(EdtPassWord->text().toStdString()));
    auto q = TQuery::New();
    q->Query = kUserSql;
    // The user goes into the query as the UserName variable, which kUserSql names $USERNAME.
    q->SetNoIVar("UserName", rt::Value(user));

    bool accepted = false;
    auto res = relata::PGUSE(nullptr, rt::Value(q));
    if (res && res->Exist()) {
        // Without a SysPos row the version is empty. It is passed to PasswordMatches together with
        // the stored password.
        const std::string version = SysPos ? SysPos->Get("Master_Verzija").Text() : std::string();
        accepted = PasswordMatches(version, user, password, res->Get("password").Text());
        if (accepted) {
            // SysUsr is created on the first successful login and reused on later ones.
            if (!SysUsr) SysUsr = TType::New();
            SysUsr->SetData(res->GetData());
        }
    }
    relata::PGCLOSE(res);
    if (!accepted) {
        // After a failed login the dialog stays open for another try.
        rt::MsgBox("Nevalidna prijava Korisnika.", "Paznja");
        return;
    }
    SetModalResult(platform::MRESULT_OK);
}

void TLogIn::Postavka() {
    TPostavka dialog(this);
    dialog.Create();
    platform::CenterControl(&dialog);
    // The settings dialog saves itself when it is closed, so its result is not used here.
    dialog.ShowModal(dialog.EdtPosKli);
}

void TLogIn::BaseConfig() { RunServerDialog(this); }

void TLogIn::keyPressEvent(QKeyEvent* e) {
    // Only Esc without modifiers cancels. Esc with a modifier goes to the base dialog.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        SetModalResult(platform::MRESULT_CANCEL);
        return;
    }
    platform::Dialog::keyPressEvent(e);
}

}  // namespace vido
