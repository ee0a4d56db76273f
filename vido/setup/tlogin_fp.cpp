// The device operations the login dialog offers before anybody logs in.
#include <QPointer>

#include "platform/gui/geometry.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/controls/tdlgedt.h"
#include "vido/setup/tlogin.h"
#include "vido/shell/appsys.h"
#include "vido/shell/kasainit.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

void TLogIn::FpOperacije(const std::string& tip) {
    QPointer<TLogIn> self(this);
    // The start routine opens the device around this callback. QPointer stops the call if the
    // login dialog has been destroyed in the meantime.
    KASAINIT([self, tip](TFpDriver& fp) {
        if (self) self->FpIzvrsi(fp, tip);
    });
}

bool TLogIn::Pitaj(const std::string& title, const std::string& text) {
    // Picks the second button, "Da", when ALERTBOX returns 2. The 12 is passed through as given.
    return ALERTBOX(this, title, text, {"Ne", "Da"}, 12) == 2;
}

void TLogIn::FpIzvrsi(TFpDriver& fp, const std::string& tip) {
    // A tip that matches none of these names does nothing.
    if (tip == "DNEVNI") {
        if (Pitaj("Paznja", "Uraditi dnevni izvestaj ?")) fp.Izvestaj(this, "D");
    } else if (tip == "PRESEK") {
        if (Pitaj("Paznja", "Uraditi presek stanja ?")) fp.Izvestaj(this, "P");
    } else if (tip == "PERIODICNI") {
        Periodicni(fp);
    } else if (tip == "LETNJE") {
        if (Pitaj("Paznja !", "Postaviti FP na letnje vreme (+1 h) ?"))
            rt::MsgBox(fp.Letnje() ? "Letnje vreme uspesno postavljeno !"
                                   : "Neuspesno prebacivanje na letnje vreme !");
    } else if (tip == "ZIMSKO") {
        if (Pitaj("Paznja !", "Postaviti FP na zimsko vreme (-1 h) ?"))
            rt::MsgBox(fp.Zimsko() ? "Zimsko vreme uspesno postavljeno !"
                                   : "Neuspesno prebacivanje na zimsko vreme !");
    }
}

void TLogIn::Periodicni(TFpDriver& fp) {
    TDlgEdt dates(this);
    dates.Title = "Periodicni izvestaj";
    dates.AddCtrl("DatumOd", rt::Value(Today()), {}, "Od", "Startni datum");
    dates.AddCtrl("DatumDo", rt::Value(Today()), {}, "Do", "Krajnji datum");
    dates.Create();
    platform::CenterControl(&dates);
    // The dates go to the device as chosen, in whatever order.
    if (dates.ShowModal(1))
        fp.Izvestaj(&dates, "R", dates.Result->Get("DatumOd").AsDate(),
                    dates.Result->Get("DatumDo").AsDate());
}

}  // namespace vido
