/*
 * Answers each registered command through Answer, which holds mu_ throughout. A refusal set by a
 * test comes first. Article commands then look up the name-ordered map, and receipt commands go
 * through Receipt and End to FiscalDeviceModel, whose results Code maps to device codes. DayTotals
 * either replays totals set by a test until a Z report drops them, or reads the fiscal day by tax
 * group. Test setters take the same mutex, so they never interleave with an answer.
 */
#include "tests/support/posnetmodel.h"

#include <cmath>
#include <cstdlib>

#include "tests/support/fieldnoise.h"

namespace vt {

namespace posnet = vido::posnet;

namespace {

long long Num(const posnet::Params& p, std::size_t i) {
    // A missing field reads as 0; atoll also gives 0 for non-numeric text and stops at the first
    // non-digit ("12x" gives 12).
    return i < p.size() ? std::atoll(p[i].text.c_str()) : 0;
}
posnet::Param N(long long v, const char* mark = "^") { return {std::to_string(v), mark}; }
// Blanks off both ends, byte by byte (device letters are no UTF-8).
std::string Trim(const std::string& s) {
    // Only spaces are trimmed: "  ab  " gives first 2, last 3, substr(2, 2) = "ab"; all blanks
    // give "".
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}
rt::Money Para(const posnet::Params& p, std::size_t i) { return rt::Money::FromPara(Num(p, i)); }

// The device's code for what the fiscal state made of a command.
int Code(FiscalDeviceModel::Result r) {
    using R = FiscalDeviceModel::Result;
    switch (r) {
        case R::Ok: return 0;
        case R::NoReceipt: return 58;
        case R::ReceiptOpen: return 57;
        case R::UnknownArticle: return 20;
        case R::BadQuantity: return 62;
        case R::TooMuch: return 60;
        case R::NotPaid: return 59;
    }
    // A value outside the cases falls through to 255, the same code as kUnknownCommand.
    return 255;
}

}  // namespace

PosNetModel::PosNetModel(PosNetDevice& device) {
    // Each handler captures this, so the model must outlive any Handle call on the device.
    for (const char* command : {"$c", "$t", "$i", "$d", "$o", "$r", "$j", "*w", "*t", "*l", "*s",
                                "*g", "*i", "*u", "*e", "*x", "#t", "#y", "#a", "#i", "#b", "#w",
                                "#z", "#o", "#p", "#j", "#l", "#e", "#q", "#r", "#d", "%a"})
        device.On(command, [this, c = std::string(command)](const posnet::Params& p) {
            return Answer(c, p);
        });
}

void PosNetModel::Refuse(const std::string& command, int code) {
    std::lock_guard lock(mu_);
    // A code of 0 stays in the map, but Answer only refuses above 0, so the command answers again.
    refused_[command] = code;
}

void PosNetModel::SetClock(std::vector<int> fields) {
    std::lock_guard lock(mu_);
    clock_ = std::move(fields);
}

void PosNetModel::SetTotals(std::vector<long long> totals) {
    std::lock_guard lock(mu_);
    totals_ = std::move(totals);
}

std::vector<std::string> PosNetModel::Header() const {
    std::lock_guard lock(mu_);
    return header_;
}

void PosNetModel::SetDeleteAllResult(int result) {
    std::lock_guard lock(mu_);
    deleteAll_ = result;
}

void PosNetModel::AddArticle(const std::string& name, long long price, int tax, int unit) {
    std::lock_guard lock(mu_);
    articles_[name] = {price, tax, unit};
}

std::map<std::string, PosNetArticle> PosNetModel::Articles() const {
    std::lock_guard lock(mu_);
    return articles_;
}

int PosNetModel::ZCount() const { return fiscal_.ZCount(); }

int PosNetModel::Defrags() const {
    std::lock_guard lock(mu_);
    return defrags_;
}

// Runs with mu_ held. Only "$o" reads a mode; "$r" always finds the exact name. With names "a" and
// "c", "$o" for "b" returns "c" in mode 4 and "a" in mode 2. Mode 2 for "a" finds nothing and
// answers 20.
PosNetAnswer PosNetModel::Article(const std::string& command, const posnet::Params& p) {
    const std::string name = p.empty() ? "" : p[0].text;
    auto found = articles_.end();
    const long long mode = command == "$o" ? Num(p, 1) : 1;
    if (mode == 4) found = articles_.upper_bound(name);
    else if (mode == 2) {
        auto at = articles_.lower_bound(name);
        if (at != articles_.begin()) found = std::prev(at);
    } else found = articles_.find(name);
    if (found == articles_.end()) return PosNetAnswer::Ack(20);
    const PosNetArticle& a = found->second;
    // Name with mark "*", price with "@", tax and unit with "^".
    return PosNetAnswer::Data({{found->first, "*"}, N(a.price, "@"), N(a.tax), N(a.unit)});
}

PosNetAnswer PosNetModel::Answer(const std::string& command, const posnet::Params& p) {
    std::lock_guard lock(mu_);
    // The refusal is checked before anything else, so a refused command changes no state.
    if (auto it = refused_.find(command); it != refused_.end() && it->second > 0)
        return PosNetAnswer::Ack(it->second);
    if (command == "$c") {
        posnet::Params fields;
        for (int v : clock_) fields.push_back(N(v));
        return PosNetAnswer::Data(fields);
    }
    if (command == "$t") return PosNetAnswer::Data(DayTotals());
    if (command == "$d") return PosNetAnswer::Data({N(0), N(long(articles_.size()))});
    if (command == "$o" || command == "$r") return Article(command, p);
    if (command == "$j") return PosNetAnswer::Data({N(0), N(fiscal_.ZCount())});
    if (command == "#z") {
        // A wrong field count answers 3 and leaves the day untouched.
        if (p.size() != 5) return PosNetAnswer::Ack(3);
        // Dropping the test's totals makes "$t" fall back to the fiscal day's sums.
        totals_.reset();
        return PosNetAnswer::Ack(Code(fiscal_.ZReport()));
    }
    if (command == "#r") {
        if (p.size() != 4) return PosNetAnswer::Ack(3);
        // A duplicate name answers 113 and keeps the existing article.
        if (articles_.count(p[0].text)) return PosNetAnswer::Ack(113);
        articles_[p[0].text] = {Num(p, 1), int(Num(p, 2)), int(Num(p, 3))};
        return PosNetAnswer::Ack(0);
    }
    if (command == "#d")
        return PosNetAnswer::Ack(articles_.erase(p.empty() ? "" : p[0].text) ? 0 : 20);
    if (command == "%a") {
        // A nonzero result keeps the articles and is reported as it stands.
        if (deleteAll_ == 0) articles_.clear();
        return PosNetAnswer::Data({N(deleteAll_)});
    }
    if (command == "#j") {
        ++defrags_;
        return PosNetAnswer::Ack(0);
    }
    if (command[0] == '*' || command == "#i" || command == "#l") return Receipt(command, p);
    // Commands that reach here, such as "$i", "#t" or "#w", are acknowledged with 0 and change
    // nothing.
    return PosNetAnswer::Ack(0);
}

posnet::Params PosNetModel::DayTotals() const {
    posnet::Params fields;
    if (totals_) {
        for (long long v : *totals_) fields.push_back(N(v, "@"));
        return fields;
    }
    const auto byTax = fiscal_.Day().byTax;
    // Always nine fields for groups 0 to 8, keyed by the group number as text; a group with no
    // sales gives 0.
    for (int group = 0; group < 9; ++group) {
        auto it = byTax.find(std::to_string(group));
        fields.push_back(N(it == byTax.end() ? 0 : it->second.Para(), "@"));
    }
    return fields;
}

PosNetAnswer PosNetModel::Receipt(const std::string& command, const posnet::Params& p) {
    if (command == "#i") {
        header_.clear();
        for (const auto& line : p)
            if (line.mark == "*" && !Trim(line.text).empty()) header_.push_back(Trim(line.text));
        return PosNetAnswer::Ack(0);
    }
    if (command == "#l") {
        // With fewer than two fields the printed line is "".
        fiscal_.Print(p.size() > 1 ? Trim(p[1].text) : "");
        return PosNetAnswer::Ack(0);
    }
    // Read before the command acts, so "*u" and "*i" see the state they were asked about.
    const bool open = fiscal_.ReceiptOpen();
    if (command == "*t") return PosNetAnswer::Ack(Code(fiscal_.Open(header_)));
    if (command == "*l") {
        if (p.size() != 5) return PosNetAnswer::Ack(3);
        return PosNetAnswer::Ack(Code(
            fiscal_.SellItem(Trim(p[0].text), p[3].text, Para(p, 1), double(Num(p, 2)) / 1000)));
    }
    if (command == "*u") {
        if (!open) return PosNetAnswer::Ack(58);
        return PosNetAnswer::Data({N(fiscal_.Total().Para(), "@")});
    }
    if (command == "*i")
        return PosNetAnswer::Data(
            {N(open ? 1 : 0), N(FieldNoise()), N(open ? fiscal_.Total().Para() : 0, "@")});
    if (command == "*e") return End(p);
    if (command == "*x") return PosNetAnswer::Ack(Code(fiscal_.Cancel()));
    return PosNetAnswer::Ack(0);
}

// Amounts come in the order cash, cheque, card, and zeros are skipped. The first failing payment's
// code is returned, and payments added before it stay.
PosNetAnswer PosNetModel::End(const posnet::Params& p) {
    if (!fiscal_.ReceiptOpen()) return PosNetAnswer::Ack(58);
    if (p.size() != 3) return PosNetAnswer::Ack(3);
    using Pay = FiscalDeviceModel::Pay;
    const Pay kinds[] = {Pay::Cash, Pay::Cheque, Pay::Card};
    bool any = false;
    for (std::size_t i = 0; i < 3; ++i) {
        const rt::Money amount = Para(p, i);
        if (amount.IsZero()) continue;
        any = true;
        if (const int code = Code(fiscal_.AddPayment(kinds[i], amount)))
            return PosNetAnswer::Ack(code);
    }
    // With no amounts, the rest is paid and the receipt closed in one step.
    if (!any) return PosNetAnswer::Ack(Code(fiscal_.PayRestAndClose()));
    // Paid short: the receipt stays open for the rest.
    if (fiscal_.Paid() >= fiscal_.Total()) return PosNetAnswer::Ack(Code(fiscal_.Close()));
    return PosNetAnswer::Ack(0);
}

}  // namespace vt
