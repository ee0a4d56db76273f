#include "tests/support/fiscaldevicemodel.h"

#include <cstdio>
#include <ctime>

namespace vt {

namespace {

std::string Quantity(double q) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", q);
    return text;
}

const char* KindName(FiscalDeviceModel::Pay kind) {
    switch (kind) {
        case FiscalDeviceModel::Pay::Cash: return "GOTOVINA";
        case FiscalDeviceModel::Pay::Cheque: return "CEK";
        case FiscalDeviceModel::Pay::Card: return "KARTICA";
        case FiscalDeviceModel::Pay::Transfer: return "VIRMAN";
    }
    return "";
}

}  // namespace

void FiscalDeviceModel::SetClock(const rt::Date& date, const std::string& hhmmss) {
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

void FiscalDeviceModel::SetArticle(long long plu, Article article) {
    std::lock_guard lock(mu_);
    articles_[plu] = std::move(article);
}

bool FiscalDeviceModel::RemoveArticle(long long plu) {
    std::lock_guard lock(mu_);
    return articles_.erase(plu) > 0;
}

void FiscalDeviceModel::RemoveAllArticles() {
    std::lock_guard lock(mu_);
    articles_.clear();
}

std::optional<FiscalDeviceModel::Article> FiscalDeviceModel::FindArticle(long long plu) const {
    std::lock_guard lock(mu_);
    auto it = articles_.find(plu);
    if (it == articles_.end()) return std::nullopt;
    return it->second;
}

long long FiscalDeviceModel::FindByName(const std::string& name) const {
    std::lock_guard lock(mu_);
    for (const auto& [plu, a] : articles_)
        if (a.name == name) return plu;
    return 0;
}

std::map<long long, FiscalDeviceModel::Article> FiscalDeviceModel::Articles() const {
    std::lock_guard lock(mu_);
    return articles_;
}

FiscalDeviceModel::Result FiscalDeviceModel::Open(const std::vector<std::string>& header) {
    std::lock_guard lock(mu_);
    if (open_) return Result::ReceiptOpen;
    open_ = true;
    lines_.clear();
    payments_.clear();
    journal_.push_back(kReceiptStart);
    for (const auto& h : header)
        if (!h.empty()) journal_.push_back(h);
    return Result::Ok;
}

FiscalDeviceModel::Result FiscalDeviceModel::Sell(long long plu, double quantity) {
    std::lock_guard lock(mu_);
    auto it = articles_.find(plu);
    if (it == articles_.end()) return open_ ? Result::UnknownArticle : Result::NoReceipt;
    Result r = SellLocked({plu, it->second.name, it->second.tax, quantity, it->second.price, {}});
    if (r == Result::Ok) it->second.sold += quantity;
    return r;
}

FiscalDeviceModel::Result FiscalDeviceModel::SellItem(const std::string& name,
                                                      const std::string& tax, rt::Money price,
                                                      double quantity) {
    std::lock_guard lock(mu_);
    return SellLocked({0, name, tax, quantity, price, {}});
}

FiscalDeviceModel::Result FiscalDeviceModel::SellLocked(Line line) {
    if (!open_) return Result::NoReceipt;
    if (line.quantity == 0) return Result::BadQuantity;
    line.amount = rt::Money::Times(line.quantity, line.price);
    journal_.push_back(line.name + " " + Quantity(line.quantity) + " x " + line.price.Text() +
                       " = " + line.amount.Text() + " " + line.tax);
    lines_.push_back(std::move(line));
    kill_.Taken(int(lines_.size()));
    return Result::Ok;
}

FiscalDeviceModel::Result FiscalDeviceModel::AddPayment(Pay kind, rt::Money amount,
                                                        const std::string& label) {
    std::lock_guard lock(mu_);
    if (!open_) return Result::NoReceipt;
    rt::Money nonCash;
    for (const auto& p : payments_)
        if (p.kind != Pay::Cash) nonCash += p.amount;
    if (kind != Pay::Cash && nonCash + amount > TotalLocked()) return Result::TooMuch;
    payments_.push_back({kind, amount});
    journal_.push_back((label.empty() ? std::string(KindName(kind)) : label) + " " + amount.Text());
    kill_.Paid();
    return Result::Ok;
}

FiscalDeviceModel::Result FiscalDeviceModel::Close() {
    std::lock_guard lock(mu_);
    return CloseLocked();
}

FiscalDeviceModel::Result FiscalDeviceModel::CloseLocked() {
    if (!open_) return Result::NoReceipt;
    const rt::Money total = TotalLocked(), paid = PaidLocked();
    if (paid < total) return Result::NotPaid;
    const rt::Money change = paid - total;
    journal_.push_back("UKUPNO " + total.Text());
    if (!change.IsZero()) journal_.push_back("POVRACAJ " + change.Text());
    journal_.push_back(kReceiptEnd);
    day_.receipts++;
    day_.total += total;
    for (const auto& p : payments_) day_.byKind[p.kind] += p.amount;
    if (!cashHanded_) day_.byKind[Pay::Cash] -= change;
    rt::Money cash;
    for (const auto& p : payments_)
        if (p.kind == Pay::Cash) cash += p.amount;
    drawer_ += cash - change;
    for (const auto& l : lines_) day_.byTax[l.tax] += l.amount;
    receipts_.push_back({lines_, payments_, change});
    open_ = false;
    lines_.clear();
    payments_.clear();
    ++closed_;
    kill_.Closed();
    return Result::Ok;
}

FiscalDeviceModel::Result FiscalDeviceModel::PayRestAndClose() {
    std::lock_guard lock(mu_);
    if (!open_) return Result::NoReceipt;
    const rt::Money due = TotalLocked() - PaidLocked();
    if (due > rt::Money()) {
        payments_.push_back({Pay::Cash, due});
        journal_.push_back(std::string(KindName(Pay::Cash)) + " " + due.Text());
    }
    return CloseLocked();
}

FiscalDeviceModel::Result FiscalDeviceModel::Cancel() {
    std::lock_guard lock(mu_);
    if (!open_) return Result::NoReceipt;
    journal_.push_back("STORNIRAN ISECAK");
    open_ = false;
    lines_.clear();
    payments_.clear();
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
    return due > rt::Money() ? due : rt::Money();
}

int FiscalDeviceModel::ReceiptsClosed() const {
    std::lock_guard lock(mu_);
    return closed_;
}

rt::Money FiscalDeviceModel::TotalLocked() const {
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
    std::lock_guard lock(mu_);
    drawer_ += amount;
    const bool out = amount < rt::Money();
    const rt::Money size = out ? -amount : amount;
    (out ? day_.cashOut : day_.cashIn) += size;
    journal_.push_back(std::string(out ? "ISPLATA " : "UPLATA ") + size.Text());
}

rt::Money FiscalDeviceModel::DrawerCash() const {
    std::lock_guard lock(mu_);
    return drawer_;
}

FiscalDeviceModel::Result FiscalDeviceModel::XReport() {
    std::lock_guard lock(mu_);
    if (open_) return Result::ReceiptOpen;
    journal_.push_back("PRESEK STANJA " + day_.total.Text());
    return Result::Ok;
}

FiscalDeviceModel::Result FiscalDeviceModel::ZReport() {
    std::lock_guard lock(mu_);
    if (open_) return Result::ReceiptOpen;
    ++zCount_;
    journal_.push_back("DNEVNI IZVESTAJ " + std::to_string(zCount_) + " " + day_.total.Text());
    day_ = DayTotals();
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
    std::lock_guard lock(mu_);
    journal_.push_back(line);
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
    int seen = -1;
    std::vector<std::string> out;
    bool inside = false;
    for (const auto& line : journal_) {
        if (line == kReceiptStart) inside = ++seen == n;
        if (inside) out.push_back(line);
        if (inside && line == kReceiptEnd) return out;
    }
    return out;
}

}  // namespace vt
