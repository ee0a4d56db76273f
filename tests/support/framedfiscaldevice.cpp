/*
 * Answers framed-protocol commands by number, turning each request's data into calls on the
 * FiscalDeviceModel and each result into comma-separated reply fields, with amounts written as
 * whole hundredths. Handle takes mu_, records the command and clears error_, then either refuses
 * the command or passes it to Dispatch, which routes to one helper per command. A helper that
 * fails calls Fail, which returns an empty reply and leaves error_ set, and StatusBytes then turns
 * error_ and the paper and display flags into the six status bytes. The display, header lines,
 * drawer count, command list and test switches live here under mu_, while receipts, articles,
 * totals, the clock and the journal live in model_.
 */
#include "tests/support/framedfiscaldevice.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "tests/support/fieldnoise.h"

namespace vt {

namespace {

// Writes an amount as its whole number of hundredths, the form every reply field uses.
std::string Para(rt::Money m) { return std::to_string(m.Para()); }

// A whole number at the start of the text, -1 without one; *rest gets what follows.
long Whole(std::string_view s, std::string_view* rest = nullptr) {
    // Reads digits only, so a sign is never part of the number: "12,5" gives 12 and leaves ",5" in
    // *rest, while "" or "-3" gives -1 and leaves all the text.
    long n = 0;
    std::size_t i = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + (s[i] - '0');
    if (rest) *rest = s.substr(i);
    // i counts the digits read, so "0" gives 0 and only text with no leading digit gives -1.
    return i ? n : -1;
}

std::string TwoDigits(int n) {
    char buf[8];
    // n % 100 keeps the last two digits, so 5 becomes "05" and 123 becomes "23"; this is how a
    // four-digit year becomes two digits.
    std::snprintf(buf, sizeof buf, "%02d", n % 100);
    return buf;
}

std::string DeviceDate(const rt::Date& d) {
    // Day, month and year, two digits each: day 3 of month 11 in a year ending in 07 gives
    // "03-11-07".
    return TwoDigits(d.Day()) + "-" + TwoDigits(d.Month()) + "-" + TwoDigits(d.Year());
}

std::string Fields(std::initializer_list<std::string> fields) {
    std::string out;
    // Commas go only between fields, none at the end: {"P", "", "1"} gives "P,,1".
    for (const auto& f : fields) out += (out.empty() ? "" : ",") + f;
    return out;
}

}  // namespace

using Pay = FiscalDeviceModel::Pay;
using Result = FiscalDeviceModel::Result;

FramedFiscalDevice::FramedFiscalDevice() {
    // Each device starts with one article at kTestPlu, named TEST, with tax byte 192 and price 100
    // hundredths, so sales can be tested without programming articles first.
    model_.SetArticle(kTestPlu,
                      {"TEST", std::string(1, char(192)), rt::Money::FromPara(100), "", 0});
}

std::string FramedFiscalDevice::Handle(int command, std::string_view data, std::string* status) {
    // The whole command runs under mu_, so the Set methods called from another thread never land
    // partway through a command.
    std::lock_guard lock(mu_);
    commands_.push_back(command);
    // Cleared first, so the status bytes show only the failure of this command.
    error_ = kNone;
    // A refused command is still recorded in commands_ but never reaches Dispatch, so it changes
    // no state. An empty refusedPrefix_ matches any data, and data shorter than the prefix never
    // matches.
    std::string reply =
        command == refusedCommand_ && data.substr(0, refusedPrefix_.size()) == refusedPrefix_
            ? Fail(kNotAllowed)
            : Dispatch(command, data);
    *status = status_.empty() ? StatusBytes() : status_;
    return reply;
}

std::string FramedFiscalDevice::StatusBytes() const {
    // Bits 6 and 7 are never read; the device keeps bit 7 set. Byte 6: fiscal module
    // formatted, fiscal mode, tax rates and serial number programmed.
    std::string s(6, char(0x80));
    // Each error_ value sets its own bit (bad command s[0] 0x02, too large s[1] 0x01, not allowed
    // s[1] 0x02); kNone sets none.
    if (error_ == kBadCommand) s[0] |= 0x02;
    if (!displayConnected_) s[0] |= 0x08;
    if (error_ == kTooLarge) s[1] |= 0x01;
    if (error_ == kNotAllowed) s[1] |= 0x02;
    if (paperOut_) s[2] |= 0x01;
    // On top of the 0x80 that every byte starts with, this makes byte 6 read 0xBA.
    s[5] |= 0x3A;
    return s;
}

// Each case returns the reply data. A failing case calls Fail, and any number not listed falls to
// default as a bad command.
std::string FramedFiscalDevice::Dispatch(int command, std::string_view data) {
    switch (command) {
        case 74: return "";  // status only
        case 62: {
            auto [date, time] = model_.Clock();
            return DeviceDate(date) + " " + time;
        }
        case 43: {
            // One digit for the line: the text may begin with digits of its own.
            int n = data.empty() ? 0 : data[0] - '0';
            if (n < 6 || n > 9) return Fail(kBadCommand);
            header_[std::size_t(n - 6)] = std::string(data.substr(1));
            return "";
        }
        case 60:
            if (data != "1" && data != "0") return Fail(kBadCommand);
            // "1" moves the clock one hour forward and "0" one hour back; any other data is
            // refused.
            model_.ShiftClock(std::chrono::hours(data == "1" ? 1 : -1));
            return "";
        case 106: ++drawerOpened_; return "";
        // Commands 47 and 35 set the first and second display lines, and 33 clears both.
        case 47: display_[0] = std::string(data); return "";
        case 35: display_[1] = std::string(data); return "";
        case 33: display_ = {"", ""}; return "";
        case 63: return "";
        case 44: {
            // Whole gives -1 for data that does not start with a digit, so no line is printed; "3"
            // prints three empty lines.
            long n = Whole(data);
            for (long i = 0; i < n; ++i) Print("");
            return "";
        }
        case 107: return Articles107(data);
        case 48: return OpenReceipt(data);
        case 52: return SaleLine(data);
        case 76:
            // The first field is P while a receipt is open and F otherwise, followed by the
            // FieldNoiseText field, then the total and the amount paid in hundredths.
            return Fields({model_.ReceiptOpen() ? "P" : "F", FieldNoiseText(), Para(model_.Total()),
                           Para(model_.Paid())});
        case 51: return FieldsThenNoise(Para(model_.Total()), 9);
        case 53: return Payment(data);
        case 56: return CloseReceipt();
        case 69: return Report69(data);
        case 110: {
            const FiscalDeviceModel::DayTotals day = model_.Day();
            // A payment kind with nothing taken today is missing from byKind, and it counts as
            // zero.
            auto kind = [&day](Pay k) {
                auto it = day.byKind.find(k);
                return it == day.byKind.end() ? rt::Money() : it->second;
            };
            std::string reply;
            // One field per letter of profile_.daySums, in order. With "P0DCT" the reply is cash,
            // 0, card, cheque plus transfer, total; any letter not handled gives 0.
            for (char f : profile_.daySums) {
                const rt::Money m = f == 'P'   ? kind(Pay::Cash)
                                    : f == 'D' ? kind(Pay::Card)
                                    : f == 'C' ? kind(Pay::Cheque) + kind(Pay::Transfer)
                                    : f == 'T' ? day.total
                                               : rt::Money();
                reply += (reply.empty() ? "" : ",") + Para(m);
            }
            return reply;
        }
        case 64:
            // The Z count, nine zero fields, then today's date in the device's form.
            return Fields({std::to_string(model_.ZCount()), "0", "0", "0", "0", "0", "0", "0", "0",
                           "0", DeviceDate(model_.Clock().first)});
        case 79: Print("PERIODICNI IZVESTAJ " + std::string(data)); return "";
        case 111:
            Print("IZVESTAJ ARTIKALA");
            // Prints every programmed article, in ascending PLU order.
            for (const auto& [plu, a] : model_.Articles())
                Print(std::to_string(plu) + " " + a.name + " " + a.price.Text());
            return "";
        case 70: return Deposit(data);
        // Command 38 starts a non-fiscal document, 42 prints its data as one line, and 39 ends it.
        // None of them checks whether such a document is open.
        case 38: Print("NEFISKALNI DOKUMENT"); return "";
        case 42: Print(std::string(data)); return "";
        case 39: Print("KRAJ NEFISKALNOG DOKUMENTA"); return "";
        default: return Fail(kBadCommand);
    }
}

std::string FramedFiscalDevice::ArticleRecord(long long plu,
                                              const FiscalDeviceModel::Article* a) const {
    // A null article gives a lone F. Otherwise the fields are P, ListedNumber's form of the PLU,
    // tax, decimal price, sold cut to a whole number, and the name last.
    if (!a) return "F";
    return Fields({"P", model_.ListedNumber(plu), a->tax, a->price.Text(),
                   std::to_string(long(a->sold)), a->name});
}

std::string FramedFiscalDevice::Articles107(std::string_view data) {
    // The first byte picks the operation, and the rest of the data is its argument.
    if (data.empty()) return Fail(kBadCommand);
    char op = data[0];
    std::string_view rest = data.substr(1);
    switch (op) {
        case 'P': {
            if (rest.empty()) return Fail(kBadCommand);
            // "P" data is a tax byte, the PLU, a comma, the price, a comma and the name:
            // "A12,1.50,Milk" programs PLU 12 with tax A at 1.50, named Milk.
            std::string tax(rest.substr(0, 1));
            long plu = Whole(rest.substr(1), &rest);
            // Searching from index 1 skips the comma after the PLU and finds the one before the
            // name, so the name may itself contain commas.
            auto comma = rest.find(',', 1);
            if (plu <= 0 || rest.empty() || rest[0] != ',' || comma == std::string_view::npos)
                return Fail(kBadCommand);
            auto price = rt::Money::Parse(rest.substr(1, comma - 1));
            if (!price) return Fail(kBadCommand);
            model_.SetArticle(plu, {std::string(rest.substr(comma + 1)), tax, *price, "", 0});
            return "P";
        }
        case 'C': {
            long plu = Whole(rest, &rest);
            auto article = model_.FindArticle(plu);
            // "C" answers F rather than setting an error, so an unknown PLU or a bad price leaves
            // the status bytes clean.
            if (!article || rest.empty() || rest[0] != ',') return "F";
            auto price = rt::Money::Parse(rest.substr(1));
            if (!price) return "F";
            article->price = *price;
            model_.SetArticle(plu, *article);
            return "P";
        }
        case 'D': return model_.RemoveArticle(Whole(rest)) ? "P" : "F";
        case 'R': {
            const long plu = Whole(rest);
            auto article = model_.FindArticle(plu);
            // "R" for an unknown PLU yields F through ArticleRecord's null case.
            return ArticleRecord(plu, article ? &*article : nullptr);
        }
        case 'I':
            if (shortInfo_) return "P";
            // The full answer is P, 10000, and the number of programmed articles; with shortInfo_
            // it is P alone.
            return Fields({"P", "10000", std::to_string(model_.Articles().size())});
        case 'F':
        case 'N': {
            const auto articles = model_.Articles();
            // "F" starts at the lowest PLU, and "N" goes on from nextArticle_. With articles 5 and
            // 9, F gives 5, N gives 9, and the next N gives F and resets nextArticle_ to 0, so a
            // further N starts again from 5.
            auto it = op == 'F' ? articles.begin() : articles.lower_bound(nextArticle_);
            // In endless mode, once the table has been read past its end, "N" invents articles
            // from nextArticle_ upward: after 9 it answers 10, then 11, and so on. nextArticle_ >
            // 0 means a real article was read before.
            if (it == articles.end() && endless_ && op == 'N' && nextArticle_ > 0) {
                const long long plu = nextArticle_++;
                return Fields({"P", std::to_string(plu), "\xC0", "1.00", "0", "Duh"});
            }
            nextArticle_ = it == articles.end() ? 0 : it->first + 1;
            return it == articles.end() ? ArticleRecord(0, nullptr)
                                        : ArticleRecord(it->first, &it->second);
        }
        default: return Fail(kBadCommand);
    }
}

std::string FramedFiscalDevice::OpenReceipt(std::string_view data) {
    // A second open while a receipt is open is refused.
    if (model_.ReceiptOpen()) return Fail(kNotAllowed);
    // A profile with openData accepts only that exact text, such as "4;7522,5". The password check
    // below still applies.
    if (!profile_.openData.empty() && data != profile_.openData) return Fail(kBadCommand);
    auto semi = data.find(';'), comma = data.find(',');
    // The text between the first ';' and the first ',' must be kPassword, and the ';' must come
    // first.
    if (semi == std::string_view::npos || comma == std::string_view::npos || comma < semi ||
        data.substr(semi + 1, comma - semi - 1) != kPassword)
        return Fail(kBadCommand);
    model_.Open(header_);
    return "";
}

std::string FramedFiscalDevice::SaleLine(std::string_view data) {
    if (!model_.ReceiptOpen()) return Fail(kNotAllowed);
    // Data is S, an optional '-', the PLU and an optional '*quantity': "S-12*2.5" sells PLU 12
    // with quantity -2.5.
    if (data.empty() || data[0] != 'S') return Fail(kBadCommand);
    data.remove_prefix(1);
    bool negative = !data.empty() && data[0] == '-';
    if (negative) data.remove_prefix(1);
    // With no digits, Whole gives -1, which goes to Sell unchanged.
    long plu = Whole(data, &data);
    double quantity = 1;
    if (!data.empty()) {
        if (data[0] != '*') return Fail(kBadCommand);
        // atof reads as far as it can, so "*2x" gives 2, while "*x" gives 0 and is refused.
        quantity = std::atof(std::string(data.substr(1)).c_str());
        if (quantity <= 0) return Fail(kBadCommand);
    }
    if (negative) quantity = -quantity;
    // Any result from Sell other than Ok is reported as a bad command.
    return model_.Sell(plu, quantity) == Result::Ok ? "" : Fail(kBadCommand);
}

std::string FramedFiscalDevice::Payment(std::string_view data) {
    if (!model_.ReceiptOpen()) return Fail(kNotAllowed);
    // A positive amount carries "+" only where the family writes it.
    const bool sign = data.size() > 1 && (data[1] == '+' || data[1] == '-');
    // With signedPayments a sign is required, as in "P+10.00". Without it, "+" is refused but "-"
    // is still accepted: "P10.00" and "P-10.00".
    if (data.size() < 2 || (profile_.signedPayments ? !sign : data[1] == '+'))
        return Fail(kBadCommand);
    auto amount = rt::Money::Parse(data.substr(sign ? 2 : 1));
    if (!amount) return Fail(kBadCommand);
    if (data[1] == '-') *amount = -*amount;
    if (data[0] != 'D' && data[0] != 'C' && data[0] != 'P') return Fail(kBadCommand);
    // D is card, C is cheque, and P is cash; this command never records a Transfer, although the
    // day sums add transfers to cheque.
    const Pay kind = data[0] == 'D' ? Pay::Card : data[0] == 'C' ? Pay::Cheque : Pay::Cash;
    // Card and cheque may not pay more than is due; cash gives change.
    if (model_.AddPayment(kind, *amount, std::string(1, data[0])) != Result::Ok)
        return Fail(kTooLarge);
    return "";
}

std::string FramedFiscalDevice::CloseReceipt() {
    return model_.Close() == Result::Ok ? "" : Fail(kNotAllowed);
}

std::string FramedFiscalDevice::Report69(std::string_view data) {
    // Refused while a receipt is open. profile_.interimData prints an X report with an empty
    // reply, "0A" makes the Z report, and any other data is refused.
    if (model_.ReceiptOpen()) return Fail(kNotAllowed);
    if (data == profile_.interimData) {
        model_.XReport();
        return "";
    }
    if (data != "0A") return Fail(kBadCommand);
    const FiscalDeviceModel::DayTotals day = model_.Day();
    // ZCount()+1 and Day() are read before ZReport runs, so the reply numbers the report being
    // made and carries the totals it closes.
    std::string reply = Fields({std::to_string(model_.ZCount() + 1), Para(day.total)});
    // Nine tax fields in this fixed byte order, zero for a letter with no turnover.
    for (unsigned char letter : {192, 195, 196, 128, 197, 198, 200, 163, 202}) {
        auto it = day.byTax.find(std::string(1, char(letter)));
        reply += "," + Para(it == day.byTax.end() ? rt::Money() : it->second);
    }
    model_.ZReport();
    return reply;
}

std::string FramedFiscalDevice::Deposit(std::string_view data) {
    // '+' puts cash in and '-' takes it out; the reply is P, the drawer cash, and the cash-in and
    // cash-out totals of all time, in hundredths.
    if (data.size() < 2 || (data[0] != '+' && data[0] != '-')) return Fail(kBadCommand);
    auto amount = rt::Money::Parse(data.substr(1));
    if (!amount) return Fail(kBadCommand);
    bool in = data[0] == '+';
    // A "+0" still reaches the model as a deposit; only "-0" takes the print-only branch.
    if (in || !amount->IsZero()) {
        model_.Deposit(in ? *amount : -*amount);
    } else {
        Print("ISPLATA " + amount->Text());  // the model reads a zero as cash in
    }
    const auto [cashIn, cashOut] = model_.CashInOutEver();
    return Fields({"P", Para(model_.DrawerCash()), Para(cashIn), Para(cashOut)});
}

void FramedFiscalDevice::SetPaperOut(bool on) {
    std::lock_guard lock(mu_);
    paperOut_ = on;
}

void FramedFiscalDevice::SetRefused(int command, std::string prefix) {
    std::lock_guard lock(mu_);
    refusedCommand_ = command;
    refusedPrefix_ = std::move(prefix);
}

void FramedFiscalDevice::SetEndlessArticles(bool on) {
    std::lock_guard lock(mu_);
    endless_ = on;
}

void FramedFiscalDevice::SetShortArticleInfo(bool on) {
    std::lock_guard lock(mu_);
    shortInfo_ = on;
}

void FramedFiscalDevice::SetGen200(bool on) {
    std::lock_guard lock(mu_);
    // Changes only daySums and keeps the other profile fields. Off restores the Galeb order, not
    // whatever daySums was before.
    profile_.daySums = on ? "P0CDT" : GalebProfile().daySums;
}

void FramedFiscalDevice::SetProfile(Profile profile) {
    std::lock_guard lock(mu_);
    // Replaces the whole profile, including any daySums that SetGen200 set.
    profile_ = std::move(profile);
}

void FramedFiscalDevice::SetStatus(std::string bytes) {
    std::lock_guard lock(mu_);
    status_ = std::move(bytes);
}

void FramedFiscalDevice::SetDisplayConnected(bool on) {
    std::lock_guard lock(mu_);
    displayConnected_ = on;
}

void FramedFiscalDevice::SetClock(const rt::Date& date, const std::string& hhmmss) {
    // Like the other calls below that only reach model_, this does not take mu_.
    model_.SetClock(date, hhmmss);
}

std::pair<rt::Date, std::string> FramedFiscalDevice::Clock() const { return model_.Clock(); }

void FramedFiscalDevice::AddArticle(int plu, std::string tax, rt::Money price, std::string name) {
    model_.SetArticle(plu, {std::move(name), std::move(tax), price, "", 0});
}

std::map<int, FramedFiscalDevice::Article> FramedFiscalDevice::Articles() const {
    std::map<int, Article> out;
    // The PLU is narrowed to int in the copy handed to tests.
    for (const auto& [plu, a] : model_.Articles()) out[int(plu)] = {a.tax, a.price, a.name, a.sold};
    return out;
}

bool FramedFiscalDevice::ReceiptOpen() const { return model_.ReceiptOpen(); }

std::vector<FramedFiscalDevice::Line> FramedFiscalDevice::ReceiptLines() const {
    std::vector<Line> out;
    for (const auto& l : model_.Lines()) out.push_back({int(l.plu), l.quantity, l.amount});
    return out;
}

rt::Money FramedFiscalDevice::ReceiptTotal() const { return model_.Total(); }

rt::Money FramedFiscalDevice::ReceiptPaid() const { return model_.Paid(); }

FramedFiscalDevice::DayTotals FramedFiscalDevice::Day() const {
    const FiscalDeviceModel::DayTotals day = model_.Day();
    auto kind = [&day](Pay k) {
        auto it = day.byKind.find(k);
        return it == day.byKind.end() ? rt::Money() : it->second;
    };
    // The cheque figure includes transfers, the same sum that the C field of command 110 reports.
    return {day.receipts,    day.total, kind(Pay::Cash), kind(Pay::Cheque) + kind(Pay::Transfer),
            kind(Pay::Card), day.byTax};
}

int FramedFiscalDevice::ZCount() const { return model_.ZCount(); }

std::vector<std::string> FramedFiscalDevice::Journal() const { return model_.Journal(); }

std::vector<std::string> FramedFiscalDevice::Display() const {
    // Copied under mu_, so the caller gets a snapshot that later commands do not change.
    std::lock_guard lock(mu_);
    return display_;
}

std::vector<std::string> FramedFiscalDevice::Header() const {
    std::lock_guard lock(mu_);
    return header_;
}

int FramedFiscalDevice::DrawerOpened() const {
    std::lock_guard lock(mu_);
    return drawerOpened_;
}

rt::Money FramedFiscalDevice::DrawerCash() const { return model_.DrawerCash(); }

std::vector<int> FramedFiscalDevice::Commands() const {
    std::lock_guard lock(mu_);
    return commands_;
}

}  // namespace vt
