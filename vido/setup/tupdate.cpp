#include "vido/setup/tupdate.h"

#include <QCryptographicHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "runtime/ui.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/setup/updatescript.h"
#include "vido/shell/filehelpers.h"
#include "vido/shell/kasadisp.h"
#include "vido/shell/settings.h"
#include "vido/shell/tsalewindow.h"
#include "vido/shell/update.h"
#include "vido/shell/updatelist.h"
#include "vido/shell/winplace.h"

namespace vido {

namespace {

const char* const kButtonFont = "8.MS Sans Serif Bold";

QPushButton* Button(QWidget* parent, const char* caption, QPoint pos) {
    auto* b = new QPushButton(caption, parent);
    platform::SetCompoundFont(b, kButtonFont);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAutoDefault(false);
    platform::SetPosAndSize(b, pos, {100, 26});
    return b;
}

// The file's request: its folder on the host is named by the product word and version.
std::string DownloadPath(const std::string& name) {
    const rt::Value ident = SysApp->Get("Ident");
    return "DownLoad.php?file=Update/" + UpdateQueryValue(ident[2].Text()) + "/" +
           UpdateQueryValue(ident[3].Text()) + "/" + UpdateQueryValue(name);
}

// Saved only when it came with HTTP 200, exactly the listed size (nothing more is read) and
// the listed SHA-256 where the list gives one: an error page, a cut-off or a changed file
// must never be installed over a program file.
bool Fetch(const UpdateRow& row) {
    if (!IsPlainFileName(row.name)) return false;
    const auto body = UpdateGet(DownloadPath(row.name), row.size);
    if (!body || body->empty() || (long long)body->size() != row.size) return false;
    if (!row.sha256.empty() &&
        QCryptographicHash::hash(QByteArray::fromStdString(*body), QCryptographicHash::Sha256)
                .toHex()
                .toStdString() != row.sha256)
        return false;
    return FILESAVE(UpdateFolder() + row.name, *body);
}

}  // namespace

TUpdate::TUpdate(QWidget* owner)
    : platform::Dialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint),
      InpParam(TType::New()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Azuriranje programa");
    platform::SetCompoundFont(this, "8.Arial");
    setFixedSize(kClientSize);
}

TUpdate* TUpdate::Create() {
    PBar = new TProgBar(this, {8, 72}, {395, 22});
    Inf = new QLabel(this);
    Inf->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    platform::SetCompoundFont(Inf, "8.MS Sans Serif");
    platform::SetPosAndSize(Inf, {8, 42}, {395, 22});
    BtnPreuzmi = Button(this, "Preuzmi", {155, 8});
    BtnInstal = Button(this, "Instaliraj", {303, 8});
    connect(BtnPreuzmi, &QPushButton::clicked, this, [this] { Preuzmi(); });
    connect(BtnInstal, &QPushButton::clicked, this, [this] { Instaliraj(); });
    BtnInstal->setEnabled(false);
    return this;
}

void TUpdate::Show() {
    show();
    raise();
    activateWindow();
}

void TUpdate::keyPressEvent(QKeyEvent* e) {
    // Esc means nothing here; only the title bar closes the dialog.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    platform::Dialog::keyPressEvent(e);
}

void TUpdate::Preuzmi() {
    BtnPreuzmi->setEnabled(false);
    const std::vector<UpdateRow> rows = UpdateRowsFrom(InpParam->Get("Lista"));
    PBar->SetMin(0);
    PBar->SetMax((long long)rows.size());
    PBar->SetData(0);
    std::string failed;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const UpdateRow& row = rows[i];
        PBar->SetData((long long)(i + 1));
        Inf->setText(
            QString::fromStdString("Fajl:" + row.name + " Velicina:" + std::to_string(row.size)));
        // The downloads block the event loop: paint the progress now.
        PBar->repaint();
        Inf->repaint();
        if (!Fetch(row)) failed += (failed.empty() ? "" : ", ") + row.name;
    }
    if (failed.empty()) {
        BtnInstal->setEnabled(true);
    } else {
        Inf->setText(QString::fromStdString("Neuspesno preuzimanje: " + failed));
    }
}

void TUpdate::Instaliraj() {
    const std::string script = UpdateScriptPath();
    const auto rows = UpdateRowsFrom(InpParam->Get("Lista"));
    if (!FILESAVE(script, UpdateScriptText(ProgramFolder(), rows, Settings().UpdatePatterns()))) {
        rt::MsgBox("Skripta za instalaciju nije zapisana:\r\n" + script, "Greska");
        return;
    }
    if (TSaleWindow* app = SaleWindowApp()) {
        app->ModalResult = -1;
        // The loop looks at the result with the next event it sees.
        QMetaObject::invokeMethod(
            app->Widget(), [] {}, Qt::QueuedConnection);
    }
}

std::string TUpdate::ToDateTime(const rt::Date& date, const std::string& time) {
    return UpdateDateTime(date, time);
}

void OpenUpdateDialog(const rt::Value& rows) {
    TSaleWindow* app = SaleWindowApp();
    auto* dialog = new TUpdate(app ? app->Widget() : nullptr);
    dialog->InpParam->SetNoIVar("Lista", rows);
    dialog->Create();
    CENTERTOPARENT(dialog);
    dialog->Show();
}

}  // namespace vido
