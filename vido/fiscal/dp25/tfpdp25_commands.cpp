// Clock, display, the device's articles, the receipt commands, reports and the paper check.
#include <ctime>

#include "runtime/text.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/dp25/dp25commands.h"
#include "vido/fiscal/dp25/tfpdp25.h"
#include "vido/fiscal/framed/framedcommands.h"
#include "vido/fiscal/framed/framedprotocol.h"
#include "vido/shell/dbizvestaj.h"

namespace vido {

namespace {

// Each display line is cut or filled to this many bytes after conversion to the device's code
// page.
constexpr std::size_t kDisplayWidth = 20;
constexpr long kReadNameWidth = 30;

// Field n (1-based) of a reply read as whole hundredths; 0 when the reply is shorter.
rt::Money Hundredths(const rt::Array& fields, std::size_t n) {
    // For example, n = 4 on a four-field reply reads fields[3]; n = 0 or n = 5 gives zero money,
    // not an error.
    return n >= 1 && n <= fields.size() ? framed::FromHundredths(fields[n - 1]) : rt::Money();
}

}  // namespace

// Takes the time from the host's local clock, not from the device. tm_year counts from 1900 and
// tm_mon from 0, hence the shifts.
std::pair<rt::Date, std::string> TFpDp25::GetClk() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char time[16];
    std::strftime(time, sizeof time, "%H:%M:%S", &tm);
    return {rt::Date::FromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), time};
}

// These commands do nothing on this printer; the three that return bool always report failure.
void TFpDp25::SetAdv(const std::vector<std::string>&) {}
bool TFpDp25::DstSet(const std::string&) { return false; }
bool TFpDp25::OpnDrw() { return false; }
bool TFpDp25::LineFeed(int) { return false; }

// With both lines empty only command 33 is sent, with no data. Otherwise each non-empty line goes
// by its own command, and true is returned whatever those replies were.
bool TFpDp25::DspOut(const std::string& line1, const std::string& line2) {
    if (line1.empty() && line2.empty()) return Message("33");
    auto data = [this](const std::string& line) {
        return framed::FitBytes(FormatTxt(line, framed::kCp852, framed::kCpFprLat), kDisplayWidth);
    };
    if (!line1.empty()) Message("47", data(line1));
    if (!line2.empty()) Message("35", data(line2));
    return true;
}

// Succeeds only when the reply's first field reads as true; an empty reply counts as refusal.
bool TFpDp25::Confirmed(const std::string& data) {
    // Only this exchange's own reply may answer: after a silence the last one is still held.
    if (!Message("107", data) && !StatusAnswered()) return false;
    rt::Array answer = Extract("L");
    return !answer.empty() && answer[0].Bool();
}

bool TFpDp25::PluAdd(long long plu, const std::string& naziv, const std::string&, int tarifa,
                     rt::Money cena) {
    // A group the device has no letter for is not sent at all.
    if (tarifa < 0 || std::size_t(tarifa) >= aTar.size()) return false;
    // The name's target code page follows CpCyr, so the same article is written in Cyrillic or
    // Latin letters.
    const std::string name = FormatTxt(dp25::SizedName(naziv), framed::kCp852,
                                       CpCyr ? framed::kCpFprCyr : framed::kCpFprLat, "*");
    return Confirmed(dp25::PluAddData(aTar[std::size_t(tarifa)], plu, cena, name));
}

bool TFpDp25::PluPrc(long long plu, rt::Money cena) {
    return Confirmed("C" + std::to_string(plu) + "," + cena.Text());
}

bool TFpDp25::PluDel(long long plu) { return Confirmed("D" + std::to_string(plu)); }

// Its confirmation is ignored; ArtikleBrisi uses the same request and returns it.
void TFpDp25::PluDelAll() { Confirmed("DA"); }

// An empty array means the exchange failed, the reply was short of seven fields, or the device
// denied the number. Otherwise the entry holds the number, the name padded to 30, unit "KOM", the
// tax group mapped back through aTar, and the price field as given.
rt::Value TFpDp25::PluGet(long long plu) {
    if (!Message("107", "R" + std::to_string(plu))) return rt::Value::NewArray();
    rt::Array r = Extract("LNCNNNC");
    if (r.size() < 7 || !r[0].Bool()) return rt::Value::NewArray();
    return rt::Value::List(
        {r[1].Int(),
         rt::PadR(FormatTxt(r[6].Text(), framed::kCpFpr, framed::kCp852, "*"), kReadNameWidth),
         "KOM", framed::TaxGroup(aTar, r[2].Text()), r[3]});
}

bool TFpDp25::TrsHdr() { return Message("48", dp25::OpenReceiptData(Password())); }

bool TFpDp25::TrsLine(long long plu, double quantity) {
    const std::string data = dp25::SaleLineData(plu, quantity);
    // An empty line (quantity or number not representable) sends nothing and fails.
    return !data.empty() && Message("52", data);
}

rt::Money TFpDp25::TrsSub() {
    if (!Message("51", "1") && !StatusAnswered()) return rt::Money();
    // The subtotal is the first of the ten numeric fields; silence gives zero.
    return Hundredths(Extract("NNNNNNNNNN"), 1);
}

// Parts go in the order card, cheque, cash, and zero or negative amounts are dropped. For example,
// cash 10 and card 5 give [card 5, cash 10].
std::vector<FpPaidPart> TFpDp25::PaymentParts(rt::Money cash, rt::Money cheque, rt::Money card) {
    std::vector<FpPaidPart> parts;
    for (const FpPaidPart& part :
         {FpPaidPart{FpPaidPart::Card, card}, FpPaidPart{FpPaidPart::Cheque, cheque},
          FpPaidPart{FpPaidPart::Cash, cash}})
        if (part.amount > rt::Money()) parts.push_back(part);
    return parts;
}

// Each part is sent with D, C or P. The first refusal stops at once with all false and the close
// never sent. With no parts at all the receipt is closed straight away.
TFpGaleb::TrsPaid TFpDp25::PayInParts(rt::Money cash, rt::Money cheque, rt::Money card) {
    TrsPaid paid;
    paid.all = true;
    for (const FpPaidPart& part : PaymentParts(cash, cheque, card)) {
        const bool isCard = part.kind == FpPaidPart::Card;
        const bool isCheque = part.kind == FpPaidPart::Cheque;
        if (!Message("53", dp25::PaymentData(isCard ? 'D' : isCheque ? 'C' : 'P', part.amount))) {
            paid.all = false;
            return paid;
        }
        (isCard ? paid.card : isCheque ? paid.cheque : paid.cash) = part.amount;
    }
    paid.closed = Message("56");
    return paid;
}

bool TFpDp25::TrsEnd(rt::Money cash, rt::Money cheque, rt::Money card) {
    return PayInParts(cash, cheque, card).closed;
}

bool TFpDp25::InterSec() { return Message("69", "1"); }

long long TFpDp25::ReceiptMark(const std::string&) {
    // The closing tells a silent device once, with what happens to the sale.
    const SilenceToldByStop hush(*this);
    if (!Message("65", "4")) return Refused() ? kMarkUnread : kMarkSilent;
    const rt::Array f = Extract("LNNN");
    if (f.size() < 4) return -1;
    // The result sums fields 2–4. For example, 1.00 + 2.50 + 0.00 gives Para() of 3.50.
    return (Hundredths(f, 2) + Hundredths(f, 3) + Hundredths(f, 4)).Para();
}

bool TFpDp25::DayRep() {
    TType report;
    StartDailyReport(report);
    auto [date, time] = GetClk();
    report.SetNoIVar("Datum", date);
    report.SetNoIVar("Vreme", time);
    // The day's payment sums are read before command 69 closes the day. A missing reply stops the
    // report unless SumsMissingAccepted allows going on without them.
    if (Message("65", "4")) {
        rt::Array f = Extract("LNNN");
        report.SetNoIVar("Gotovina", Hundredths(f, 2).ToNumber());
        report.SetNoIVar("Cek", Hundredths(f, 3).ToNumber());
        report.SetNoIVar("Kartica", Hundredths(f, 4).ToNumber());
    } else if (!SumsMissingAccepted()) {
        return false;
    }
    if (!Message("69", "0")) return false;
    rt::Array z = Extract("NNNNNNNNNNN");
    if (!z.empty()) report.SetNoIVar("Broj", z[0].Int());
    report.SetNoIVar("Iznos", Hundredths(z, 2).ToNumber());
    // Fields 3 to 11 map to T0 to T8, so t = 8 reads field 11, the last of the eleven.
    for (std::size_t t = 0; t <= 8; ++t)
        report.SetNoIVar("T" + std::to_string(t), Hundredths(z, t + 3).ToNumber());
    DBIZVESTAJ(report.GetData());
    return true;
}

bool TFpDp25::ProvPapir() {
    GetStatus();
    // Only this request's own reply tells: a silent device ends the wait.
    return StatusAnswered() && Status(2, 0);
}

}  // namespace vido
