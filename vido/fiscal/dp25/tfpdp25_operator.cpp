// Cash in and out, the device's article list read and deleted, and the non-fiscal text,
// which this printer does not print.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "runtime/text.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/thash.h"
#include "vido/fiscal/devicenumbers.h"
#include "vido/fiscal/dp25/dp25commands.h"
#include "vido/fiscal/dp25/tfpdp25.h"
#include "vido/fiscal/framed/framedcommands.h"

namespace vido {

namespace {

constexpr long kListNameWidth = 30;

}  // namespace

rt::Value TFpDp25::Depozit(rt::Money amount) {
    rt::Array f;
    if (Message("70", dp25::DepositData(amount))) f = Extract("LNNN");
    rt::Value result = rt::Value::NewArray();
    result.Push(!f.empty() && f[0].Bool());
    for (std::size_t i = 1; i <= 3; ++i)
        result.Push((i < f.size() ? framed::FromHundredths(f[i]) : rt::Money()).ToNumber());
    return result;
}

void TFpDp25::ArtikleCitaj(FpArticleScreen& screen) {
    THash& hs = screen.Hs();
    TProgBar* bar = screen.ProgBar();
    hs.Zap();
    if (!Message("107", "I")) return;
    rt::Array info = Extract("NNN");
    if (bar) {
        bar->SetMin(0);
        bar->SetMax(info.size() > 2 ? long(info[2].Int()) : 0);
        bar->SetData(0);
        bar->show();
    }
    // The list ends at the device's own "no more", a failed or short reply, or a number
    // read before: a device that keeps answering is not read for ever.
    std::vector<std::string> seen;
    for (const char* op = "F"; Message("107", op); op = "N") {
        rt::Array r = Extract("LNCNNNC");
        if (r.size() < 7 || !r[0].Bool()) break;
        const std::string written = Extract("LCC")[1].Text();
        if (std::find(seen.begin(), seen.end(), written) != seen.end()) break;
        seen.push_back(written);
        if (bar) bar->SetData(long(seen.size()));
        // Never cut to another article's number.
        const std::optional<long long> plu = ListedPlu(written);
        if (!plu) {
            screen.Unlisted(written);
            continue;
        }
        hs.Append(
            rt::Value::List({"SIFRA", "NAZIV", "TARIFA", "CENA"}),
            rt::Value::List(
                {*plu,
                 rt::PadR(rt::Left(FormatTxt(r[6].Text(), framed::kCpFpr, framed::kCp852, "*"),
                                   kListNameWidth),
                          kListNameWidth),
                 framed::TaxGroup(aTar, r[2].Text()), r[3]}));
    }
    if (bar) bar->hide();
}

rt::Value TFpDp25::ArtikleBrisi() { return Confirmed("DA"); }

void TFpDp25::Tekst(const std::vector<std::string>&) {}

}  // namespace vido
