/*
 * Serves the printer's commands as member handlers over FiscalDeviceModel plus the protocol's own
 * state. The constructor registers each handler with the device through Serve, whose wrapper takes
 * mu_, stores the raw parameters under the command and then calls the handler, so every handler
 * runs locked. Handlers check the parameter length first and read fixed-width fields with
 * hcp::ByteToNum at byte offsets. Refusals go back as error codes, which HcpDevice turns into the
 * error reply. The test accessors take the same lock, except those that ask the model directly.
 */
#include "tests/support/hcpprinter.h"

#include <algorithm>

#include "runtime/money.h"
#include "runtime/text.h"
#include "tests/support/fieldnoise.h"
#include "vido/fiscal/hcp/hcpcodecs.h"
#include "vido/fiscal/hcp/hcpcommands.h"

namespace vt {

namespace hcp = vido::hcp;

namespace {

// These are the exact parameter lengths of 0x16, of 0x21 (two display lines) and of 0x1A; any
// other length answers kBadLength.
constexpr std::size_t kHeaderBytes = 473;
constexpr std::size_t kDisplayLine = 20;
constexpr std::size_t kTextLine = 34;
// The bytes of 0x0C besides the name: 4 of PLU, then, after the name, 1 of tax and 4 of price.
constexpr std::size_t kArticleFixed = 9;
// DayTotals reports tax groups 0 to 8, looked up in the model by their decimal text.
constexpr int kTaxGroups = 9;
constexpr long long kHourMs = 3600000;
constexpr long long kDayMs = 24 * kHourMs;
// Payment types of 0x33.
constexpr int kCard = 1;
constexpr int kCheque = 2;
// Where the journal shows a non-fiscal document ended.
constexpr const char* kTextEnd = "KRAJ NEFISKALNOG DOKUMENTA";

// Reads width bytes from offset at; callers check the parameter length first, since substr past
// the end throws.
long long Number(std::string_view p, std::size_t at, std::size_t width) {
    return static_cast<long long>(hcp::ByteToNum(p.substr(at, width)));
}

HcpAnswer Error(int code) { return {{}, code}; }

// The amount's Para() value as an 8-byte field.
std::string Amount(rt::Money m) { return hcp::NumToByte(8, double(m.Para())); }

// Any type other than card or cheque counts as cash in the model, though Payments keeps the raw
// type.
FiscalDeviceModel::Pay KindOf(int type) {
    if (type == kCard) return FiscalDeviceModel::Pay::Card;
    if (type == kCheque) return FiscalDeviceModel::Pay::Cheque;
    return FiscalDeviceModel::Pay::Cash;
}

}  // namespace

// The device keeps lambdas holding this, so the printer must outlive any use of the device.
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
    Serve(device, 0x56, &HcpPrinter::DayTotals);
    Serve(device, 0x58, &HcpPrinter::ZReport);
    Serve(device, 0x59, &HcpPrinter::XReport);
    Serve(device, 0x5A, &HcpPrinter::PeriodReport);
    Serve(device, 0x6E, &HcpPrinter::WriteOptions);
    Serve(device, 0x6F, &HcpPrinter::ReadOptions);
}

void HcpPrinter::Serve(HcpDevice& device, int command, Handler handler) {
    // Parameters are stored before the handler runs, so requests it refuses still show in Params.
    device.On(command, [this, command, handler](std::string_view params) {
        std::lock_guard lock(mu_);
        params_[command].emplace_back(params);
        return (this->*handler)(params);
    });
}

void HcpPrinter::SetClock(unsigned long long ms) {
    std::lock_guard lock(mu_);
    clockSet_ = true;
    clock_ = ms;
}

unsigned long long HcpPrinter::ClockMs() const {
    if (clockSet_) return clock_;
    const auto [date, time] = model_.Clock();
    const long long ahead = (hcp::SummerTime(rt::Date::Today()) ? 2 : 1) * kHourMs;
    const long long ms =
        (date - rt::Date::FromYmd(2000, 1, 1)) * kDayMs + rt::TimeToSeconds(time) * 1000LL - ahead;
    return ms < 0 ? 0 : static_cast<unsigned long long>(ms);
}

// Three 4-byte fields make the 12 bytes options_ starts with, which WriteOptions then requires.
void HcpPrinter::SetOptions(unsigned long first, unsigned long second, unsigned long word) {
    std::lock_guard lock(mu_);
    options_ = hcp::NumToByte(4, double(first)) + hcp::NumToByte(4, double(second)) +
               hcp::NumToByte(4, double(word));
}

std::string HcpPrinter::Options() const {
    std::lock_guard lock(mu_);
    return options_;
}

// The tax is kept in the model as decimal text, which Articles turns back with std::stoi.
void HcpPrinter::AddArticle(long long plu, const HcpArticle& article) {
    model_.SetArticle(plu, {article.name, std::to_string(article.tax),
                            rt::Money::FromPara(article.price), "", 0});
}

void HcpPrinter::RefuseName(const std::string& name) {
    std::lock_guard lock(mu_);
    refusedName_ = name;
}

// Line resets forgetAt_ to 0 after acting, so this takes effect once per call.
void HcpPrinter::ForgetAfter(std::size_t lines, std::vector<std::string> names) {
    std::lock_guard lock(mu_);
    forgetAt_ = lines;
    forget_ = std::move(names);
}

void HcpPrinter::StateTellsTotal(bool on) {
    std::lock_guard lock(mu_);
    stateTellsTotal_ = on;
}

std::map<long long, HcpArticle> HcpPrinter::Articles() const {
    std::map<long long, HcpArticle> out;
    for (const auto& [plu, a] : model_.Articles())
        out[plu] = {a.name, std::stoi(a.tax), a.price.Para()};
    return out;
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

// ReceiptOpen, Due, ReceiptsClosed and ZReports ask the model directly, without taking mu_.
bool HcpPrinter::ReceiptOpen() const { return model_.ReceiptOpen(); }

long long HcpPrinter::Due() const { return model_.Due().Para(); }

int HcpPrinter::ReceiptsClosed() const { return model_.ReceiptsClosed(); }

int HcpPrinter::ZReports() const { return model_.ZCount(); }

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

HcpAnswer HcpPrinter::Clock(std::string_view) { return {hcp::NumToByte(8, double(ClockMs()))}; }

HcpAnswer HcpPrinter::ReadOptions(std::string_view) { return {options_}; }

// The new record must be exactly as long as the current one, 12 bytes; success answers with no
// data.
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

// The 40 bytes split into two 20-byte display lines, kept as sent.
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

// Checks run in order: length, open receipt, full table, refused name. Replacing an existing PLU
// passes even with a full table. Example: 13 bytes give a 4-byte name at offset 4, tax at 8 and
// price at 9 to 12.
HcpAnswer HcpPrinter::AddPlu(std::string_view p) {
    if (p.size() < kArticleFixed) return Error(kBadLength);
    if (model_.ReceiptOpen()) return Error(kReceiptBegun);
    const long long plu = Number(p, 0, 4);
    if (!model_.FindArticle(plu) && model_.Articles().size() >= capacity_) return Error(kTableFull);
    const std::size_t nameSize = p.size() - kArticleFixed;
    if (!refusedName_.empty() && p.substr(4, nameSize) == refusedName_) return Error(kTableFull);
    model_.SetArticle(
        plu, {std::string(p.substr(4, nameSize)), std::to_string(Number(p, 4 + nameSize, 1)),
              rt::Money::FromPara(Number(p, 5 + nameSize, 4)), "", 0});
    return {};
}

// 8 bytes: 4 of PLU and 4 of the new price.
HcpAnswer HcpPrinter::SetPrice(std::string_view p) {
    if (p.size() != 8) return Error(kBadLength);
    if (model_.ReceiptOpen()) return Error(kReceiptBegun);
    const long long plu = Number(p, 0, 4);
    auto article = model_.FindArticle(plu);
    if (!article) return Error(kUnknownArticle);
    article->price = rt::Money::FromPara(Number(p, 4, 4));
    model_.SetArticle(plu, *article);
    return {};
}

// Unlike AddPlu and SetPrice, this makes no open-receipt check.
HcpAnswer HcpPrinter::DeletePlu(std::string_view p) {
    if (p.size() != 4) return Error(kBadLength);
    if (!model_.RemoveArticle(Number(p, 0, 4))) return Error(kUnknownArticle);
    return {};
}

HcpAnswer HcpPrinter::DeleteAll(std::string_view) {
    model_.RemoveAllArticles();
    return {};
}

HcpAnswer HcpPrinter::GetPlu(std::string_view p) {
    if (p.size() != 4) return Error(kBadLength);
    // The asked article and those after it, as many whole records as the reply holds.
    std::string reply;
    const auto articles = model_.Articles();
    // lower_bound starts at the asked PLU or, if it is absent, at the next one.
    for (auto it = articles.lower_bound(Number(p, 0, 4)); it != articles.end(); ++it) {
        const FiscalDeviceModel::Article& a = it->second;
        std::string record = hcp::ArticleRecordBytes(
            {static_cast<unsigned long long>(it->first), a.name, std::stoi(a.tax),
             static_cast<unsigned long long>(a.price.Para())});
        // The first record always goes in; later ones stop once they would pass replyRoom_. With
        // 60-byte records and replyRoom_ 200, three fit (180 bytes) and the fourth would make 240.
        if (!reply.empty() && reply.size() + record.size() > replyRoom_) break;
        reply += record;
    }
    // With no article at or after the asked PLU, the answer is kUnknownArticle.
    if (reply.empty()) return Error(kUnknownArticle);
    return {reply};
}

// Checks run in order: length, known article, open receipt for a void, nonzero quantity. The
// quantity is in thousandths: 1500 sells 1.5, a void of 1500 sells -1.5, and lines_ keeps the
// signed 1500.
HcpAnswer HcpPrinter::Line(std::string_view p, int sign) {
    if (p.size() != 8) return Error(kBadLength);
    const long long plu = Number(p, 0, 4);
    if (!model_.FindArticle(plu)) return Error(kUnknownArticle);
    if (sign < 0 && !model_.ReceiptOpen()) return Error(kNoReceipt);
    const long long qty = Number(p, 4, 4);
    if (qty == 0) return Error(kBadQuantity);
    // The first line opens the receipt: the device has no opening command.
    if (!model_.ReceiptOpen()) model_.Open();
    // Any refusal by the model answers kUnknownArticle.
    if (model_.Sell(plu, double(sign * qty) / 1000) != FiscalDeviceModel::Result::Ok)
        return Error(kUnknownArticle);
    lines_.emplace_back(plu, sign * qty);
    // When the model's line count reaches forgetAt_ exactly, the named articles, or all of them
    // when no names are given, are removed.
    if (forgetAt_ > 0 && model_.Lines().size() == forgetAt_) {
        for (const auto& [number, article] : model_.Articles())
            if (forget_.empty() ||
                std::find(forget_.begin(), forget_.end(), article.name) != forget_.end())
                model_.RemoveArticle(number);
        forgetAt_ = 0;
    }
    return {};
}

HcpAnswer HcpPrinter::Sell(std::string_view p) { return Line(p, 1); }

HcpAnswer HcpPrinter::Void(std::string_view p) { return Line(p, -1); }

// 9 bytes: an 8-byte amount and a 1-byte type.
HcpAnswer HcpPrinter::Pay(std::string_view p) {
    if (p.size() != 9) return Error(kBadLength);
    const long long amount = Number(p, 0, 8);
    const int type = int(Number(p, 8, 1));
    const auto r = model_.AddPayment(KindOf(type), rt::Money::FromPara(amount));
    if (r == FiscalDeviceModel::Result::NoReceipt) return Error(kNoReceipt);
    if (r != FiscalDeviceModel::Result::Ok) return Error(kBadQuantity);
    // Recorded only once the model accepts it. Example: with a total of 1000 and payments of 600
    // then 500, the paid 1100 reaches the total after the second and the receipt closes;
    // overpaying closes it too.
    payments_.push_back({amount, type});
    // Paid in full, the receipt closes.
    if (model_.Paid() >= model_.Total()) model_.Close();
    return {};
}

HcpAnswer HcpPrinter::State(std::string_view) {
    // Field 1 is 0 with no receipt, and otherwise the total minus paid, or the whole total with
    // stateTellsTotal_. For a total of 1000 with 600 paid it is 400, or 1000.
    const bool open = model_.ReceiptOpen();
    const rt::Money due = !open              ? rt::Money()
                          : stateTellsTotal_ ? model_.Total()
                                             : model_.Total() - model_.Paid();
    // Fields 2 and 4 to 8 mean nothing to the driver: they carry noise.
    auto noise = [](int width) {
        return hcp::NumToByte(width, double(FieldNoise(width == 1 ? 256 : 100000000)));
    };
    // Fields of 8, 8, 4, 8, 8, 8, 4 and 1 bytes; the third is 0 while a receipt is open and
    // hcp::kNoReceipt otherwise.
    return {Amount(due) + noise(8) + hcp::NumToByte(4, double(open ? 0 : hcp::kNoReceipt)) +
            noise(8) + noise(8) + noise(8) + noise(4) + noise(1)};
}

// The count rises on every request; the model's result is not looked at.
HcpAnswer HcpPrinter::XReport(std::string_view) {
    ++xReports_;
    model_.XReport();
    return {};
}

HcpAnswer HcpPrinter::DayTotals(std::string_view) {
    const FiscalDeviceModel::DayTotals day = model_.Day();
    auto byKind = [&day](FiscalDeviceModel::Pay kind) {
        auto it = day.byKind.find(kind);
        return it == day.byKind.end() ? rt::Money() : it->second;
    };
    // Reply: the Z count in 4 bytes, then 9 tax-group amounts and the cash, card and cheque
    // totals, 8 bytes each; absent ones are 0.
    std::string reply = hcp::NumToByte(4, double(model_.ZCount()));
    for (int group = 0; group < kTaxGroups; ++group) {
        auto it = day.byTax.find(std::to_string(group));
        reply += Amount(it == day.byTax.end() ? rt::Money() : it->second);
    }
    reply += Amount(byKind(FiscalDeviceModel::Pay::Cash)) +
             Amount(byKind(FiscalDeviceModel::Pay::Card)) +
             Amount(byKind(FiscalDeviceModel::Pay::Cheque));
    return {reply};
}

HcpAnswer HcpPrinter::ZReport(std::string_view) {
    // Any result from the model other than Ok answers kCloseReceipt.
    if (model_.ZReport() != FiscalDeviceModel::Result::Ok) return Error(kCloseReceipt);
    return {};
}

HcpAnswer HcpPrinter::PeriodReport(std::string_view p) {
    if (p.size() != 16) return Error(kBadLength);
    // The two 8-byte millisecond values are only recorded.
    periods_.emplace_back(hcp::ByteToNum(p.substr(0, 8)), hcp::ByteToNum(p.substr(8, 8)));
    return {};
}

HcpAnswer HcpPrinter::Text(std::string_view p) {
    if (p.size() != kTextLine) return Error(kBadLength);
    text_.emplace_back(p);
    // The journal gets the text after the two leading bytes, blanks trimmed; position byte 1 also
    // prints kTextEnd after it.
    model_.Print(rt::AllTrim(std::string(p.substr(2))));
    if (p[0] == 1) model_.Print(kTextEnd);
    return {};
}

}  // namespace vt
