// Clock, header, summer/winter time, drawer, customer display, paper feed and the device's
// article list.
#include <climits>
#include <vector>

#include "relata/pgquery.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/data/tquery.h"
#include "vido/fiscal/articlelistgaps.h"
#include "vido/fiscal/articlewalk.h"
#include "vido/fiscal/devicenumbers.h"
#include "vido/fiscal/framed/tfpgaleb.h"

namespace vido {

namespace {

constexpr std::size_t kDisplayWidth = 20;
constexpr std::size_t kNameWidth = 30;

bool Blank(const std::string& s) { return rt::AllTrim(s).empty(); }

}  // namespace

std::pair<rt::Date, std::string> TFpGaleb::GetClk() {
    if (!Message("62")) return {rt::Date(), "__:__:__"};
    rt::Array fields = Extract("DT", " ");
    rt::Date date = fields.empty() ? rt::Date() : fields[0].AsDate();
    std::string time = fields.size() > 1 ? fields[1].Text() : std::string("__:__:__");
    return {date, time};
}

void TFpGaleb::SetAdv(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size() && i < 4; ++i)
        Message("43", std::to_string(i + 6) + lines[i]);
}

bool TFpGaleb::DstSet(const std::string& mode) {
    if (mode == "summer") return Message("60", "1");
    if (mode == "winter") return Message("60", "0");
    return false;
}

bool TFpGaleb::OpnDrw() { return Message("106"); }

bool TFpGaleb::DspOut(const std::string& line1, const std::string& line2) {
    if (Blank(line1) && Blank(line2)) {
        Message("33");
        Message("63");
        return true;
    }
    auto data = [this](const std::string& line) {
        return framed::FitBytes(FormatTxt(line, framed::kCp852, profile_.displayTable),
                                kDisplayWidth);
    };
    if (!Blank(line1)) Message("47", data(line1));
    if (!Blank(line2)) Message("35", data(line2));
    return true;
}

bool TFpGaleb::LineFeed(int lines) { return Message("44", std::to_string(lines) + ",1"); }

bool TFpGaleb::PluAdd(long long plu, const std::string& naziv, const std::string&, int tarifa,
                      rt::Money cena) {
    // A group the device has no letter for is not sent at all.
    if (tarifa < 0 || std::size_t(tarifa) >= aTar.size()) return false;
    const std::string name = FormatTxt(rt::AllTrim(naziv), framed::kCp852,
                                       CpCyr ? framed::kCpFprCyr : framed::kCpFprLat, "*");
    return ResultFlag(
        Message("107", framed::PluAddData(aTar[std::size_t(tarifa)], plu, cena, name)));
}

bool TFpGaleb::PluPrc(long long plu, rt::Money cena) {
    return ResultFlag(Message("107", "C" + std::to_string(plu) + "," + cena.Text()));
}

bool TFpGaleb::PluDel(long long plu) {
    return ResultFlag(Message("107", "D" + std::to_string(plu)));
}

bool TFpGaleb::ResultFlag(bool exchanged) {
    // Only this exchange's own intact reply may answer; a device error still carries it.
    if (!exchanged && !(nError == 51 && profile_.flagDespiteDeviceError)) return false;
    rt::Array answer = Extract("L");
    return !answer.empty() && answer[0].Bool();
}

long TFpGaleb::ArticleLimit(long count) const {
    // Without a count (none read, or a short reply) the list is still read; no device holds
    // more articles than it has article numbers.
    return profile_.countBoundsArticles && count >= 0 ? count : framed::kArticleNumbers;
}

rt::Array TFpGaleb::ArticleRecord() {
    rt::Array record = Extract("LNCNNC");
    if (record.size() < 6 || !record[0].Bool()) return {};
    const std::string written = Extract("LCC")[1].Text();
    const std::optional<long long> plu = ListedPlu(written);
    record[1] = plu ? rt::Value(*plu) : rt::Value();
    record.push_back(written);
    return record;
}

long TFpGaleb::ArticleCount() {
    rt::Array info = Extract("NNN");
    if (info.size() < 3) return -1;
    // A count no device's table can hold is bad data, not a count.
    return long(WholeWithin(info[2].Double(), 0, kMaxDevicePlu).value_or(-1));
}

bool TFpGaleb::ReadArticles(long count, const EachListed& each) {
    // A device that keeps answering is read no further than the count it reported, nor past
    // a record it gave before; its numbers go up.
    ArticleWalk walk(true);
    const char* op = "F";
    for (long n = 0; n <= count; ++n, op = "N") {
        if (!Message("107", op)) return false;
        const rt::Array r = Extract("LCCCCC");
        if (r.empty() || !r[0].Bool()) return true;
        auto field = [&r](std::size_t i) { return i < r.size() ? r[i].Text() : std::string(); };
        const ListedRecord record{field(1), field(2), field(3), field(5)};
        const ArticleWalk::Step step = walk.Take(record.number, cRet);
        if (step == ArticleWalk::Step::Again || n == count) return false;
        const bool listed = step == ArticleWalk::Step::Listed && r.size() == 6;
        each(record, listed ? std::optional<long long>(walk.Plu()) : std::nullopt);
    }
    return false;
}

void TFpGaleb::PluDelAll() {
    std::vector<DeviceRecord> listed;
    ArticleListGaps gaps;
    // The information reply only bounds the reading; a reply without the count reads on.
    const long count = Message("107", "I") ? ArticleCount() : -1;
    const bool read = ReadArticles(ArticleLimit(count), [&](const ListedRecord& r, auto plu) {
        const std::string name = FormatTxt(r.name, framed::kCpFpr, framed::kCp852, "*");
        if (plu) listed.push_back({std::to_string(*plu), name});
        else gaps.LeftOff({r.number, name});  // no number to delete it by: it stays
    });
    if (!read) gaps.Short();
    std::vector<DeviceRecord> refused;
    // A list that could not be read whole deletes nothing: the mirror stays as it is.
    const bool deleting = read || profile_.deleteWhatWasRead;
    if (deleting) {
        for (const DeviceRecord& a : listed) {
            const long long plu = std::stoll(a.number);
            if (plu < profile_.deleteFrom || plu >= profile_.deleteBelow) continue;
            if (!PluDel(plu)) {
                refused.push_back(a);
                continue;
            }
            auto q = TQuery::New();
            q->Query = "delete from fp_artikli\r\nwhere plu=$PLU;\t\r\n";
            q->SetNoIVar("Plu", plu);
            relata::PGEXEC(nullptr, rt::Value(q));
        }
        relata::PGEXEC(nullptr, "delete from fp_artikli where plu is null;");
    }
    if (!gaps.Whole() || !refused.empty()) {
        rt::MsgBox(
            "Operacija brisanja artikala nije uspela.\r\n"
            "Postoji mogucnost kolizije artikala izmedju racunara i printera.\r\n"
            "Odaberite iz Opcija (FP-artikli) i pokusajte da sredite problem.\r\n" +
                (deleting ? gaps.NotDeletedText(refused)
                          : "Nista nije obrisano: lista artikala nije procitana do kraja."),
            "Upozorenje");
        return;
    }
    relata::PGEXEC(nullptr, "delete from fp_artikli;");
    rt::MsgBox("Svi artikli iz FP-a su obrisani.", "Obavestenje");
}

rt::Value TFpGaleb::PluGet(long long plu) {
    if (!Message("107", "R" + std::to_string(plu))) return rt::Value::NewArray();
    rt::Array record = ArticleRecord();
    if (record.empty() || record[1].IsNil()) return rt::Value::NewArray();
    return rt::Value::List(
        {record[1].Int(),
         rt::PadR(FormatTxt(record[5].Text(), framed::kCpFpr, framed::kCp852, "*"), kNameWidth),
         framed::TaxGroup(aTar, record[2].Text()), record[3]});
}

}  // namespace vido
