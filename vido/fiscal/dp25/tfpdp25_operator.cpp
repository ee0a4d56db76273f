// Cash in and out, the device's article list read and deleted, and the non-fiscal text,
// which this printer does not print.
#include <optional>
#include <string>
#include <vector>

#include "runtime/text.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/thash.h"
#include "vido/fiscal/articlewalk.h"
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
    if (!Message("107", "I")) {
        screen.Unfinished();
        return;
    }
    rt::Array info = Extract("NNN");
    if (bar) {
        bar->SetMin(0);
        bar->SetMax(info.size() > 2 ? long(info[2].Int()) : 0);
        bar->SetData(0);
        bar->show();
    }
    // The list ends at the device's own "no more"; a failed reply, or a record the device
    // gave before (it would be read for ever), ends it short.
    ArticleWalk walk(false);
    long count = 0;
    bool whole = false;
    for (const char* op = "F"; Message("107", op); op = "N") {
        const rt::Array r = Extract("LCCCCCC");
        if (r.empty() || !r[0].Bool()) {
            whole = true;
            break;
        }
        auto field = [&r](std::size_t i) { return i < r.size() ? r[i].Text() : std::string(); };
        const std::string written = field(1);
        const ArticleWalk::Step step = walk.Take(written, cRet);
        if (step == ArticleWalk::Step::Again) break;
        if (bar) bar->SetData(++count);
        const std::string name = FormatTxt(field(6), framed::kCpFpr, framed::kCp852, "*");
        const std::optional<double> price = PlainNumber(field(3));
        // Never cut to another article's number.
        if (step != ArticleWalk::Step::Listed || r.size() < 7 || !price ||
            !AmountWithin(*price, 0, kMaxDevicePrice) || !ReadableName(field(6))) {
            screen.Unlisted(written, name);
            continue;
        }
        hs.Append(
            rt::Value::List({"SIFRA", "NAZIV", "TARIFA", "CENA"}),
            rt::Value::List({walk.Plu(), rt::PadR(rt::Left(name, kListNameWidth), kListNameWidth),
                             framed::TaxGroup(aTar, field(2)), rt::Value::Num(*price, 2)}));
    }
    if (!whole) screen.Unfinished();
    if (bar) bar->hide();
}

rt::Value TFpDp25::ArtikleBrisi() { return Confirmed("DA"); }

void TFpDp25::Tekst(const std::vector<std::string>&) {}

}  // namespace vido
