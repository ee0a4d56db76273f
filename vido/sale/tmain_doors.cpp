// The sale window's doors to everything that is not the receipt itself: the dialogs of
// other parts of the program, the fiscal device's operations and the label scale.
#include <QPointer>

#include "platform/gui/geometry.h"
#include "relata/tpgtable.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/controls/tdlgedt.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/fiscal/tfpartikli.h"
#include "vido/sale/saledialogs.h"
#include "vido/sale/scalefile.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tpopust.h"
#include "vido/sale/tvidobrowse.h"
#include "vido/shell/settings.h"
#include "vido/shell/tfpdriver.h"

namespace vido {
namespace {

// title and question fill the yes/no box, and tip is the report kind passed to Fp->Izvestaj.
struct Report {
    const char* title;
    const char* question;
    const char* tip;
};

// Codes answered by a device report after a question.
const Report* ReportFor(const std::string& code) {
    // The lookup is a linear scan. An unknown code gives nullptr, and Operacije then tries the
    // clock changes.
    static const std::pair<const char*, Report> reports[] = {
        {"IZV_PRESEK", {"Paznja", "Uraditi presek stanja ?", "P"}},
        {"IZV_DNEVNI", {"Paznja", "Uraditi dnevni izvestaj ?", "D"}},
        {"IZV_ARTIKALA", {"Pazna", "Uraditi izvestaj artikala ?", "A"}},
    };
    for (const auto& [name, report] : reports)
        if (code == name) return &report;
    return nullptr;
}

// run is a TFpDriver member function called through ->*, and its result picks the done or the
// failed message.
struct ClockChange {
    const char* question;
    bool (TFpDriver::*run)();
    const char* done;
    const char* failed;
};

// The entries are static, so the pointers returned stay valid after the call.
const ClockChange* ClockChangeFor(const std::string& code) {
    static const ClockChange letnje{"Postaviti FP na letnje vreme (+1 h) ?", &TFpDriver::Letnje,
                                    "Letnje vreme uspesno postavljeno !",
                                    "Neuspesno prebacivanje na letnje vreme !"};
    static const ClockChange zimsko{"Postaviti FP na zimsko vreme (-1 h) ?", &TFpDriver::Zimsko,
                                    "Zimsko vreme uspesno postavljeno !",
                                    "Neuspesno prebacivanje na zimsko vreme !"};
    if (code == "VRE_LETNJE") return &letnje;
    if (code == "VRE_ZIMSKO") return &zimsko;
    return nullptr;
}

constexpr const char* kScaleDone = "Operacija punjenja Vage zavrsena.";

}  // namespace

// Each of these opens one dialog kind through OpenSaleDialog, with the window as owner.
void TMain::Artikli() { OpenSaleDialog(kTArtikli, this); }
void TMain::Partneri() { OpenSaleDialog(kTPartneri, this); }
void TMain::Korisnici() { OpenSaleDialog(kTKorisnik, this); }
void TMain::Sinhro() { OpenSaleDialog(kTSinhro, this); }
void TMain::Racuni() { OpenSaleDialog(kTRacuni, this); }
void TMain::Blagajna() { OpenSaleDialog(kTBlagajna, this); }
void TMain::Stanje() { OpenSaleDialog(kTStanje, this); }

void TMain::Popust() {
    // With no data set, or no lines stored, there is nothing to discount and no dialog opens.
    if (!Ds || Ds->Empty()) return;
    // The window may be destroyed while a modal dialog runs. self then becomes null, and nothing
    // after the dialog touches members.
    QPointer<TMain> self(this);
    {
        QPointer<TPopust> dialog = new TPopust(this);
        dialog->DokId = DokId;
        dialog->Create();
        platform::CenterControl(dialog);
        dialog->ShowModal(dialog->Brw);
        // If the dialog is already gone, data() is null and this delete does nothing.
        delete dialog.data();
    }
    if (!self) return;
    // Re-read first, so LinesTotal sums the prices the dialog stored.
    Ds->ReFresh();
    // Computed once: setting the total to 0 first would end a taken-over receipt's link.
    SetIznos(LinesTotal());
    Ds->ReFresh();
    brw->RefreshAll();
    // The discount is the receipt's last change: the line under the cursor at its new price.
    if (!Ds->Empty()) ShowCurrentTransaction();
    brw->setFocus();
}

bool TMain::Ask(const std::string& title, const std::string& text) {
    // "Da" is the second button, so only result 2 counts as yes.
    return ALERTBOX(this, title, text, {"Ne", "Da"}, 12) == 2;
}

void TMain::Operacije(const std::string& code) {
    if (const Report* report = ReportFor(code)) {
        // The report runs only after a yes and only when a device driver exists. Without one, the
        // answer is dropped silently.
        if (Ask(report->title, report->question) && Fp) Fp->Izvestaj(this, report->tip);
    } else if (const ClockChange* change = ClockChangeFor(code)) {
        if (!Ask("Paznja !", change->question) || !Fp) return;
        // For example, VRE_LETNJE calls Letnje, and a true result shows the done text.
        rt::MsgBox((Fp->*change->run)() ? change->done : change->failed, "Paznja");
    } else if (code == "IZV_PERIOD") {
        PeriodReport();
    } else if (code == "IZV_IZVESTAJI") {
        OpenSaleDialog(kTDnevni, this);
    } else if (code == "ARTIKLI") {
        ShowFpArtikli(this, Fp);
    }
}

void TMain::PeriodReport() {
    QPointer<TMain> self(this);
    QPointer<TDlgEdt> dialog = new TDlgEdt(this);
    dialog->Title = "Periodicni izvestaj";
    dialog->AddCtrl("DatumOd", rt::Value(rt::Date::Today()), {}, "Od", "Startni datum");
    dialog->AddCtrl("DatumDo", rt::Value(rt::Date::Today()), {}, "Do", "Krajnji datum");
    dialog->Create();
    platform::CenterControl(dialog);
    const bool confirmed = dialog->ShowModal(1);
    rt::Date od, to;
    // The dates are read before the dialog is deleted, and are used only when it was confirmed and
    // the window still exists.
    if (dialog) {
        od = dialog->Result->Get("DatumOd").AsDate();
        to = dialog->Result->Get("DatumDo").AsDate();
        delete dialog.data();
    }
    if (confirmed && self && Fp) Fp->Izvestaj(this, "R", od, to);
}

void TMain::Vaga(const std::string& type) {
    // Only the "BIZERBA" type is handled, and every other type is refused with a message.
    if (type != "BIZERBA") {
        rt::MsgBox("Nepoznata Vaga", "Paznja");
        return;
    }
    if (!Ask("Paznja !", "Sinhronizovati Vagu ?")) return;
    const Settings settings;
    const ScaleText text = ReadScaleText(settings.ScaleCodePage());
    // With no records, the run stops before any file is written or any loader starts.
    if (text.records == 0) {
        rt::MsgBox("Nema artikala za Vagu.", "Paznja");
        return;
    }
    if (!WriteScaleFile(QString::fromStdString(settings.ScaleFile()), text.bytes)) {
        rt::MsgBox("Fajl za Vagu nije upisan !", "Paznja");
        return;
    }
    if (!RunScaleLoader(QString::fromStdString(settings.ScaleLoader()),
                        settings.ScaleLoaderArgs())) {
        rt::MsgBox("Punjenje Vage nije uspelo !", "Paznja");
        return;
    }
    std::string done = kScaleDone;
    // For example, 3 skipped codes add a second line ending in 3.
    if (text.skipped > 0)
        done += "\nPreskoceno sifara bez artikla ili cene: " + std::to_string(text.skipped);
    rt::MsgBox(done, "Paznja");
}

}  // namespace vido
