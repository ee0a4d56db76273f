// The operations an operator starts outside the fiscal receipt: paper, display, cash in and
// out, reports, summer and winter time, drawer, the device's articles and non-fiscal text.
#include "runtime/text.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/sysrecords.h"
#include "vido/data/thash.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/devicenumbers.h"
#include "vido/fiscal/framed/tfpgaleb.h"

namespace vido {

bool TFpGaleb::Papir(int lines) { return LineFeed(lines); }

bool TFpGaleb::Poruka(const std::string& line1, const std::string& line2) {
    return DspOut(line1, line2);
}

// Sends 70 and, only when it succeeds, reads the reply as a flag and three numbers. Fields 1 to 3
// are converted from hundredths, and any the reply lacks count as zero, so a failed exchange still
// returns three zeros.
rt::Value TFpGaleb::Depozit(rt::Money amount) {
    rt::Array f;
    if (Message("70", framed::DepositData(amount))) f = Extract("LNNN");
    rt::Value result = rt::Value::NewArray();
    for (std::size_t i = 1; i <= 3; ++i) {
        rt::Money m = i < f.size() ? framed::FromHundredths(f[i]) : rt::Money();
        result.Push(m.ToNumber());
    }
    return result;
}

// Only "D", "P", "R" and "A" reach the device; any other type returns false without an exchange.
bool TFpGaleb::Izvestaj(QWidget*, const std::string& tip, const rt::Date& od, const rt::Date& to) {
    if (tip == "D") return DayRep();
    if (tip == "P") return InterSec();
    if (tip == "R") return PerRep(od, to);
    if (tip == "A") return Message("111", "0");
    return false;
}

bool TFpGaleb::Letnje() { return DstSet("summer"); }
bool TFpGaleb::Zimsko() { return DstSet("winter"); }
bool TFpGaleb::Fioka() { return OpnDrw(); }

bool TFpGaleb::Status(const rt::Value& arg) {
    // The argument is indexed from 1, so arg[1] is the byte and arg[2] the bit.
    if (!arg.IsArray() || arg.Size() < 2) return false;
    return Status(int(arg[1].Int()), int(arg[2].Int()));
}

bool TFpGaleb::ArtikalTest() {
    // Tax group 3 for a payer and 0 otherwise, at 100 para; PluAdd sends nothing when aTar has no
    // letter at that index.
    const bool payer = SysPos && SysPos->Get("Kli_Obveznik").Bool();
    return PluAdd(profile_.testPlu, "**** TEST ARTIKAL ****", "KOM", payer ? 3 : 0,
                  rt::Money::FromPara(100));
}

bool TFpGaleb::ArtikalBrisi(long long plu, const std::string&) {
    // A number outside the device's range is refused without an exchange.
    return PluWithin(plu, kMaxDevicePlu) && PluDel(plu);
}

void TFpGaleb::ArtikleCitaj(FpArticleScreen& screen) {
    THash& hs = screen.Hs();
    TProgBar* bar = screen.ProgBar();
    // Cleared before the info request, so a failed request leaves an empty list marked unfinished.
    hs.Zap();
    if (!Message("107", "I")) {
        screen.Unfinished();
        return;
    }
    const long total = ArticleCount();
    if (bar) {
        bar->SetMin(0);
        // A missing count (-1) gives the bar a maximum of 0.
        bar->SetMax(total > 0 ? total : 0);
        bar->SetData(0);
        bar->show();
    }
    long count = 0;
    const bool whole = ReadArticles(ArticleLimit(total), [&](const ListedRecord& r,
                                                             std::optional<long long> plu) {
        if (bar) bar->SetData(++count);
        const std::string name = FormatTxt(r.name, framed::kCpFpr, framed::kCp852, "*");
        const std::optional<double> price = PlainNumber(r.price);
        // A record with no number, a price that is not a plain number or is out of range, or an
        // unreadable name goes to Unlisted, and the reading goes on.
        if (!plu || !price || !AmountWithin(*price, 0, kMaxDevicePrice) || !ReadableName(r.name)) {
            screen.Unlisted(r.number, name);
            return;
        }
        hs.Append(rt::Value::List({"SIFRA", "NAZIV", "TARIFA", "CENA"}),
                  rt::Value::List({*plu, rt::PadR(name, 30), framed::TaxGroup(aTar, r.tax),
                                   rt::Value::Num(*price, 2)}));
    });
    if (!whole) screen.Unfinished();
    if (bar) bar->hide();
}

rt::Value TFpGaleb::ArtikleBrisi() {
    PluDelAll();
    return {};
}

void TFpGaleb::Tekst(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    // Every request's result is ignored, so 39 still closes the text after a failed line.
    Message("38");
    for (const std::string& line : lines)
        Message("42", FormatTxt(line, framed::kCp852, CpCyr ? framed::kCpFprCyr : framed::kCpFprLat,
                                "*"));
    Message("39");
}

}  // namespace vido
