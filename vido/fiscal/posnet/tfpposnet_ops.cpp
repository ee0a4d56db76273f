// The operations the sale window, the login dialog and the device-articles screen start
// outside the receipt: clock, customer display, reports, summer and winter time, drawer and
// the device's articles.
#include <QPointer>

#include <cmath>
#include <set>
#include <string>

#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/sysrecords.h"
#include "vido/data/thash.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/devicenumbers.h"
#include "vido/fiscal/posnet/tfpposnet.h"

namespace vido {

namespace {

constexpr long kDisplayWidth = 20;
constexpr long kNameWidth = 30;

bool Blank(const std::string& s) { return rt::AllTrim(s).empty(); }

}  // namespace

std::pair<rt::Date, std::string> TFpPosNet::Vreme(const rt::Date&, const std::string&) {
    return GetClk();
}

bool TFpPosNet::Papir(int) { return false; }

bool TFpPosNet::Poruka(const std::string& line1, const std::string& line2) {
    if (Blank(line1 + line2)) {
        DspOut(2, "");
        return true;
    }
    // An empty line is not sent: that display line keeps what it showed.
    if (!Blank(line1)) DspOut(0, rt::PadR(line1, kDisplayWidth));
    if (!Blank(line2)) DspOut(1, rt::PadR(line2, kDisplayWidth));
    return true;
}

rt::Value TFpPosNet::Depozit(rt::Money) {
    rt::MsgBox("Komanda nije podrzana od strane FP-a !");
    return true;
}

bool TFpPosNet::Izvestaj(QWidget*, const std::string& tip, const rt::Date& od, const rt::Date& to) {
    AwaitPaper();
    if (tip == "D") {
        const bool done = DayRep();
        if (ALERTBOX(nullptr, "Paznja",
                     "Preporucuje se brisanje artikala i defragmentacija memorije printera;"
                     "radi poboljsanja performansi fiskalnog uredjaja.;;Izvrsiti operaciju ?",
                     {"Ne", "Da"}) == 2)
            ArtikleBrisi();
        return done;
    }
    if (tip == "P") return InterSec().Accepted();
    if (tip == "R") return PerRep("fiscal", od, to).Accepted();
    if (tip == "A") return PluReport("full", "reading", "sold", 9).Accepted();
    return false;
}

bool TFpPosNet::Letnje() { return DstSet("summer"); }
bool TFpPosNet::Zimsko() { return DstSet("winter"); }
bool TFpPosNet::Fioka() { return OpnDrw().Accepted(); }
bool TFpPosNet::Status(const rt::Value&) { return true; }

bool TFpPosNet::ArtikalTest() {
    const bool payer = SysPos && SysPos->Get("Kli_Obveznik").Bool();
    return PluAdd("**** TEST ARTIKAL ****", "KOM", payer ? 3 : 0, rt::Money::FromPara(100));
}

bool TFpPosNet::ArtikalBrisi(long long, const std::string& naziv) { return PluDel(naziv); }

void TFpPosNet::ArtikleCitaj(FpArticleScreen& screen) {
    THash& hs = screen.Hs();
    // The exchanges below can show boxes; the bar may be gone when they close.
    QPointer<TProgBar> bar = screen.ProgBar();
    hs.Zap();
    const posnet::Reply info = PluInfo();
    // A count that is no number reads nothing.
    const long count = info.HasNumber(2) ? long(std::llround(info.Number(2))) : 0;
    if (bar) {
        bar->SetMin(0);
        bar->SetMax(count > 0 ? count : 0);
        bar->SetData(0);
        bar->show();
    }
    bool whole = info.HasNumber(2);
    std::set<std::string> seen;
    std::string previous;
    for (long i = 1; i <= count && whole; ++i) {
        const posnet::Reply article = PluFind("next", previous);
        const rt::Value name = article.Field(1);
        // A refusal or no reply ends the reading short, as does a name given before (the
        // device walks in a circle); the rows read so far stay.
        if (!name.IsText() || !seen.insert(name.Text()).second) {
            whole = false;
            break;
        }
        if (bar) bar->SetData(i);
        const std::string naziv =
            rt::AllTrim(FormatTxt(name.Text(), framed::kCpFpr, framed::kCp852, "*"));
        const bool tax =
            article.HasNumber(3) && WholeWithin(article.Number(3), 0, kMaxDeviceTaxGroup);
        if (!article.HasNumber(2) || !tax || !ReadableName(name.Text())) {
            // Left off, by its place in the device's order; the reading goes on after it.
            screen.Unlisted(std::to_string(i), naziv);
        } else {
            hs.Append(rt::Value::List({"sifra", "naziv", "tarifa", "cena"}),
                      rt::Value::List(
                          {i, rt::PadR(naziv, kNameWidth), article.Field(3), article.Field(2)}));
        }
        previous = rt::AllTrim(name.Text());
    }
    if (!whole) screen.Unfinished();
    if (bar) bar->hide();
}

rt::Value TFpPosNet::ArtikleBrisi() {
    const posnet::Reply r = PluDelAll();
    return r.HasNumber(1) && r.Number(1) == 0;
}

}  // namespace vido
