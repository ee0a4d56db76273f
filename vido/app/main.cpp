// Entry point of the cash-register program.
#include <QApplication>

#include "platform/error/errorhandler.h"
#include "platform/gui/msgbox.h"
#include "runtime/text.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/data/sysrecords.h"
#include "vido/documents/tblagajna.h"
#include "vido/documents/tdnevni.h"
#include "vido/documents/tracuni.h"
#include "vido/documents/tsinhro.h"
#include "vido/documents/tugovorpredracun.h"
#include "vido/documents/tvirmanski.h"
#include "vido/fiscal/colibri/colibridrivers.h"
#include "vido/fiscal/comtrade/comtradedrivers.h"
#include "vido/fiscal/dp25/dp25drivers.h"
#include "vido/fiscal/fiscaldrivers.h"
#include "vido/fiscal/framed/frameddrivers.h"
#include "vido/fiscal/gpgaleb/gpgalebdrivers.h"
#include "vido/fiscal/hcp/hcpdrivers.h"
#include "vido/fiscal/hcpbest/hcpbestdrivers.h"
#include "vido/fiscal/link/linkdrivers.h"
#include "vido/fiscal/nonfiscal/nfisecak.h"
#include "vido/fiscal/posnet/posnetdrivers.h"
#include "vido/keyboard/kalkulator.h"
#include "vido/master/tartikli.h"
#include "vido/master/tkorisnik.h"
#include "vido/master/tpartneri.h"
#include "vido/master/tstanje.h"
#include "vido/sale/buyerdialog.h"
#include "vido/sale/saledialogs.h"
#include "vido/sale/searchfield.h"
#include "vido/sale/takeoverdialog.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tnaplata.h"
#include "vido/setup/setupdialogs.h"
#include "vido/setup/tupdate.h"
#include "vido/shell/appconfig.h"
#include "vido/shell/appmain.h"
#include "vido/shell/appsys.h"
#include "vido/shell/calculator.h"
#include "vido/shell/hooks.h"
#include "vido/shell/login.h"
#include "vido/shell/paymentdialog.h"
#include "vido/shell/registrydamage.h"
#include "vido/shell/settings.h"
#include "vido/shell/update.h"

namespace {

// The screens and devices above the shell, made known to it before MAIN runs: fiscal
// driver classes (vido::RegisterFpDriver), the sale window (vido::SetSaleWindowFactory),
// the login dialog (vido::SetLoginDialog), the settings dialog of the first run
// (vido::SetPostavkaDialogFactory), the update dialog (vido::SetUpdateDialogOpener), the
// calculator (vido::SetCalculator) and the slip printer (vido::SetNfSlipPrinter). A hook
// left empty is named in the debug log.
void InstallScreens() {
    // Each Register call adds one family of fiscal-printer driver classes, and InstallNfisecak
    // follows them.
    vido::RegisterFiscalDrivers();
    vido::RegisterFramedDrivers();
    vido::RegisterGpGalebDrivers();
    vido::RegisterHcpDrivers();
    vido::RegisterComTradeDrivers();
    vido::RegisterColibriDrivers();
    vido::RegisterHcpBestDrivers();
    vido::RegisterPosNetDrivers();
    vido::RegisterDp25Drivers();
    vido::RegisterLinkDrivers();
    vido::InstallNfisecak();
    vido::InstallSaleWindow();
    // The buyer and take-over hooks get the run functions of the document screens, so the sale
    // module reaches those screens only through these hooks.
    vido::SetBuyerDialog(vido::RunVirmanski);
    vido::SetTakeOverDialog(vido::RunUgovorPredracun);
    // Each sale-dialog code gets an opener that takes the owner widget. TStanje's opener also
    // passes its EdtSearch member pointer, and TDnevni is opened through its Brw member pointer
    // alone, with no explicit type argument.
    vido::SetSaleDialogOpener(vido::kTArtikli, [](QWidget* owner) { vido::OpenArtikli(owner); });
    vido::SetSaleDialogOpener(vido::kTPartneri, [](QWidget* owner) { vido::OpenPartneri(owner); });
    vido::SetSaleDialogOpener(vido::kTKorisnik, [](QWidget* owner) { vido::OpenKorisnici(owner); });
    vido::SetSaleDialogOpener(vido::kTSinhro,
                              [](QWidget* o) { vido::ShowSaleDialog<vido::TSinhro>(o); });
    vido::SetSaleDialogOpener(vido::kTStanje, [](QWidget* o) {
        vido::ShowSaleDialog<vido::TStanje>(o, &vido::TStanje::EdtSearch);
    });
    vido::SetSaleDialogOpener(vido::kTRacuni,
                              [](QWidget* owner) { vido::ShowSaleDialog<vido::TRacuni>(owner); });
    vido::SetSaleDialogOpener(vido::kTBlagajna,
                              [](QWidget* owner) { vido::ShowSaleDialog<vido::TBlagajna>(owner); });
    vido::SetSaleDialogOpener(
        vido::kTDnevni, [](QWidget* owner) { vido::ShowSaleDialog(owner, &vido::TDnevni::Brw); });
    // These hooks must be set before main calls ReportEmptyHooks and MAIN, which is why
    // InstallScreens runs right before them.
    vido::SetLoginDialog(vido::RunLogin);
    vido::SetPostavkaDialogFactory(vido::NewPostavkaDialog);
    vido::SetUpdateDialogOpener(vido::OpenUpdateDialog);
    vido::SetCalculator(vido::KALKULATOR);
    // The drivers' payment correction.
    vido::SetPaymentDialog(vido::TNaplata::Run);
}

}  // namespace

int main(int argc, char** argv) {
    // The application object is created first because Qt widgets need it before any window exists.
    platform::Application app(argc, argv);
    // The error handler logs to the settings' error log file. Its callback adds the current user's
    // trimmed Sifra, or an empty string while SysUsr is still null, for example before login.
    platform::InstallErrorHandler(vido::Settings::ErrorLogFileName().toStdString(), [] {
        return SysUsr ? rt::AllTrim(SysUsr->Get("Sifra").Text()) : std::string();
    });
    // The UI host, the registry damage report, APPSYS and DBESYS are set up in this order, and all
    // of them come before the screens are installed.
    platform::InstallQtUiHost();
    vido::InstallRegistryDamageReport();
    vido::APPSYS();
    vido::DBESYS();
    InstallScreens();
    // Any hook that InstallScreens left empty is named in the debug log here, before the program
    // starts.
    vido::ReportEmptyHooks();
    // MAIN runs the program and APPEXIT follows once it returns; main returns 0 in every case.
    vido::MAIN();
    vido::APPEXIT();
    return 0;
}
