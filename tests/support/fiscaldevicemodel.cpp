/*
 * An in-memory fiscal device: an article table, at most one open receipt with its lines and
 * payments, a cash drawer, day totals that the Z report resets, and a journal of printed lines in
 * which receipts sit between start and end markers. Most changes to articles, receipts, cash and
 * the journal are made under mu_ and then announced, unlocked, through the change callback, and
 * sales, payments and closes also report to kill_. State writes the fiscal state as tab-split
 * lines and Restore reads them back, leaving articles, journal and closed receipts as they are.
 */
#include "tests/support/fiscaldevicemodel.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>

namespace vt {

namespace {

// Three decimals for journal lines: 1.5 gives "1.500".
std::string Quantity(double q) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", q);
    return text;
}

// The journal's label for each payment kind when AddPayment is given none; "" only for a value
// outside the four cases.
const char* KindName(FiscalDeviceModel::Pay kind) {
    switch (kind) {
        case FiscalDeviceModel::Pay::Cash: return "GOTOVINA";
        case FiscalDeviceModel::Pay::Cheque: return "CEK";
        case FiscalDeviceModel::Pay::Card: return "KARTICA";
        case FiscalDeviceModel::Pay::Transfer: return "VIRMAN";
    }
    return "";
}

// State lines: a record's name, then its fields, split by tabs; a text field that may hold
// anything but a line end (a name, a tax byte) comes last.
constexpr char kTab = '\t';

std::string Join(std::initializer_list<std::string> fields) {
    std::string out;
    // A tab goes before every field but the first: {"drawer","10","0","0"} gives drawer, tab, 10,
    // tab, 0, tab, 0.
    for (const std::string& f : fields) out += (out.empty() ? "" : std::string(1, kTab)) + f;
    return out;
}

// Money is stored in state lines as its whole Para() count, so Restore rebuilds it exactly with
// FromPara.
std::string ParaText(rt::Money m) { return std::to_string(m.Para()); }

// The fields of a state line, the last taking the rest; fewer than count: none.
std::vector<std::string> Split(const std::string& line, std::size_t count) {
    std::vector<std::string> out;
    std::size_t from = 0;
    // Count 3 on "tax\t1200\tA\tx" gives "tax", "1200" and "A\tx": the last field keeps any
    // further tabs.
    while (out.size() + 1 < count) {
        const std::size_t tab = line.find(kTab, from);
        if (tab == std::string::npos) return {};
        out.push_back(line.substr(from, tab - from));
        from = tab + 1;
    }
    out.push_back(line.substr(from));
    return out;
}

std::optional<long long> WholeOf(const std::string& text) {
    // The whole text must be a number: "" and "12x" give nullopt.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0') return std::nullopt;
    return v;
}

std::optional<rt::Money> ParaOf(const std::string& text) {
    const auto v = WholeOf(text);
    if (!v) return std::nullopt;
    return rt::Money::FromPara(*v);
}

std::optional<double> QuantityOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0') return std::nullopt;
    return v;
}

std::string QuantityText(double q) {
    char text[40];
    // Seventeen significant digits let QuantityOf read back the same double that State wrote.
    std::snprintf(text, sizeof text, "%.17g", q);
    return text;
}

std::optional<FiscalDeviceModel::Pay> KindOf(const std::string& text) {
    const auto v = WholeOf(text);
    // Accepts only the numbers State writes with int(kind), from 0 up to the value of
    // Pay::Transfer.
    if (!v || *v < 0 || *v > int(FiscalDeviceModel::Pay::Transfer)) return std::nullopt;
    return FiscalDeviceModel::Pay(*v);
}

}  // namespace

void FiscalDeviceModel::SetClock(const rt::Date& date, const std::string& hhmmss) {
    // Local midnight of the date plus the time's seconds; tm_isdst -1 lets mktime decide daylight
    // saving, and a negative seconds value counts as midnight.
    std::tm tm{};
    tm.tm_year = date.Year() - 1900;
    tm.tm_mon = date.Month() - 1;
    tm.tm_mday = date.Day();
    tm.tm_isdst = -1;
    int seconds = rt::TimeToSeconds(hhmmss);
    std::time_t wanted = std::mktime(&tm) + (seconds < 0 ? 0 : seconds);
    std::lock_guard lock(mu_);
    // Only the offset from system time is kept, so the device clock goes on running from the time
    // that was set.
    clockOffset_ = std::chrono::seconds(wanted - std::time(nullptr));
}

std::pair<rt::Date, std::string> FiscalDeviceModel::Clock() const {
    std::time_t now;
    {
        std::lock_guard lock(mu_);
        now = std::time(nullptr) + clockOffset_.count();
    }
    std::tm tm{};
    localtime_r(&now, &tm);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return {rt::Date::FromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), time};
}

void FiscalDeviceModel::ShiftClock(std::chrono::seconds by) {
    std::lock_guard lock(mu_);
    clockOffset_ += by;
}

void FiscalDeviceModel::Changed() {
    // The callback is copied under the lock and run without it, so it may itself call into the
    // model.
    std::function<void()> f;
    {
        std::lock_guard lock(mu_);
        f = onChange_;
    }
    if (f) f();
}

void FiscalDeviceModel::OnChange(std::function<void()> f) {
    std::lock_guard lock(mu_);
    onChange_ = std::move(f);
}

void FiscalDeviceModel::SetArticle(long long plu, Article article) {
    {
        std::lock_guard lock(mu_);
        // Replaces any article already at this plu.
        articles_[plu] = std::move(article);
    }
    Changed();
}

bool FiscalDeviceModel::RemoveArticle(long long plu) {
    bool removed = false;
    {
        std::lock_guard lock(mu_);
        removed = articles_.erase(plu) > 0;
    }
    // Nothing is announced when no article had that plu.
    if (removed) Changed();
    return removed;
}

void FiscalDeviceModel::RemoveAllArticles() {
    {
        std::lock_guard lock(mu_);
        articles_.clear();
    }
    Changed();
}

void FiscalDeviceModel::ListAs(long long plu, std::string written) {
    std::lock_guard lock(mu_);
    // ListedNumber answers this text for the plu instead of its decimal digits.
    listedAs_[plu] = std::move(written);
}

std::string FiscalDeviceModel::ListedNumber(long long plu) const {
    std::lock_guard lock(mu_);
    const auto it = listedAs_.find(plu);
    return it == listedAs_.end() ? std::to_string(plu) : it->second;
}

std::optional<FiscalDeviceModel::Article> FiscalDeviceModel::FindArticle(long long plu) const {
    std::lock_guard lock(mu_);
    auto it = articles_.find(plu);
    if (it == articles_.end()) return std::nullopt;
    return it->second;
}

long long FiscalDeviceModel::FindByName(const std::string& name) const {
    std::lock_guard lock(mu_);
    // The first match found wins; 0 means none matched.
    for (const auto& [plu, a] : articles_)
        if (a.name == name) return plu;
    return 0;
}

std::map<long long, FiscalDeviceModel::Article> FiscalDeviceModel::Articles() const {
    std::lock_guard lock(mu_);
    return articles_;
}

FiscalDeviceModel::Result FiscalDeviceModel::Open(const std::vector<std::string>& header) {
    {
        std::lock_guard lock(mu_);
        // A second Open while one is open is refused and leaves the receipt untouched.
        if (open_) return Result::ReceiptOpen;
        open_ = true;
        lines_.clear();
        payments_.clear();
        // Receipt(n) counts these start markers; empty header lines are not journalled.
        journal_.push_back(kReceiptStart);
        for (const auto& h : header)
            if (!h.empty()) journal_.push_back(h);
    }
    Changed();
    return Result::Ok;
}

void FiscalDeviceModel::LineTaken(int count) {
    kill_.Taken(count);
    // A linePauseMs_ of 0 skips the sleep; any other value slows each accepted line by that many
    // milliseconds.
    if (const int ms = linePauseMs_) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The program that sent it dies only once the device has kept the line: what it is told
// afterwards does not reach it, what the device holds stays.
FiscalDeviceModel::Result FiscalDeviceModel::Sell(long long plu, double quantity) {
    Result r;
    int count = 0;
    {
        std::lock_guard lock(mu_);
        auto it = articles_.find(plu);
        // An unknown plu reports NoReceipt rather than UnknownArticle when no receipt is open.
        if (it == articles_.end()) return open_ ? Result::UnknownArticle : Result::NoReceipt;
        r = SellLocked({plu, it->second.name, it->second.tax, quantity, it->second.price, {}});
        // The article's sold count grows only for a line that SellLocked accepted.
        if (r == Result::Ok) it->second.sold += quantity;
        // The line count is taken inside the lock, so LineTaken sees a count that includes this
        // line.
        count = int(lines_.size());
    }
    if (r != Result::Ok) return r;
    Changed();
    // LineTaken runs last and unlocked, after the change is announced, so the line is already kept
    // when it may sleep.
    LineTaken(count);
    return r;
}

FiscalDeviceModel::Result FiscalDeviceModel::SellItem(const std::string& name,
                                                      const std::string& tax, rt::Money price,
                                                      double quantity) {
    Result r;
    int count = 0;
    {
        std::lock_guard lock(mu_);
        // A free item has plu 0 and no article, so no sold count changes.
        r = SellLocked({0, name, tax, quantity, price, {}});
        count = int(lines_.size());
    }
    if (r != Result::Ok) return r;
    Changed();
    LineTaken(count);
    return r;
}

FiscalDeviceModel::Result FiscalDeviceModel::SellLocked(Line line) {
    // The caller holds mu_. A zero quantity is refused; a negative one is not refused here.
    if (!open_) return Result::NoReceipt;
    if (line.quantity == 0) return Result::BadQuantity;
    line.amount = rt::Money::Times(line.quantity, line.price);
    journal_.push_back(line.name + " " + Quantity(line.quantity) + " x " + line.price.Text() +
                       " = " + line.amount.Text() + " " + line.tax);
    lines_.push_back(std::move(line));
    return Result::Ok;
}

FiscalDeviceModel::Result FiscalDeviceModel::AddPayment(Pay kind, rt::Money amount,
                                                        const std::string& label) {
    {
        std::lock_guard lock(mu_);
        if (!open_) return Result::NoReceipt;
        rt::Money nonCash;
        for (const auto& p : payments_)
            if (p.kind != Pay::Cash) nonCash += p.amount;
        // Non-cash payments together may not exceed the total, but cash may: with total 100 and
        // card 60, a card 50 makes 110 and is refused, while cash 50 is kept and later yields
        // change.
        if (kind != Pay::Cash && nonCash + amount > TotalLocked()) return Result::TooMuch;
        payments_.push_back({kind, amount});
        journal_.push_back((label.empty() ? std::string(KindName(kind)) : label) + " " +
                           amount.Text());
    }
    Changed();
    kill_.Paid();
    return Result::Ok;
}

FiscalDeviceModel::Result FiscalDeviceModel::Close() {
    Result r;
    {
        std::lock_guard lock(mu_);
        r = CloseLocked();
    }
    // Only a successful close is announced and reported to kill_.
    if (r == Result::Ok) {
        Changed();
        kill_.Closed();
    }
    return r;
}

FiscalDeviceModel::Result FiscalDeviceModel::CloseLocked() {
    if (!open_) return Result::NoReceipt;
    // A receipt short of its total stays open with nothing changed.
    const rt::Money total = TotalLocked(), paid = PaidLocked();
    if (paid < total) return Result::NotPaid;
    const rt::Money change = paid - total;
    journal_.push_back("UKUPNO " + total.Text());
    if (!change.IsZero()) journal_.push_back("POVRACAJ " + change.Text());
    journal_.push_back(kReceiptEnd);
    day_.receipts++;
    day_.total += total;
    for (const auto& p : payments_) day_.byKind[p.kind] += p.amount;
    // Total 250, cash 300: change 50, the day's cash kind gains 300 and loses 50 unless
    // cashHanded_ is set, and the drawer gains 250 either way.
    if (!cashHanded_) day_.byKind[Pay::Cash] -= change;
    rt::Money cash;
    for (const auto& p : payments_)
        if (p.kind == Pay::Cash) cash += p.amount;
    drawer_ += cash - change;
    // Day totals by tax are keyed by the line's tax text.
    for (const auto& l : lines_) day_.byTax[l.tax] += l.amount;
    // Lines and payments are copied into the closed receipt before they are cleared.
    receipts_.push_back({lines_, payments_, change});
    open_ = false;
    lines_.clear();
    payments_.clear();
    ++closed_;
    return Result::Ok;
}

FiscalDeviceModel::Result FiscalDeviceModel::PayRestAndClose() {
    Result r;
    {
        std::lock_guard lock(mu_);
        if (!open_) return Result::NoReceipt;
        // Only a positive remainder becomes a cash payment, so an overpaid receipt closes with
        // change and no extra line.
        const rt::Money due = TotalLocked() - PaidLocked();
        if (due > rt::Money()) {
            payments_.push_back({Pay::Cash, due});
            journal_.push_back(std::string(KindName(Pay::Cash)) + " " + due.Text());
        }
        r = CloseLocked();
    }
    Changed();
    if (r == Result::Ok) kill_.Closed();
    return r;
}

FiscalDeviceModel::Result FiscalDeviceModel::Cancel() {
    {
        std::lock_guard lock(mu_);
        if (!open_) return Result::NoReceipt;
        // The cancelled lines leave no trace in the day totals, drawer or closed receipts; only
        // this journal line marks them.
        journal_.push_back("STORNIRAN ISECAK");
        open_ = false;
        lines_.clear();
        payments_.clear();
    }
    Changed();
    return Result::Ok;
}

bool FiscalDeviceModel::ReceiptOpen() const {
    std::lock_guard lock(mu_);
    return open_;
}

std::vector<FiscalDeviceModel::Line> FiscalDeviceModel::Lines() const {
    std::lock_guard lock(mu_);
    return lines_;
}

std::vector<FiscalDeviceModel::Payment> FiscalDeviceModel::Payments() const {
    std::lock_guard lock(mu_);
    return payments_;
}

rt::Money FiscalDeviceModel::Total() const {
    std::lock_guard lock(mu_);
    return TotalLocked();
}

rt::Money FiscalDeviceModel::Paid() const {
    std::lock_guard lock(mu_);
    return PaidLocked();
}

rt::Money FiscalDeviceModel::Due() const {
    std::lock_guard lock(mu_);
    const rt::Money due = TotalLocked() - PaidLocked();
    // An overpaid receipt reports zero due, never a negative amount.
    return due > rt::Money() ? due : rt::Money();
}

int FiscalDeviceModel::ReceiptsClosed() const {
    std::lock_guard lock(mu_);
    return closed_;
}

rt::Money FiscalDeviceModel::TotalLocked() const {
    // TotalLocked and PaidLocked expect the caller to hold mu_.
    rt::Money sum;
    for (const auto& l : lines_) sum += l.amount;
    return sum;
}

rt::Money FiscalDeviceModel::PaidLocked() const {
    rt::Money sum;
    for (const auto& p : payments_) sum += p.amount;
    return sum;
}

void FiscalDeviceModel::Deposit(rt::Money amount) {
    {
        std::lock_guard lock(mu_);
        drawer_ += amount;
        // The sign picks the side: -500 takes 500 from the drawer, adds 500 to cash out and
        // journals ISPLATA 500; zero counts as a cash in.
        const bool out = amount < rt::Money();
        const rt::Money size = out ? -amount : amount;
        (out ? day_.cashOut : day_.cashIn) += size;
        (out ? everOut_ : everIn_) += size;
        journal_.push_back(std::string(out ? "ISPLATA " : "UPLATA ") + size.Text());
    }
    Changed();
}

std::pair<rt::Money, rt::Money> FiscalDeviceModel::CashInOutEver() const {
    std::lock_guard lock(mu_);
    return {everIn_, everOut_};
}

rt::Money FiscalDeviceModel::DrawerCash() const {
    std::lock_guard lock(mu_);
    return drawer_;
}

FiscalDeviceModel::Result FiscalDeviceModel::XReport() {
    {
        std::lock_guard lock(mu_);
        if (open_) return Result::ReceiptOpen;
        // The X report journals the day total and resets nothing.
        journal_.push_back("PRESEK STANJA " + day_.total.Text());
    }
    Changed();
    return Result::Ok;
}

FiscalDeviceModel::Result FiscalDeviceModel::ZReport() {
    {
        std::lock_guard lock(mu_);
        if (open_) return Result::ReceiptOpen;
        ++zCount_;
        journal_.push_back("DNEVNI IZVESTAJ " + std::to_string(zCount_) + " " + day_.total.Text());
        // The Z report clears only the day totals; the drawer, all-time cash in and out, and the
        // counters carry on.
        day_ = DayTotals();
    }
    Changed();
    return Result::Ok;
}

FiscalDeviceModel::DayTotals FiscalDeviceModel::Day() const {
    std::lock_guard lock(mu_);
    return day_;
}

int FiscalDeviceModel::ZCount() const {
    std::lock_guard lock(mu_);
    return zCount_;
}

void FiscalDeviceModel::Print(const std::string& line) {
    {
        std::lock_guard lock(mu_);
        journal_.push_back(line);
    }
    Changed();
}

std::vector<std::string> FiscalDeviceModel::Journal() const {
    std::lock_guard lock(mu_);
    return journal_;
}

std::vector<FiscalDeviceModel::ClosedReceipt> FiscalDeviceModel::ClosedReceipts() const {
    std::lock_guard lock(mu_);
    return receipts_;
}

std::vector<std::string> FiscalDeviceModel::Receipt(int n) const {
    std::lock_guard lock(mu_);
    // n counts start markers from 0, so Receipt(0) is the first receipt ever opened.
    int seen = -1;
    std::vector<std::string> out;
    bool inside = false;
    for (const auto& line : journal_) {
        // Each start marker ends the previous selection; a receipt without an end marker runs to
        // the next start marker or to the journal's end.
        if (line == kReceiptStart) inside = ++seen == n;
        if (inside) out.push_back(line);
        if (inside && line == kReceiptEnd) return out;
    }
    return out;
}

std::vector<std::string> FiscalDeviceModel::State() const {
    std::lock_guard lock(mu_);
    std::vector<std::string> out;
    // Money fields are written as Para counts, and the free text (tax, name) goes last in its line
    // so that Split's last field can hold it.
    out.push_back(Join({"counters", std::to_string(closed_), std::to_string(zCount_)}));
    out.push_back(Join({"drawer", ParaText(drawer_), ParaText(everIn_), ParaText(everOut_)}));
    out.push_back(Join({"day", std::to_string(day_.receipts), ParaText(day_.total),
                        ParaText(day_.cashIn), ParaText(day_.cashOut)}));
    for (const auto& [kind, amount] : day_.byKind)
        out.push_back(Join({"kind", std::to_string(int(kind)), ParaText(amount)}));
    for (const auto& [tax, amount] : day_.byTax)
        out.push_back(Join({"tax", ParaText(amount), tax}));
    // Lines and payments are written only after a receipt line, so Restore can tell that a receipt
    // is open.
    if (open_) {
        out.push_back("receipt");
        for (const Line& l : lines_)
            out.push_back(Join({"line", std::to_string(l.plu), QuantityText(l.quantity),
                                ParaText(l.price), ParaText(l.amount), l.tax, l.name}));
        for (const Payment& p : payments_)
            out.push_back(Join({"payment", std::to_string(int(p.kind)), ParaText(p.amount)}));
    }
    return out;
}

void FiscalDeviceModel::Restore(const std::vector<std::string>& lines) {
    {
        std::lock_guard lock(mu_);
        open_ = false;
        lines_.clear();
        payments_.clear();
        day_ = DayTotals();
        // Everything State writes is reset first, so a missing line leaves its value at zero;
        // articles, journal, clock and closed receipts stay as they are.
        closed_ = zCount_ = 0;
        drawer_ = everIn_ = everOut_ = rt::Money();
        for (const std::string& line : lines) {
            // The name runs to the first tab; a line without a tab is all name.
            const std::string name = line.substr(0, line.find(kTab));
            // Each else-if runs its Split before comparing the name; a line with too few fields
            // gives an empty vector and is skipped, as is any line whose numbers fail to parse.
            if (name == "receipt") {
                open_ = true;
            } else if (const auto f = Split(line, 3); name == "counters" && !f.empty()) {
                const auto closed = WholeOf(f[1]), z = WholeOf(f[2]);
                if (closed && z) {
                    closed_ = int(*closed);
                    zCount_ = int(*z);
                }
            } else if (const auto d = Split(line, 4); name == "drawer" && !d.empty()) {
                const auto cash = ParaOf(d[1]), in = ParaOf(d[2]), out = ParaOf(d[3]);
                if (cash && in && out) {
                    drawer_ = *cash;
                    everIn_ = *in;
                    everOut_ = *out;
                }
            } else if (const auto y = Split(line, 5); name == "day" && !y.empty()) {
                const auto receipts = WholeOf(y[1]);
                const auto total = ParaOf(y[2]), in = ParaOf(y[3]), out = ParaOf(y[4]);
                if (receipts && total && in && out) {
                    day_.receipts = int(*receipts);
                    day_.total = *total;
                    day_.cashIn = *in;
                    day_.cashOut = *out;
                }
            } else if (name == "kind" || name == "payment") {
                const auto k = Split(line, 3);
                const auto kind = k.empty() ? std::nullopt : KindOf(k[1]);
                const auto amount = k.empty() ? std::nullopt : ParaOf(k[2]);
                if (!kind || !amount) continue;
                if (name == "kind") day_.byKind[*kind] = *amount;
                else payments_.push_back({*kind, *amount});
            } else if (const auto t = Split(line, 3); name == "tax" && !t.empty()) {
                if (const auto amount = ParaOf(t[1])) day_.byTax[t[2]] = *amount;
            } else if (const auto l = Split(line, 7); name == "line" && !l.empty()) {
                const auto plu = WholeOf(l[1]);
                const auto quantity = QuantityOf(l[2]);
                const auto price = ParaOf(l[3]), amount = ParaOf(l[4]);
                // The fields go into Line in its own order: plu, name (l[6]), tax (l[5]),
                // quantity, price, amount.
                if (plu && quantity && price && amount)
                    lines_.push_back({*plu, l[6], l[5], *quantity, *price, *amount});
            }
        }
        // Lines or payments without their receipt belong to none.
        if (!open_) {
            lines_.clear();
            payments_.clear();
        }
    }
    Changed();
}

}  // namespace vt
