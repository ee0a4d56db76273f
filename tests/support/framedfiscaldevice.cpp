#include "tests/support/framedfiscaldevice.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace vt {

namespace {

std::string Para(rt::Money m) { return std::to_string(m.Para()); }

// A whole number at the start of the text, -1 without one; *rest gets what follows.
long Whole(std::string_view s, std::string_view* rest = nullptr) {
    long n = 0;
    std::size_t i = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + (s[i] - '0');
    if (rest) *rest = s.substr(i);
    return i ? n : -1;
}

std::string TwoDigits(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n % 100);
    return buf;
}

std::string DeviceDate(const rt::Date& d) {
    return TwoDigits(d.Day()) + "-" + TwoDigits(d.Month()) + "-" + TwoDigits(d.Year());
}

std::string Fields(std::initializer_list<std::string> fields) {
    std::string out;
    for (const auto& f : fields) out += (out.empty() ? "" : ",") + f;
    return out;
}

}  // namespace

FramedFiscalDevice::FramedFiscalDevice() {
    articles_[kTestPlu] = {std::string(1, char(192)), rt::Money::FromPara(100), "TEST", 0};
}

std::string FramedFiscalDevice::Handle(int command, std::string_view data, std::string* status) {
    std::lock_guard lock(mu_);
    commands_.push_back(command);
    error_ = kNone;
    std::string reply =
        command == refusedCommand_ && data.substr(0, refusedPrefix_.size()) == refusedPrefix_
            ? Fail(kNotAllowed)
            : Dispatch(command, data);
    *status = StatusBytes();
    return reply;
}

std::string FramedFiscalDevice::StatusBytes() const {
    // Bits 6 and 7 are never read; the device keeps bit 7 set. Byte 6: fiscal module
    // formatted, fiscal mode, tax rates and serial number programmed.
    std::string s(6, char(0x80));
    if (error_ == kBadCommand) s[0] |= 0x02;
    if (!displayConnected_) s[0] |= 0x08;
    if (error_ == kTooLarge) s[1] |= 0x01;
    if (error_ == kNotAllowed) s[1] |= 0x02;
    if (paperOut_) s[2] |= 0x01;
    s[5] |= 0x3A;
    return s;
}

std::string FramedFiscalDevice::Dispatch(int command, std::string_view data) {
    switch (command) {
        case 74: return "";  // status only
        case 62: {
            auto [date, time] = DeviceClock();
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
            clockOffset_ += std::chrono::hours(data == "1" ? 1 : -1);
            return "";
        case 106: ++drawerOpened_; return "";
        case 47: display_[0] = std::string(data); return "";
        case 35: display_[1] = std::string(data); return "";
        case 33: display_ = {"", ""}; return "";
        case 63: return "";
        case 44: {
            long n = Whole(data);
            for (long i = 0; i < n; ++i) Print("");
            return "";
        }
        case 107: return Articles107(data);
        case 48: return OpenReceipt(data);
        case 52: return SaleLine(data);
        case 76:
            return Fields({receiptOpen_ ? "P" : "F", std::to_string(lines_.size()), Para(Total()),
                           Para(Paid())});
        case 51: return Fields({Para(Total()), "0", "0", "0", "0", "0", "0", "0", "0", "0"});
        case 53: return Payment(data);
        case 56: return CloseReceipt();
        case 69: return Report69(data);
        case 110:
            return Fields({Para(day_.cash), "0", Para(gen200_ ? day_.cheque : day_.card),
                           Para(gen200_ ? day_.card : day_.cheque), Para(day_.total)});
        case 64:
            return Fields({std::to_string(zCount_), "0", "0", "0", "0", "0", "0", "0", "0", "0",
                           DeviceDate(DeviceClock().first)});
        case 79: Print("PERIODICNI IZVESTAJ " + std::string(data)); return "";
        case 111:
            Print("IZVESTAJ ARTIKALA");
            for (const auto& [plu, a] : articles_)
                Print(std::to_string(plu) + " " + a.name + " " + a.price.Text());
            return "";
        case 70: return Deposit(data);
        case 38: Print("NEFISKALNI DOKUMENT"); return "";
        case 42: Print(std::string(data)); return "";
        case 39: Print("KRAJ NEFISKALNOG DOKUMENTA"); return "";
        default: return Fail(kBadCommand);
    }
}

std::string FramedFiscalDevice::ArticleRecord(std::map<int, Article>::const_iterator it) const {
    if (it == articles_.end()) return "F";
    const Article& a = it->second;
    return Fields({"P", std::to_string(it->first), a.tax, a.price.Text(),
                   std::to_string(long(a.sold)), a.name});
}

std::string FramedFiscalDevice::Articles107(std::string_view data) {
    if (data.empty()) return Fail(kBadCommand);
    char op = data[0];
    std::string_view rest = data.substr(1);
    switch (op) {
        case 'P': {
            if (rest.empty()) return Fail(kBadCommand);
            std::string tax(rest.substr(0, 1));
            long plu = Whole(rest.substr(1), &rest);
            auto comma = rest.find(',', 1);
            if (plu <= 0 || rest.empty() || rest[0] != ',' || comma == std::string_view::npos)
                return Fail(kBadCommand);
            auto price = rt::Money::Parse(rest.substr(1, comma - 1));
            if (!price) return Fail(kBadCommand);
            articles_[int(plu)] = {tax, *price, std::string(rest.substr(comma + 1)), 0};
            return "P";
        }
        case 'C': {
            long plu = Whole(rest, &rest);
            auto it = articles_.find(int(plu));
            if (it == articles_.end() || rest.empty() || rest[0] != ',') return "F";
            auto price = rt::Money::Parse(rest.substr(1));
            if (!price) return "F";
            it->second.price = *price;
            return "P";
        }
        case 'D': return articles_.erase(int(Whole(rest))) ? "P" : "F";
        case 'R': return ArticleRecord(articles_.find(int(Whole(rest))));
        case 'I': return Fields({"P", "10000", std::to_string(articles_.size())});
        case 'F':
        case 'N': {
            auto it = op == 'F' ? articles_.begin() : articles_.lower_bound(nextArticle_);
            if (it == articles_.end() && endless_ && op == 'N' && nextArticle_ > 0) {
                const int plu = nextArticle_++;
                return Fields({"P", std::to_string(plu), "\xC0", "1.00", "0", "Duh"});
            }
            nextArticle_ = it == articles_.end() ? 0 : it->first + 1;
            return ArticleRecord(it);
        }
        default: return Fail(kBadCommand);
    }
}

std::string FramedFiscalDevice::OpenReceipt(std::string_view data) {
    if (receiptOpen_) return Fail(kNotAllowed);
    auto semi = data.find(';'), comma = data.find(',');
    if (semi == std::string_view::npos || comma == std::string_view::npos || comma < semi ||
        data.substr(semi + 1, comma - semi - 1) != kPassword)
        return Fail(kBadCommand);
    receiptOpen_ = true;
    lines_.clear();
    card_ = cheque_ = cash_ = rt::Money();
    Print("FISKALNI ISECAK");
    for (const auto& h : header_)
        if (!h.empty()) Print(h);
    return "";
}

std::string FramedFiscalDevice::SaleLine(std::string_view data) {
    if (!receiptOpen_) return Fail(kNotAllowed);
    if (data.empty() || data[0] != 'S') return Fail(kBadCommand);
    data.remove_prefix(1);
    bool negative = !data.empty() && data[0] == '-';
    if (negative) data.remove_prefix(1);
    long plu = Whole(data, &data);
    double quantity = 1;
    if (!data.empty()) {
        if (data[0] != '*') return Fail(kBadCommand);
        quantity = std::atof(std::string(data.substr(1)).c_str());
        if (quantity <= 0) return Fail(kBadCommand);
    }
    auto it = articles_.find(int(plu));
    if (it == articles_.end()) return Fail(kBadCommand);
    if (negative) quantity = -quantity;
    rt::Money amount = rt::Money::Times(quantity, it->second.price);
    lines_.push_back({int(plu), quantity, amount});
    it->second.sold += quantity;
    char qty[32];
    std::snprintf(qty, sizeof qty, "%.3f", quantity);
    Print(it->second.name + " " + qty + " x " + it->second.price.Text() + " = " + amount.Text() +
          " " + it->second.tax);
    return "";
}

std::string FramedFiscalDevice::Payment(std::string_view data) {
    if (!receiptOpen_) return Fail(kNotAllowed);
    if (data.size() < 3 || (data[1] != '+' && data[1] != '-')) return Fail(kBadCommand);
    auto amount = rt::Money::Parse(data.substr(2));
    if (!amount) return Fail(kBadCommand);
    if (data[1] == '-') *amount = -*amount;
    rt::Money* kind = data[0] == 'D'   ? &card_
                      : data[0] == 'C' ? &cheque_
                      : data[0] == 'P' ? &cash_
                                       : nullptr;
    if (!kind) return Fail(kBadCommand);
    // Card and cheque may not pay more than is due; cash gives change.
    if (kind != &cash_ && card_ + cheque_ + *amount > Total()) return Fail(kTooLarge);
    *kind += *amount;
    Print(std::string(1, data[0]) + " " + amount->Text());
    return "";
}

std::string FramedFiscalDevice::CloseReceipt() {
    if (!receiptOpen_ || Paid() < Total()) return Fail(kNotAllowed);
    rt::Money change = Paid() - Total();
    Print("UKUPNO " + Total().Text());
    if (!change.IsZero()) Print("POVRACAJ " + change.Text());
    Print("KRAJ FISKALNOG ISECKA");
    day_.receipts++;
    day_.total += Total();
    day_.card += card_;
    day_.cheque += cheque_;
    day_.cash += cash_ - change;
    drawerCash_ += cash_ - change;
    for (const auto& l : lines_) {
        auto it = articles_.find(l.plu);
        day_.byTax[it == articles_.end() ? std::string() : it->second.tax] += l.amount;
    }
    receiptOpen_ = false;
    lines_.clear();
    card_ = cheque_ = cash_ = rt::Money();
    return "";
}

std::string FramedFiscalDevice::Report69(std::string_view data) {
    if (receiptOpen_) return Fail(kNotAllowed);
    if (data == "2N") {
        Print("PRESEK STANJA " + day_.total.Text());
        return "";
    }
    if (data != "0A") return Fail(kBadCommand);
    std::string reply = Fields({std::to_string(zCount_ + 1), Para(day_.total)});
    for (unsigned char letter : {192, 195, 196, 128, 197, 198, 200, 163, 202}) {
        auto it = day_.byTax.find(std::string(1, char(letter)));
        reply += "," + Para(it == day_.byTax.end() ? rt::Money() : it->second);
    }
    Print("DNEVNI IZVESTAJ " + std::to_string(zCount_ + 1) + " " + day_.total.Text());
    ++zCount_;
    day_ = DayTotals();
    return reply;
}

std::string FramedFiscalDevice::Deposit(std::string_view data) {
    if (data.size() < 2 || (data[0] != '+' && data[0] != '-')) return Fail(kBadCommand);
    auto amount = rt::Money::Parse(data.substr(1));
    if (!amount) return Fail(kBadCommand);
    bool in = data[0] == '+';
    (in ? cashIn_ : cashOut_) += *amount;
    drawerCash_ += in ? *amount : -*amount;
    Print(std::string(data[0] == '+' ? "UPLATA " : "ISPLATA ") + amount->Text());
    return Fields({"P", Para(drawerCash_), Para(cashIn_), Para(cashOut_)});
}

rt::Money FramedFiscalDevice::Total() const {
    rt::Money sum;
    for (const auto& l : lines_) sum += l.amount;
    return sum;
}

rt::Money FramedFiscalDevice::Paid() const { return card_ + cheque_ + cash_; }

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

void FramedFiscalDevice::SetGen200(bool on) {
    std::lock_guard lock(mu_);
    gen200_ = on;
}

void FramedFiscalDevice::SetDisplayConnected(bool on) {
    std::lock_guard lock(mu_);
    displayConnected_ = on;
}

void FramedFiscalDevice::SetClock(const rt::Date& date, const std::string& hhmmss) {
    std::tm tm{};
    tm.tm_year = date.Year() - 1900;
    tm.tm_mon = date.Month() - 1;
    tm.tm_mday = date.Day();
    tm.tm_isdst = -1;
    int seconds = rt::TimeToSeconds(hhmmss);
    std::time_t wanted = std::mktime(&tm) + (seconds < 0 ? 0 : seconds);
    std::lock_guard lock(mu_);
    clockOffset_ = std::chrono::seconds(wanted - std::time(nullptr));
}

std::pair<rt::Date, std::string> FramedFiscalDevice::Clock() const {
    std::lock_guard lock(mu_);
    return DeviceClock();
}

std::pair<rt::Date, std::string> FramedFiscalDevice::DeviceClock() const {
    std::time_t now = std::time(nullptr) + clockOffset_.count();
    std::tm tm{};
    localtime_r(&now, &tm);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return {rt::Date::FromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), time};
}

void FramedFiscalDevice::AddArticle(int plu, std::string tax, rt::Money price, std::string name) {
    std::lock_guard lock(mu_);
    articles_[plu] = {std::move(tax), price, std::move(name), 0};
}

std::map<int, FramedFiscalDevice::Article> FramedFiscalDevice::Articles() const {
    std::lock_guard lock(mu_);
    return articles_;
}

bool FramedFiscalDevice::ReceiptOpen() const {
    std::lock_guard lock(mu_);
    return receiptOpen_;
}

std::vector<FramedFiscalDevice::Line> FramedFiscalDevice::ReceiptLines() const {
    std::lock_guard lock(mu_);
    return lines_;
}

rt::Money FramedFiscalDevice::ReceiptTotal() const {
    std::lock_guard lock(mu_);
    return Total();
}

rt::Money FramedFiscalDevice::ReceiptPaid() const {
    std::lock_guard lock(mu_);
    return Paid();
}

FramedFiscalDevice::DayTotals FramedFiscalDevice::Day() const {
    std::lock_guard lock(mu_);
    return day_;
}

int FramedFiscalDevice::ZCount() const {
    std::lock_guard lock(mu_);
    return zCount_;
}

std::vector<std::string> FramedFiscalDevice::Journal() const {
    std::lock_guard lock(mu_);
    return journal_;
}

std::vector<std::string> FramedFiscalDevice::Display() const {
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

rt::Money FramedFiscalDevice::DrawerCash() const {
    std::lock_guard lock(mu_);
    return drawerCash_;
}

std::vector<int> FramedFiscalDevice::Commands() const {
    std::lock_guard lock(mu_);
    return commands_;
}

}  // namespace vt
