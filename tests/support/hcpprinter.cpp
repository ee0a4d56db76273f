#include "tests/support/hcpprinter.h"

#include "runtime/money.h"
#include "vido/fiscal/hcp/hcpcodecs.h"
#include "vido/fiscal/hcp/hcpcommands.h"

namespace vt {

namespace hcp = vido::hcp;

namespace {

constexpr std::size_t kHeaderBytes = 473;
constexpr std::size_t kDisplayLine = 20;
constexpr std::size_t kTextLine = 34;
constexpr std::size_t kArticleFixed = 9;

long long Number(std::string_view p, std::size_t at, std::size_t width) {
    return static_cast<long long>(hcp::ByteToNum(p.substr(at, width)));
}

HcpAnswer Error(int code) { return {{}, code}; }

}  // namespace

HcpPrinter::HcpPrinter(HcpDevice& device, std::size_t capacity, std::size_t replyRoom)
    : capacity_(capacity), replyRoom_(replyRoom) {
    Serve(device, 0x02, &HcpPrinter::Clock);
    Serve(device, 0x0B, &HcpPrinter::SetPrice);
    Serve(device, 0x0C, &HcpPrinter::AddPlu);
    Serve(device, 0x0D, &HcpPrinter::DeletePlu);
    Serve(device, 0x0E, &HcpPrinter::DeleteAll);
    Serve(device, 0x13, &HcpPrinter::GetPlu);
    Serve(device, 0x16, &HcpPrinter::SetHeader);
    Serve(device, 0x1A, &HcpPrinter::Text);
    Serve(device, 0x1C, &HcpPrinter::Feed);
    Serve(device, 0x21, &HcpPrinter::ShowDisplay);
    Serve(device, 0x24, &HcpPrinter::OpenDrawer);
    Serve(device, 0x30, &HcpPrinter::Sell);
    Serve(device, 0x32, &HcpPrinter::Void);
    Serve(device, 0x33, &HcpPrinter::Pay);
    Serve(device, 0x38, &HcpPrinter::State);
    Serve(device, 0x59, &HcpPrinter::XReport);
    Serve(device, 0x5A, &HcpPrinter::PeriodReport);
    Serve(device, 0x6E, &HcpPrinter::WriteOptions);
    Serve(device, 0x6F, &HcpPrinter::ReadOptions);
}

void HcpPrinter::Serve(HcpDevice& device, int command, Handler handler) {
    device.On(command, [this, command, handler](std::string_view params) {
        std::lock_guard lock(mu_);
        params_[command].emplace_back(params);
        return (this->*handler)(params);
    });
}

void HcpPrinter::SetClock(unsigned long long ms) {
    std::lock_guard lock(mu_);
    clock_ = ms;
}

void HcpPrinter::SetOptions(unsigned long first, unsigned long second, unsigned long word) {
    std::lock_guard lock(mu_);
    options_ = hcp::NumToByte(4, double(first)) + hcp::NumToByte(4, double(second)) +
               hcp::NumToByte(4, double(word));
}

std::string HcpPrinter::Options() const {
    std::lock_guard lock(mu_);
    return options_;
}

void HcpPrinter::AddArticle(long long plu, const HcpArticle& article) {
    std::lock_guard lock(mu_);
    articles_[plu] = article;
}

std::map<long long, HcpArticle> HcpPrinter::Articles() const {
    std::lock_guard lock(mu_);
    return articles_;
}

std::string HcpPrinter::Header() const {
    std::lock_guard lock(mu_);
    return header_;
}

std::pair<std::string, std::string> HcpPrinter::Display() const {
    std::lock_guard lock(mu_);
    return display_;
}

int HcpPrinter::DrawerOpened() const {
    std::lock_guard lock(mu_);
    return drawer_;
}

int HcpPrinter::Feeds() const {
    std::lock_guard lock(mu_);
    return feeds_;
}

std::vector<std::pair<long long, long long>> HcpPrinter::Lines() const {
    std::lock_guard lock(mu_);
    return lines_;
}

std::vector<HcpPayment> HcpPrinter::Payments() const {
    std::lock_guard lock(mu_);
    return payments_;
}

bool HcpPrinter::ReceiptOpen() const {
    std::lock_guard lock(mu_);
    return open_;
}

long long HcpPrinter::Due() const {
    std::lock_guard lock(mu_);
    return open_ ? total_ - paid_ : 0;
}

int HcpPrinter::ReceiptsClosed() const {
    std::lock_guard lock(mu_);
    return closed_;
}

int HcpPrinter::XReports() const {
    std::lock_guard lock(mu_);
    return xReports_;
}

std::vector<std::pair<unsigned long long, unsigned long long>> HcpPrinter::Periods() const {
    std::lock_guard lock(mu_);
    return periods_;
}

std::vector<std::string> HcpPrinter::TextLines() const {
    std::lock_guard lock(mu_);
    return text_;
}

std::vector<std::string> HcpPrinter::Params(int command) const {
    std::lock_guard lock(mu_);
    auto it = params_.find(command);
    return it == params_.end() ? std::vector<std::string>{} : it->second;
}

HcpAnswer HcpPrinter::Clock(std::string_view) { return {hcp::NumToByte(8, double(clock_))}; }

HcpAnswer HcpPrinter::ReadOptions(std::string_view) { return {options_}; }

HcpAnswer HcpPrinter::WriteOptions(std::string_view p) {
    if (p.size() != options_.size()) return Error(kBadLength);
    options_ = p;
    return {};
}

HcpAnswer HcpPrinter::SetHeader(std::string_view p) {
    if (p.size() != kHeaderBytes) return Error(kBadLength);
    header_ = p;
    return {};
}

HcpAnswer HcpPrinter::ShowDisplay(std::string_view p) {
    if (p.size() != 2 * kDisplayLine) return Error(kBadLength);
    display_ = {std::string(p.substr(0, kDisplayLine)), std::string(p.substr(kDisplayLine))};
    return {};
}

HcpAnswer HcpPrinter::OpenDrawer(std::string_view) {
    ++drawer_;
    return {};
}

HcpAnswer HcpPrinter::Feed(std::string_view) {
    ++feeds_;
    return {};
}

HcpAnswer HcpPrinter::AddPlu(std::string_view p) {
    if (p.size() < kArticleFixed) return Error(kBadLength);
    const long long plu = Number(p, 0, 4);
    if (!articles_.count(plu) && articles_.size() >= capacity_) return Error(kTableFull);
    const std::size_t nameSize = p.size() - kArticleFixed;
    articles_[plu] = {std::string(p.substr(4, nameSize)), int(Number(p, 4 + nameSize, 1)),
                      Number(p, 5 + nameSize, 4)};
    return {};
}

HcpAnswer HcpPrinter::SetPrice(std::string_view p) {
    if (p.size() != 8) return Error(kBadLength);
    auto it = articles_.find(Number(p, 0, 4));
    if (it == articles_.end()) return Error(kUnknownArticle);
    it->second.price = Number(p, 4, 4);
    return {};
}

HcpAnswer HcpPrinter::DeletePlu(std::string_view p) {
    if (p.size() != 4) return Error(kBadLength);
    if (articles_.erase(Number(p, 0, 4)) == 0) return Error(kUnknownArticle);
    return {};
}

HcpAnswer HcpPrinter::DeleteAll(std::string_view) {
    articles_.clear();
    return {};
}

HcpAnswer HcpPrinter::GetPlu(std::string_view p) {
    if (p.size() != 4) return Error(kBadLength);
    // The asked article and those after it, as many whole records as the reply holds.
    std::string reply;
    for (auto it = articles_.lower_bound(Number(p, 0, 4)); it != articles_.end(); ++it) {
        const HcpArticle& a = it->second;
        std::string record =
            hcp::ArticleRecordBytes({static_cast<unsigned long long>(it->first), a.name, a.tax,
                                     static_cast<unsigned long long>(a.price)});
        if (!reply.empty() && reply.size() + record.size() > replyRoom_) break;
        reply += record;
    }
    if (reply.empty()) return Error(kUnknownArticle);
    return {reply};
}

HcpAnswer HcpPrinter::Line(std::string_view p, int sign) {
    if (p.size() != 8) return Error(kBadLength);
    const long long plu = Number(p, 0, 4);
    auto it = articles_.find(plu);
    if (it == articles_.end()) return Error(kUnknownArticle);
    if (sign < 0 && !open_) return Error(kNoReceipt);
    const long long qty = Number(p, 4, 4);
    const rt::Money amount =
        rt::Money::Times(double(qty) / 1000, rt::Money::FromPara(it->second.price));
    if (!open_) {
        open_ = true;
        total_ = 0;
        paid_ = 0;
    }
    total_ += sign * amount.Para();
    lines_.emplace_back(plu, sign * qty);
    return {};
}

HcpAnswer HcpPrinter::Sell(std::string_view p) { return Line(p, 1); }

HcpAnswer HcpPrinter::Void(std::string_view p) { return Line(p, -1); }

HcpAnswer HcpPrinter::Pay(std::string_view p) {
    if (p.size() != 9) return Error(kBadLength);
    if (!open_) return Error(kNoReceipt);
    const long long amount = Number(p, 0, 8);
    payments_.push_back({amount, int(Number(p, 8, 1))});
    paid_ += amount;
    if (paid_ >= total_) {
        open_ = false;
        ++closed_;
    }
    return {};
}

HcpAnswer HcpPrinter::State(std::string_view) {
    const long long due = open_ ? total_ - paid_ : 0;
    return {hcp::NumToByte(8, double(due)) + hcp::NumToByte(8, double(open_ ? paid_ : 0)) +
            hcp::NumToByte(4, double(open_ ? 0 : hcp::kNoReceipt)) + std::string(24, '\0') +
            hcp::NumToByte(4, double(closed_)) + std::string(1, '\0')};
}

HcpAnswer HcpPrinter::XReport(std::string_view) {
    ++xReports_;
    return {};
}

HcpAnswer HcpPrinter::PeriodReport(std::string_view p) {
    if (p.size() != 16) return Error(kBadLength);
    periods_.emplace_back(hcp::ByteToNum(p.substr(0, 8)), hcp::ByteToNum(p.substr(8, 8)));
    return {};
}

HcpAnswer HcpPrinter::Text(std::string_view p) {
    if (p.size() != kTextLine) return Error(kBadLength);
    text_.emplace_back(p);
    return {};
}

}  // namespace vt
