// The daily (Z) report with the day's totals stored as the register's report document, and
// the report of the articles this till sold, printed from the database as a non-fiscal
// document.
#include <initializer_list>

#include "platform/gui/picture.h"
#include "relata/pgquery.h"
#include "relata/tresult.h"
#include "runtime/text.h"
#include "vido/data/clock.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/hcp/tfphcp.h"
#include "vido/shell/dbizvestaj.h"

namespace vido {

namespace {

// The day's totals (0x56): the report counter, the nine tax groups, cash, card, cheque.
const std::vector<hcp::Field>& DayFields() {
    static const std::vector<hcp::Field> fields = [] {
        std::vector<hcp::Field> f{{4, "N", 0}};
        for (int i = 0; i < 12; ++i) f.push_back({8, "N", 2});
        return f;
    }();
    return fields;
}
constexpr std::size_t kTaxGroups = 9;
constexpr std::size_t kCash = 10, kCard = 11, kCheque = 12;
// Bytes of the whole 0x56 reply: a short one would read its missing totals as 0.
constexpr std::size_t kDayBytes = 4 + 12 * 8;

// The articles sold by this till's fiscalised sales in the period, one row per code, name
// and price. The sale time is a timestamp: it is compared by its day, so that the last day
// counts whole.
constexpr long kWidth = 32;

const std::initializer_list<const char*> kProdatiArtikli = {
    "select a.orgsifra as sifra, a.naziv, sum(r.kol) as kol, r.cena",
    "from (select kid, dokid",
    "from vido_dok",
    "where kid=$KLIJENT and objekat=$OBJEKAT and tip='S' and (datum::date>$STAMPOD and "
    "datum::date<=$STAMPDO) and stt_fp=true) d",
    "left outer join vido_stav r on r.kid=d.kid and r.dokid=d.dokid",
    "left outer join artikli a on a.sifra=r.sifra",
    "where r.stt_rob=true",
    "group by a.orgsifra, a.naziv, r.cena",
    "order by a.orgsifra;",
};

std::string TextOf(const rt::Value& v) { return v.IsText() ? v.Text() : std::string(); }

rt::Value PosValue(const char* name) { return SysPos ? SysPos->Get(name) : rt::Value(""); }

// "Kol:" and the quantity, " Cena:" and the price under their pictures. A figure too wide
// for its picture keeps its digits; the blanks before the figures give way first, so that
// the line still fits.
std::string AmountsLine(double kol, double cena) {
    const std::string q = platform::TransformNumber(kol, "99,999.999");
    const std::string c = platform::TransformNumber(cena, "9,999,999.99");
    std::string line = "Kol:" + q + " Cena:" + c;
    if (rt::Len(line) > kWidth) line = "Kol:" + rt::AllTrim(q) + " Cena:" + rt::AllTrim(c);
    return line;
}

}  // namespace

long long TFpHcp::ReceiptMark(const std::string&) {
    if (!Message("56")) return Refused() ? kMarkUnread : kMarkSilent;
    if (cBuffer.size() < kDayBytes) return -1;
    const rt::Array totals = Extract(DayFields());
    auto money = [&totals](std::size_t i) { return rt::Money::FromValue(totals[i]); };
    return (money(kCash) + money(kCard) + money(kCheque)).Para();
}

bool TFpHcp::DayRep() {
    TType report;
    StartDailyReport(report);
    const auto [date, time] = GetClk();
    if (date.IsEmpty()) return false;
    report.SetNoIVar("Datum", date);
    report.SetNoIVar("Vreme", time);

    // The report the cashier asked for shows its refusal, however often it was seen before.
    refusalsTold_.erase("56");
    if (!Message("56")) return false;
    const rt::Array totals = Extract(DayFields());
    auto money = [&totals](std::size_t i) { return rt::Money::FromValue(totals[i]); };
    report.SetNoIVar("Iznos", (money(kCash) + money(kCard) + money(kCheque)).ToNumber());
    report.SetNoIVar("Gotovina", money(kCash).ToNumber());
    report.SetNoIVar("Kartica", money(kCard).ToNumber());
    report.SetNoIVar("Cek", money(kCheque).ToNumber());
    for (std::size_t t = 0; t < kTaxGroups; ++t)
        report.SetNoIVar("T" + std::to_string(t), money(t + 1).ToNumber());

    if (!Message("58")) return false;
    // The counter after the Z report is its number.
    if (Message("56")) report.SetNoIVar("Broj", Extract(DayFields())[0].Int());
    DBIZVESTAJ(report.GetData());
    return true;
}

bool TFpHcp::ArticleReport(const rt::Date& from, const rt::Date& to) {
    // Without a period (the sale window gives none) the report is today's.
    const rt::Date last = to.IsEmpty() ? Today() : to;
    const rt::Date first = from.IsEmpty() ? last - 1 : from;
    auto q = TQuery::New();
    for (const char* line : kProdatiArtikli) q->Query += std::string(line) + "\r\n";
    q->SetNoIVar("Klijent", PosValue("Kli_Sifra"));
    q->SetNoIVar("Objekat", PosValue("Pos_Sifra"));
    q->SetNoIVar("StampOd", first);
    q->SetNoIVar("StampDo", last);

    DocLine(rt::PadC("Izveštaj prodatih artikala", kWidth), "bold");
    DocLine(rt::PadC(last.ToString(), kWidth), "bold");
    DocLine(std::string(kWidth, '-'));
    if (auto rows = relata::PGUSE(nullptr, rt::Value(q))) {
        for (rows->GoTop(); !rows->Eof(); rows->Skip()) {
            const std::string code = rt::AllTrim(TextOf(rows->Get("sifra")));
            DocLine(rt::PadR(code + " " + rt::AllTrim(TextOf(rows->Get("naziv"))), kWidth), "bold");
            DocLine(AmountsLine(rows->Get("kol").Double(), rows->Get("cena").Double()));
        }
        relata::PGCLOSE(rows);
    }
    DocEnd(std::string(kWidth, '-'));
    return false;
}

}  // namespace vido
