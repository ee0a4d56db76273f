// The operations an operator starts outside the fiscal receipt: clock, paper, display, cash
// in and out, reports, summer and winter time, drawer, status and the device's articles.
#include "relata/pgquery.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/data/sysrecords.h"
#include "vido/data/thash.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/hcp/tfphcp.h"

namespace vido {

namespace {

constexpr long long kTestPlu = 65000;
constexpr long long kMaxPlu = 0xFFFFFFFFLL;
// The bytes of a 0x13 record besides its name: length, number, tax group, price.
constexpr std::size_t kRecordFixed = 10;

// Whether the records are the whole of data (a malformed one ends the walk early).
bool WholeReply(const std::vector<hcp::ArticleRecord>& records, std::size_t size) {
    std::size_t used = 0;
    for (const auto& r : records) used += kRecordFixed + r.name.size();
    return used == size;
}

}  // namespace

std::pair<rt::Date, std::string> TFpHcp::Vreme(const rt::Date&, const std::string&) {
    return GetClk();
}

bool TFpHcp::Papir(int lines) {
    LineFeed(lines);
    return true;
}

bool TFpHcp::Poruka(const std::string& line1, const std::string& line2) {
    return DspOut(line1, line2);
}

rt::Value TFpHcp::Depozit(rt::Money) {
    rt::MsgBox("Opcija nije podrzana od strane FP-a", "Paznja !");
    return true;
}

bool TFpHcp::Izvestaj(QWidget*, const std::string& tip, const rt::Date& od, const rt::Date& to) {
    if (tip == "D") return DayRep();
    if (tip == "P") return InterSec();
    if (tip == "R") return PerRep(od, to);
    if (tip == "A") return ArticleReport(od, to);
    return false;
}

bool TFpHcp::Letnje() { return DstSet("summer"); }
bool TFpHcp::Zimsko() { return DstSet("winter"); }
bool TFpHcp::Fioka() { return OpnDrw(); }
bool TFpHcp::Status(const rt::Value&) { return true; }

bool TFpHcp::ArtikalTest() {
    const bool payer = SysPos && SysPos->Get("Kli_Obveznik").Bool();
    return PluAdd(kTestPlu, "**** TEST ARTIKAL ****", "KOM", payer ? 3 : 0,
                  rt::Money::FromPara(100));
}

// The command carries the number in four bytes.
bool TFpHcp::ArtikalBrisi(long long plu, const std::string&) {
    return PluWithin(plu, kMaxPlu) && PluDel(plu);
}

void TFpHcp::ArtikleCitaj(FpArticleScreen& screen) {
    THash& hs = screen.Hs();
    hs.Zap();
    const rt::Value names = rt::Value::List({"sifra", "naziv", "tarifa", "cena"});
    unsigned long long start = 1;
    // The device answers from the asked number on, as many records as fit a reply. A reply
    // without a record, a malformed one, or a start that would not grow ends the reading.
    while (Message("13", {NumToByte(4, double(start))}, "L")) {
        const std::vector<hcp::ArticleRecord> records = hcp::ArticleRecords(cBuffer);
        for (const auto& r : records) hs.Append(names, ArticleRow(r));
        if (records.empty() || !WholeReply(records, cBuffer.size())) return;
        const unsigned long long next = records.back().plu + 1;
        if (next > static_cast<unsigned long long>(kTestPlu) || next <= start) return;
        start = next;
    }
}

rt::Value TFpHcp::ArtikleBrisi() {
    if (PluDelAll()) {
        relata::PGEXEC(nullptr, "delete from fp_artikli;");
        rt::MsgBox("Svi artikli iz FP-a su obrisani.", "Obavestenje");
    } else {
        rt::MsgBox(
            "Operacija brisanja artikala nije uspela.\r\n"
            "Postoji mogucnost kolizije artikala izmedju racunara i printera.\r\n"
            "Odaberite iz Opcija (FP-artikli) i pokusajte da sredite problem.",
            "Upozorenje");
    }
    return {};
}

}  // namespace vido
