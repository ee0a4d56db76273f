// The operations an operator starts outside the fiscal receipt: clock, paper, display, cash
// in and out, reports, summer and winter time, drawer, status and the device's articles.
#include "relata/pgquery.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/data/sysrecords.h"
#include "vido/data/thash.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/articlewalk.h"
#include "vido/fiscal/devicenumbers.h"
#include "vido/fiscal/hcp/hcpcommands.h"
#include "vido/fiscal/hcp/tfphcp.h"

namespace vido {

namespace {

constexpr long long kTestPlu = 65000;
// The device's refusal of a start no article follows.
constexpr int kDeviceError = 51;
constexpr int kNoArticleFrom = 18;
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
    // The device answers from the asked number on, as many records as fit a reply, by rising
    // number; it refuses a start no article follows, the list's end. A reply without a record,
    // a malformed one, a record given again or a start that would not grow ends it short.
    ArticleWalk walk(true, 0);
    for (unsigned long long start = 1;;) {
        if (!Message("13", {NumToByte(4, double(start))}, "L")) {
            if (nError != kDeviceError || nErrSub != kNoArticleFrom) screen.Unfinished();
            return;
        }
        const std::vector<hcp::ArticleRecord> records = hcp::ArticleRecords(cBuffer);
        for (const auto& r : records) {
            const std::string number = std::to_string(r.plu);
            const ArticleWalk::Step step = walk.Take(number, hcp::ArticleRecordBytes(r));
            if (step == ArticleWalk::Step::Again) {
                screen.Unfinished();
                return;
            }
            if (step != ArticleWalk::Step::Listed || !ReadableName(r.name)) {
                screen.Unlisted(number, FormatTxt(r.name, framed::kCpFpr, framed::kCp852, "*"));
                continue;
            }
            hs.Append(names, ArticleRow(r));
        }
        if (records.empty() || !WholeReply(records, cBuffer.size())) {
            screen.Unfinished();
            return;
        }
        if (walk.Last() >= kTestPlu) return;
        if (static_cast<unsigned long long>(walk.Last()) < start) {
            screen.Unfinished();
            return;
        }
        start = static_cast<unsigned long long>(walk.Last()) + 1;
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
