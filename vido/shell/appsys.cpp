/*
 * Sets up and tears down the program-wide state: APPSYS creates the three records and fills SysApp
 * with fixed defaults, DBESYS makes the unconnected oPg, and APPEXIT disconnects it and, only
 * after an installed update, starts the update runner in the program folder.
 */
#include "vido/shell/appsys.h"

#include <QProcess>

#include <clocale>
#include <filesystem>

#include "relata/trelata.h"
#include "vido/shell/settings.h"
#include "vido/shell/update.h"

namespace vido {

namespace {

// Falls back to "." when the current folder cannot be read, instead of passing the error on.
std::string WorkingFolder() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string(".") : p.string();
}

}  // namespace

int CenturyYear(int yy) {
    // Only the last two digits count: 5 gives 1905, which is below 1991, so 2005; 95 gives 1995,
    // which is kept.
    yy %= 100;
    int year = kCenturyStart / 100 * 100 + yy;  // 1900 + yy
    return year < kCenturyStart ? year + 100 : year;
}

void APPSYS() {
    SysApp = TType::New();
    SysPos = TType::New();
    SysUsr = TType::New();

    // Dates are "dd.mm.yyyy" and times "HH:MM:SS" throughout the runtime; the decimal point
    // of the C library's number conversions must be "." whatever the user's locale is.
    std::setlocale(LC_NUMERIC, "C");

    SysApp->SetNoIVar("DeskTop", rt::Value());  // the desktop: no parent (platform::AppDesktop())
    SysApp->SetNoIVar("App", rt::Value());
    SysApp->SetNoIVar("Ident", rt::Value::List({"QVZ", "Brevant", "2.0"}));
    SysApp->SetNoIVar("Godina", Today().ToDtos().substr(0, 4));
    SysApp->SetNoIVar("Path", WorkingFolder());
    SysApp->SetNoIVar("Popis", false);
    SysApp->SetNoIVar("ClrBGround", 1);
    SysApp->SetNoIVar("ClrText", 7);
    SysApp->SetNoIVar("ClrGroup", 5);
    SysApp->SetNoIVar("ClrRacun", 0);
    SysApp->SetNoIVar("ClrIznos", 5);
    SysApp->SetNoIVar("ClrZArtikal", 0);
    SysApp->SetNoIVar("MaxKusur", 5000);
    SysApp->SetNoIVar("MaxKusurCek", 500);
    SysApp->SetNoIVar("MaxLength", 30);
}

void DBESYS() { oPg = relata::TRelata::New(); }

bool APPEXIT() {
    if (oPg && oPg->Connected()) oPg->DisConnect();
    // Any other result ends here with false; the connection has been closed either way.
    if (nResult != -1) return false;

    return QProcess::startDetached(QString::fromStdString(Settings().UpdateRunner()),
                                   {QString::fromStdString(UpdateScriptPath())},
                                   QString::fromStdString(ProgramFolder()));
}

}  // namespace vido
