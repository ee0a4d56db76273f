// The device commands: one method per command of the protocol, each one frame and its
// reply (the status query one byte each way).
#include <cmath>

#include "platform/serial/serial.h"
#include "relata/pgquery.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/framed/framedcommands.h"
#include "vido/fiscal/posnet/posnetformat.h"
#include "vido/fiscal/posnet/posnetsettings.h"
#include "vido/fiscal/posnet/tfpposnet.h"
#include "vido/fiscal/serialline.h"
#include "vido/shell/dbizvestaj.h"
#include "vido/shell/devicewait.h"
#include "vido/shell/numhelpers.h"

namespace vido {

namespace com = platform::serial;
using posnet::Params;
using posnet::Reply;

namespace {

// Wraps each device command in one method that builds its parameters and passes them to Exchange,
// reshaping the reply where needed. The helpers below turn numbers, money and words into
// parameters, each paired with the marker the framing expects. The status query alone bypasses
// Exchange and works the port directly, one byte out and one back. DayRep chains several commands
// in a fixed order: totals, clock, Z report, report number, then the stored report. PluDelAll
// empties the database mirror only after the device confirms the deletion.
constexpr std::size_t kNameWidth = 30;

posnet::Param Byte(double n) { return {posnet::ToByteFormat(n), "^"}; }
posnet::Param Price(rt::Money m) { return {posnet::ToPriceFormat(m), "@"}; }
posnet::Param Quant(double q) { return {posnet::ToQuantFormat(q), "@"}; }
// Only the last two digits go, zero-padded: 2024 gives "24", 7 gives "07".
posnet::Param Two(int n) { return {rt::PadL(std::to_string(n % 100), 2, U'0'), "^"}; }

// A code chosen by a word, compared in lower case (trimmed when asked); another word 0.
int WordCode(const std::string& word, std::initializer_list<std::pair<const char*, int>> codes,
             bool trim) {
    // A word that matches nothing returns 0, which some tables below also use for a real word
    // ("short", "reading", "all"), so an unknown word acts as that one.
    const std::string key = rt::Lower(trim ? rt::AllTrim(word) : word);
    for (const auto& [w, code] : codes)
        if (key == w) return code;
    return 0;
}

// The flag of a two-word choice ("winter summer"): "1" for any word inside the pair but
// the first, "0" for the first, "" for a word outside.
std::string PairFlag(const std::string& word, const char* first, const char* pair) {
    const std::string key = rt::Lower(word);
    // The pair is searched as text, so any piece of it passes; whatever passes and is not exactly
    // the first word gives "1".
    if (std::string_view(pair).find(key) == std::string_view::npos) return "";
    return key == first ? "0" : "1";
}

}  // namespace

std::pair<rt::Date, std::string> TFpPosNet::GetClk() {
    Reply r = Exchange("$c");
    // Year, month, day, hour and minute must all be numbers; otherwise the empty date tells DayRep
    // to stop before the Z report.
    for (std::size_t n = 1; n <= 5; ++n)
        if (!r.HasNumber(n)) return {rt::Date(), "__:__:__"};
    const rt::Date date =
        rt::Date::FromYmd(2000 + int(r.Number(1)), int(r.Number(2)), int(r.Number(3)));
    auto two = [](double v) { return rt::PadL(std::to_string(std::llround(v)), 2, U'0'); };
    // Seconds are not read and are always ":00": hour 9 and minute 5 give "09:05:00".
    return {date, two(r.Number(4)) + ":" + two(r.Number(5)) + ":00"};
}

Reply TFpPosNet::GetTot() { return Exchange("$t"); }
Reply TFpPosNet::GetAdv() { return Exchange("$i"); }
Reply TFpPosNet::PluInfo() { return Exchange("$d"); }

Reply TFpPosNet::PluFind(const std::string& mode, const std::string& name) {
    const int code = WordCode(mode, {{"equal", 1}, {"previous", 2}, {"next", 4}}, true);
    // An unknown mode falls back to 1, the code for "equal". The name goes out as given, unlike in
    // PluGet.
    return ArticleReply(Exchange("$o", {{name, "*"}, Byte(code ? code : 1)}));
}

Reply TFpPosNet::PluGet(const std::string& name) {
    return ArticleReply(Exchange("$r", {{DeviceText(name), "*"}}));
}

Reply TFpPosNet::ArticleReply(Reply r) const {
    if (!r.IsFields() || r.fields.size() < 4) return r;
    // Only a reply with at least four fields is changed. The price field comes in hundredths
    // (12345 becomes 123.45), and the unit code is replaced by its text.
    r.fields[1] = rt::Value::Num(r.fields[1].Double() / 100, 2);
    r.fields[3] = posnet::UnitText(std::llround(r.fields[3].Double()));
    return r;
}

std::vector<bool> TFpPosNet::QrySts() {
    // A status byte that came late for an earlier query must not answer this one.
    com::COM_FLUSH(nCom);
    LedSend(true);
    com::COM_SEND(nCom, std::string(1, posnet::kStatusQuery));
    LedSend(false);
    LedReceive(true);
    std::string got;
    const double start = Now();
    // The loop polls until a non-empty line arrives or nStatusWait seconds pass; the wait is given
    // in milliseconds.
    DeviceWait wait("stanje uredjaja", nStatusWait * 1000LL);
    while (got.empty() && Now() - start < nStatusWait) got = ReadSerialLine(nCom);
    wait.End();
    LedReceive(false);
    std::vector<bool> flags(8, false);
    if (got.empty()) {
        // On a timeout all eight flags stay false, so ProvPapir reports paper present. The error
        // box appears only outside the sale's road.
        nError = 31;
        if (!saleRoad_) ErrDisplay();
        return flags;
    }
    // The first byte becomes eight binary digits, left-padded with zeros, so flags[0] is the
    // highest bit and flags[6] the second lowest.
    const std::string bits = rt::PadL(DECTOBIN(static_cast<unsigned char>(got[0])), 8, U'0');
    for (std::size_t i = 0; i < 8; ++i) flags[i] = bits[i] == '1';
    return flags;
}

// Flag 6 true means the printer is out of paper.
bool TFpPosNet::ProvPapir() { return QrySts()[6]; }

Reply TFpPosNet::OpnDrw() { return Exchange("*w"); }

void TFpPosNet::AwaitPaper() {
    rt::EveryBox wait;  // each round's box is the cashier's wait for paper, not a repeat
    // This blocks the caller until the status shows paper again; a failed status query ends the
    // loop.
    while (ProvPapir())
        rt::MsgBox("Nema papira !\r\n\r\nZamenite papir kako bi prodaja bila moguca !", "Paznja !");
}

Reply TFpPosNet::TrsHdr() {
    AwaitPaper();
    // The drawer is opened before the header on every sale, and its reply sets unanswered_ for the
    // check below.
    const Reply drawer = OpnDrw();
    // On the sale's road a device silent at the drawer gets no opening: its state tells.
    if (saleRoad_ && unanswered_) return drawer;
    return Exchange("*t");
}

Reply TFpPosNet::TrsLine(const std::string& name, rt::Money price, double quantity, int tax,
                         const std::string& unit) {
    // The name in the device's letters first, so a digraph still counts one letter. A
    // negative quantity (a refund) goes out as it is, in one line.
    const std::string deviceName = framed::FitBytes(DeviceText(name), kNameWidth);
    // The name is cut to kNameWidth bytes only after conversion, so the limit counts device bytes.
    return Exchange("*l", {{deviceName, "*"},
                           Price(price),
                           Quant(quantity),
                           Byte(tax),
                           Byte(posnet::UnitCode(unit))});
}

Reply TFpPosNet::TrsLineVoid(const std::string& name, rt::Money price, double quantity) {
    // The name goes unconverted, and neither tax nor unit is sent.
    return Exchange("*s", {{name, "*"}, Price(price), Quant(quantity)});
}

Reply TFpPosNet::TrsLineGet(int number) {
    return Exchange("*g", {{posnet::ToByteFormat(number), "@"}});
}

Reply TFpPosNet::TrsInfo() { return Exchange("*i"); }
Reply TFpPosNet::TrsSub() { return Exchange("*u"); }

Reply TFpPosNet::TrsEnd(rt::Money cash, rt::Money cheque, rt::Money card) {
    // RacunPlati sends three zero amounts here to pay whatever is open in cash.
    return Exchange("*e", {Price(cash), Price(cheque), Price(card)});
}

Reply TFpPosNet::TrsExit() { return Exchange("*x"); }

bool TFpPosNet::DstSet(const std::string& mode) {
    const std::string flag = PairFlag(mode, "winter", "winter summer");
    // An unknown word sends nothing and returns false.
    return !flag.empty() && Exchange("#t", {{flag, "^"}}).Accepted();
}

Reply TFpPosNet::SetOpt(int first, int second) {
    return Exchange("#y", {Byte(first), Byte(second)});
}
Reply TFpPosNet::LineFeed(int first, int second) {
    return Exchange("#a", {Byte(first), Byte(second)});
}

Reply TFpPosNet::SetAdv(std::vector<std::pair<std::string, std::string>>& lines) {
    while (lines.size() < 7) lines.emplace_back("", "normal");
    Params params;
    for (std::size_t i = 0; i < 7; ++i)
        params.push_back(
            {framed::FitBytes(DeviceText(lines[i].first), lines[i].second == "normal" ? 40 : 20),
             "*"});
    for (std::size_t i = 0; i < 7; ++i)
        params.push_back({rt::Lower(rt::AllTrim(lines[i].second)) == "double" ? "1" : "0", "^"});
    return Exchange("#i", params);
}

Reply TFpPosNet::AdvBmp() { return Exchange("#b"); }
Reply TFpPosNet::InterSec() { return Exchange("#w"); }

bool TFpPosNet::DayRep() {
    TType report;
    StartDailyReport(report);

    const Reply totals = GetTot();
    bool read = true;
    // The totals count as read only if all nine tax groups are numbers.
    for (std::size_t n = 1; n <= 9; ++n) read = read && totals.HasNumber(n);
    // Without the totals the stored report would show a day without takings.
    if (!read && ALERTBOX(nullptr, "Paznja",
                          "Iznosi dana nisu procitani sa uredjaja.;"
                          "Uraditi dnevni izvestaj bez njih ?",
                          {"Ne", "Da"}) != 2)
        return false;
    rt::Money sum;
    for (std::size_t n = 1; n <= 9 && read; ++n) {
        // Groups at zero or below are left out. Each remaining value is in hundredths and is
        // stored as T0 to T8 by its position.
        if (totals.Number(n) <= 0) continue;
        const rt::Money group = rt::Money::FromPara(std::llround(totals.Number(n)));
        report.SetNoIVar("T" + std::to_string(n - 1), group.ToNumber());
        sum = sum + group;
    }
    report.SetNoIVar("Iznos", sum.ToNumber());

    // The Z report carries the device's own date and time.
    const auto [date, time] = GetClk();
    if (date.IsEmpty()) return false;
    report.SetNoIVar("Datum", date);
    report.SetNoIVar("Vreme", time);
    // The Z report gets YY, MM and DD from the date, and hour and minute cut from the "HH:MM:00"
    // text.
    const Reply z = Exchange("#z", {Two(date.Year()),
                                    Two(date.Month()),
                                    Two(date.Day()),
                                    {time.substr(0, 2), "^"},
                                    {time.substr(3, 2), "^"}});
    if (!z.Accepted()) return false;
    // The report number is the second field; without it "Broj" stays unset and the report is still
    // stored.
    const Reply number = Exchange("$j");
    if (number.HasNumber(2)) report.SetNoIVar("Broj", std::llround(number.Number(2)));
    DBIZVESTAJ(report.GetData());
    return true;
}

Reply TFpPosNet::PerRep(const std::string& type, const rt::Date& from, const rt::Date& to) {
    const std::string flag = PairFlag(type, "nonfiscal", "nonfiscal fiscal");
    // An unknown type is refused here without sending anything to the device.
    if (flag.empty()) return {Reply::Kind::Refused, {}};
    return Exchange("#o", {{flag, "^"},
                           Two(from.Year()),
                           Two(from.Month()),
                           Two(from.Day()),
                           Two(to.Year()),
                           Two(to.Month()),
                           Two(to.Day())});
}

namespace {

// An unknown kind or action gives 0, the same as "short" or "reading".
int KindCode(const std::string& kind) { return WordCode(kind, {{"short", 0}, {"full", 1}}, true); }
int ActionCode(const std::string& action) {
    return WordCode(action, {{"reading", 0}, {"clearing", 1}}, true);
}

}  // namespace

Reply TFpPosNet::PluReport(const std::string& kind, const std::string& action,
                           const std::string& selection, int number) {
    const int select = WordCode(selection, {{"all", 0}, {"sold", 1}}, true);
    return Exchange("#p",
                    {Byte(KindCode(kind)), Byte(ActionCode(action)), Byte(select), Byte(number)});
}

Reply TFpPosNet::PluRepLine(const std::string& kind, const std::string& action,
                            const std::string& name) {
    // This is the same "#p" command as PluReport, with a name in place of the selection and
    // number.
    return Exchange("#p", {Byte(KindCode(kind)), Byte(ActionCode(action)), {name, "*"}});
}

Reply TFpPosNet::PluDefrag(const std::string& mode) {
    return Exchange("#j", {Byte(WordCode(mode, {{"fast", 0}, {"full", 1}}, true))});
}

Reply TFpPosNet::DocLine(const std::string& alignment, const std::string& style,
                         const std::string& text) {
    const int align = WordCode(alignment, {{"left", 0}, {"center", 1}, {"right", 2}}, false);
    const int look = WordCode(style, {{"normal", 0}, {"double", 4}}, false);
    // Alignment and style add into one byte: center plus double gives 5. The text is cut to 18
    // characters for double and 36 otherwise; the words are not trimmed.
    return Exchange("#l", {Byte(align + look), {text.substr(0, look == 4 ? 18 : 36), "*"}});
}

Reply TFpPosNet::DocEnd() { return Exchange("#e"); }

Reply TFpPosNet::DspOut(int line, const std::string& text) {
    // Always the Cyrillic letters, whatever the device prints.
    const std::string cyrillic = FormatTxt(text, framed::kCp852, framed::kCpFprCyr, "");
    return Exchange("#q", {Byte(line), {rt::AllTrim(cyrillic), "*"}});
}

bool TFpPosNet::PluAdd(const std::string& name, const std::string& unit, int tax, rt::Money price) {
    return Exchange("#r", {{name, "*"}, Price(price), Byte(tax), Byte(posnet::UnitCode(unit))})
        .Accepted();
}

bool TFpPosNet::PluDel(const std::string& name) {
    // In the device's letters, as the device keeps its names.
    return Exchange("#d", {{DeviceText(name), "*"}}).Accepted();
}

Reply TFpPosNet::PluDelAll() {
    Reply r = Exchange("%a");
    // Only a first number equal to zero counts as success. Only then is memory fully defragmented
    // and fp_artikli emptied, so a failed deletion leaves the mirror untouched.
    if (r.HasNumber(1) && r.Number(1) == 0) {
        PluDefrag("full");
        relata::PGEXEC(nullptr, "delete from fp_artikli;");
    }
    return r;
}

}  // namespace vido
