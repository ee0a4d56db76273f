/*
 * A dialog that edits three IPv4 access rows of the database server's pg_hba.conf, each a check
 * box, four octet fields and a mask list. Create builds the controls, then OnFormLoad finds the
 * server folder from the registry or by asking, checks it, reads the file and fills the rows; any
 * failure sets a cancel result before the dialog is shown. Primeni reads the file again and
 * rewrites it from the rows, stopping if the program's own connection would lose access. It asks
 * before saving rows that open wide ranges, then has the server reload. RunServerDialog shows the
 * dialog modally only when loading left no result.
 */
#include "vido/setup/tserver.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <optional>
#include <string>

#include "platform/gui/filedialog.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/resources.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/controls/tarlistbox.h"
#include "vido/controls/teditstring.h"
#include "vido/data/regentry.h"
#include "vido/setup/hbaadmits.h"
#include "vido/setup/serverfolder.h"
#include "vido/setup/serverlink.h"
#include "vido/shell/settings.h"
#include "vido/shell/winversion.h"

namespace vido {

namespace {

constexpr QSize kSize{380, 260};
constexpr const char* kBold = "8.MS Sans Serif Bold";
constexpr const char* kPlain = "8.MS Sans Serif";
// Registry key whose "Path" value OnFormLoad reads as the server folder.
constexpr const char* kServerKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\QVZ\\Server";

constexpr const char* kInfo =
    "U slučaju da konfigurišete pristup serveru van lokalne konekcije, obavezno proverite da "
    "li je na vašem sistemu omogućena konekcija na portu 5432. Proveru možete izvršiti na "
    "Vašem antivirus softveru  ili drugom softveru koji vrši kontrolu FireWall-a. FireWall "
    "treba podesiti tako ta omogući pristup serveru  na TCP portu 5432.";

constexpr const char* kWarning =
    "Vas sistem zahteva pune privilegije nad fajlom pg_hba.conf;Fajl se nalazi u direktorijumu "
    "$SERVER$\\Data;Molimo Vas da proverite sigurnosna podesavanja i omogucite pristup ovom "
    "fajlu;U slucaju da su podesavanja dobra nastavite dalje.";

constexpr const char* kNoReload =
    "Nove postavke su snimljene, ali ih server nije ucitao: administrator servera treba da "
    "ga ponovo ucita (reload) ili restartuje.";

constexpr const char* kLockOut =
    "Posle ove promene program ne bi mogao da se poveze na bazu. Promena nije snimljena.";

// The access file is read only when it is a file of its own of an access file's size.
std::string UnreadableHba(const std::string& file) {
    // The limit is shown in whole MB by shifting 20 bits, e.g. 2097152 bytes prints 2. Any limit
    // under 1 MB would print 0.
    return "Fajl " + file + " se ne moze procitati: nije obican fajl (veza ili direktorijum), " +
           "veci je od " + std::to_string(kHbaFileBytes >> 20) + " MB, ili mu nije dozvoljen " +
           "pristup. Nista nije promenjeno.";
}

// True when the program's own connection (from the settings) got in before and would not
// after; a connection over a socket folder is not the IPv4 rows' concern.
bool LocksOut(const std::string& before, const std::string& after) {
    const Settings settings;
    const std::string ip = HostIpv4(settings.DbHost());
    // With no IPv4 address for the configured host there is nothing to compare, so any change is
    // allowed.
    if (ip.empty()) return false;
    // Refuses only a loss of access. If the old file did not admit the program either, the change
    // goes through.
    return HbaAdmits(before, ip, settings.DbUser(), settings.DbName()) &&
           !HbaAdmits(after, ip, settings.DbUser(), settings.DbName());
}

QLabel* Heading(QWidget* parent, const char* text, QPoint pos, QSize size) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setAlignment(Qt::AlignCenter);
    platform::SetCompoundFont(l, kBold);
    platform::SetPosAndSize(l, pos, size);
    return l;
}

rt::Value MaskEntries() {
    rt::Value list = rt::Value::NewArray();
    // Each mask is both the shown text and the stored value, so GetData returns the mask text
    // itself.
    for (const char* m : kHbaMasks) list.Push(rt::Value::List({m, m}));
    return list;
}

// The folder of a file the user picks in the server's folder; "" when cancelled.
std::string AskServerFolder(QWidget* parent) {
    const std::string file =
        platform::FileOpen(parent, "Server direktorijum", {}, "OpenSSL License.txt");
    // A cancelled dialog gives "", which has no slash and so returns "". A file directly under "/"
    // also gives "", which OnFormLoad treats as no folder.
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? "" : file.substr(0, slash);
}

}  // namespace

TServer::TServer(QWidget* owner)
    : platform::Dialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint) {
    setWindowTitle("Konfiguracija servera");
    setWindowIcon(platform::ResIcon(135));
    platform::SetCompoundFont(this, "8.Arial");
    setFixedSize(kSize);
}

void TServer::MakeRow(int index, int y, QCheckBox*& check, std::array<TEditString**, 4> octets,
                      TArListBox*& mask) {
    // The reference and pointer-to-pointer parameters let one routine fill each row's member
    // fields. The octet boxes sit at x 128, 168, 208 and 248.
    check = new QCheckBox(QString::fromUtf8(HbaRowCaption(index)), this);
    platform::SetCompoundFont(check, kPlain);
    platform::SetPosAndSize(check, {12, y}, {110, 22});
    check->setFocusPolicy(Qt::StrongFocus);
    for (int i = 0; i < 4; ++i) {
        auto* edit = new TEditString(this, {128 + i * 40, y}, {34, 22});
        edit->Length = 3;
        edit->Picture = "@N";
        edit->Create();
        platform::SetCompoundFont(edit, kBold);
        *octets[i] = edit;
    }
    mask = new TArListBox(this, {292, y}, {72, 22});
    platform::SetCompoundFont(mask, kBold);
    // The mask entries are given to the list before its Create() runs.
    mask->Data = MaskEntries();
    mask->Create();
}

TServer* TServer::Create() {
    LblTip = Heading(this, "Tip ", {12, 226}, {110, 20});
    LblAdresa = Heading(this, "Adresa", {128, 226}, {154, 20});
    LblMaska = Heading(this, "Maska", {292, 226}, {72, 20});
    // Rows build upward from the bottom: Local at 198, Network at 170, All at 142, with their
    // headings under them at 226.
    MakeRow(kHbaLocal, 198, ChkLok, {&EdtLokA, &EdtLokB, &EdtLokC, &EdtLokD}, LstLokMsk);
    MakeRow(kHbaNetwork, 170, ChkNet, {&EdtNetA, &EdtNetB, &EdtNetC, &EdtNetD}, LstNetMsk);
    MakeRow(kHbaAll, 142, ChkAll, {&EdtAllA, &EdtAllB, &EdtAllC, &EdtAllD}, LstAllMsk);

    StatInfo = new QLabel(QString::fromUtf8(kInfo), this);
    StatInfo->setWordWrap(true);
    StatInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    platform::SetCompoundFont(StatInfo, kBold);
    platform::SetPosAndSize(StatInfo, {12, 44}, {356, 90});

    BtnOk = new QPushButton("Snimi i primeni", this);
    platform::SetCompoundFont(BtnOk, kBold);
    platform::SetPosAndSize(BtnOk, {150, 10}, {120, 26});
    BtnOk->setAutoDefault(false);
    BtnCancel = new QPushButton("Odustani", this);
    platform::SetCompoundFont(BtnCancel, kPlain);
    platform::SetPosAndSize(BtnCancel, {280, 10}, {88, 26});
    BtnCancel->setAutoDefault(false);
    connect(BtnOk, &QPushButton::clicked, this, [this] { Primeni(); });
    connect(BtnCancel, &QPushButton::clicked, this,
            [this] { SetModalResult(platform::MRESULT_CANCEL); });

    // Runs last, so every control exists before SetRows. A cancel result it sets is what makes
    // RunServerDialog skip ShowModal.
    OnFormLoad();
    return this;
}

// Position r is taken as row r of HbaRows, and Primeni compares r with kHbaAll. So the order Lok,
// Net, All must match the HbaRows order and the kHba indices given to MakeRow.
std::array<TServer::RowControls, 3> TServer::RowsControls() const {
    return {{{ChkLok, {EdtLokA, EdtLokB, EdtLokC, EdtLokD}, LstLokMsk},
             {ChkNet, {EdtNetA, EdtNetB, EdtNetC, EdtNetD}, LstNetMsk},
             {ChkAll, {EdtAllA, EdtAllB, EdtAllC, EdtAllD}, LstAllMsk}}};
}

HbaRows TServer::Rows() const {
    HbaRows rows;
    const auto controls = RowsControls();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r].ticked = controls[r].check->isChecked();
        for (std::size_t i = 0; i < 4; ++i)
            rows[r].octets[i] = controls[r].octets[i]->text().toStdString();
        const rt::Value key = controls[r].mask->GetData();
        // A mask list with no text value selected gives an empty mask.
        rows[r].mask = key.IsText() ? key.Text() : "";
    }
    return rows;
}

void TServer::SetRows(const HbaRows& rows) {
    const auto controls = RowsControls();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        controls[r].check->setChecked(rows[r].ticked);
        for (std::size_t i = 0; i < 4; ++i)
            controls[r].octets[i]->SetData(rt::Value(rows[r].octets[i]));
        controls[r].mask->SetData(rt::Value(rows[r].mask));
        // With an empty mask the index is set to −1, so the list shows no entry rather than one
        // the row does not hold.
        if (rows[r].mask.empty()) controls[r].mask->setCurrentIndex(-1);  // no entry shown
    }
}

void TServer::OnFormLoad() {
    // Defaults go in first so every row holds something even if loading stops early.
    SetRows(DefaultHbaRows());
    const rt::Value stored = REGREADENTRY(kServerKey, "Path");
    Path = stored.IsText() ? stored.Text() : "";
    // A folder stored in the registry wins; the user is asked only when it is missing or empty.
    if (Path.empty()) Path = AskServerFolder(this);
    if (Path.empty()) {
        rt::MsgBox("Server baze mora biti odabran", "Paznja");
        SetModalResult(platform::MRESULT_CANCEL);
        return;
    }
    // An empty text from ServerFolderProblem means the folder passed its checks.
    if (const std::string problem = ServerFolderProblem(Path); !problem.empty()) {
        rt::MsgBox(problem, "Paznja");
        SetModalResult(platform::MRESULT_CANCEL);
        return;
    }
    const std::optional<std::string> text = LoadHbaFile(ServerHbaFile(Path));
    if (!text) {
        rt::MsgBox(UnreadableHba(ServerHbaFile(Path)), "Paznja");
        SetModalResult(platform::MRESULT_CANCEL);
        return;
    }
    SetRows(ReadHbaRows(*text));
}

void TServer::Primeni() {
    const std::string file = ServerHbaFile(Path);
    const ServerLink link;
    // What cannot be read whole is not rewritten: every line the dialog does not own stays.
    const std::optional<std::string> read = LoadHbaFile(file);
    if (!read) {
        rt::MsgBox(UnreadableHba(file), "Paznja");
        return;
    }
    const std::string& old = *read;
    // Rewrites from the old text, the current rows and the password method the ServerLink reports.
    const HbaRewrite rewrite = RewriteHba(old, Rows(), link.PasswordMethod());
    if (!rewrite.ok) {
        rt::MsgBox(rewrite.problem, "Paznja");
        return;
    }
    if (LocksOut(old, rewrite.text)) {
        rt::MsgBox(kLockOut, "Paznja");
        return;
    }
    // The alerts below may let the dialog be destroyed while they wait. self then becomes null and
    // the method returns.
    QPointer<TServer> self(this);
    const HbaRows rows = Rows();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        // Asks only about rows that changed and are ticked, and that are either the All row or
        // have mask "/0". A ticked Network row with "/24" saves without asking; with "/0" the
        // question adds " (sve adrese)". Any answer but "Da" stops before saving.
        if (!rewrite.changed[r] || !rows[r].ticked || (r != kHbaAll && rows[r].mask != "/0"))
            continue;
        const std::string question = std::string("Red \"") + HbaRowCaption(r) +
                                     "\" otvara server baze za adrese " + HbaAddress(rows[r]) +
                                     (rows[r].mask == "/0" ? " (sve adrese)" : "") +
                                     ";Da li ste sigurni ?";
        if (ALERTBOX(this, "Paznja", question, {"Ne", "Da"}, 12) != 2 || !self) return;
    }
    if (!SaveHbaFile(file, rewrite.text)) {
        rt::MsgBox("Neuspesan upis fajla pg_hba.conf !", "Paznja");
        return;
    }
    // Over the program's own connection, else with the installed server's pg_ctl for the
    // server that connection proves to be the folder's; never a program from the chosen
    // folder, which anyone at the register may point anywhere.
    if (!link.Reload(file) && !ReloadWithSystemPgCtl(Path, link.DataDirectory()))
        rt::MsgBox(kNoReload, "Paznja");
    // The self check keeps SetModalResult off a dialog destroyed during the messages above.
    if (self) SetModalResult(platform::MRESULT_OK);
}

void TServer::keyPressEvent(QKeyEvent* e) {
    // Only a bare Esc cancels; Esc with a modifier goes to the base dialog.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        SetModalResult(platform::MRESULT_CANCEL);
        return;
    }
    platform::Dialog::keyPressEvent(e);
}

void RunServerDialog(QWidget* owner) {
    if (NewerThanXp() && ALERTBOX(owner, "Paznja", kWarning, {"Ne", "Da"}, 12) != 2) return;
    QPointer<TServer> dlg = new TServer(owner);
    dlg->Create();
    // The dialog may be gone by the time Create returns.
    if (!dlg) return;
    platform::CenterControl(dlg);
    // OnFormLoad may already have set a cancel result, in which case the dialog is never shown.
    if (dlg->ModalResult() == platform::MRESULT_NONE) dlg->ShowModal();
    // Deleting through data() is harmless if the pointer has become null.
    delete dlg.data();
}

}  // namespace vido
