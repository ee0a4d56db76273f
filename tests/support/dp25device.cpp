/*
 * Simulates the device side of the DP25 framed protocol for tests. Handle takes a command number
 * and its data, records the request, and answers through Dispatch and its helpers from a
 * FiscalDeviceModel. It also returns the status bytes. Handle and every setter hold mu_. The
 * setters inject conditions from the status table, paper out on some 74 requests, a refused
 * command, a repeating article list and a forced tax letter.
 */
#include "tests/support/dp25device.h"

#include <cstdlib>

#include "tests/support/fieldnoise.h"
#include "vido/fiscal/dp25/dp25profile.h"
#include "vido/fiscal/dp25/tfpdp25.h"
#include "vido/fiscal/framed/devicetext.h"
#include "vido/fiscal/framed/framedsettings.h"

namespace vt {

namespace {

using Pay = FiscalDeviceModel::Pay;
using Result = FiscalDeviceModel::Result;

std::string Para(rt::Money m) { return std::to_string(m.Para()); }

// A whole number at the start of the text, -1 without one; *rest gets what follows.
long long Whole(std::string_view s, std::string_view* rest = nullptr) {
    long long n = 0;
    std::size_t i = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + (s[i] - '0');
    if (rest) *rest = s.substr(i);
    return i ? n : -1;
}

// Joins with commas and no trailing comma: {"P","1","2"} gives "P,1,2".
std::string Fields(std::initializer_list<std::string> fields) {
    std::string out;
    for (const auto& f : fields) out += (out.empty() ? "" : ",") + f;
    return out;
}

}  // namespace

std::string Dp25Device::Handle(int command, std::string_view data, std::string* status) {
    std::lock_guard lock(mu_);
    // Each request is recorded as "command:data", such as "52:S+12", before it is checked.
    requests_.push_back(std::to_string(command) + ":" + std::string(data));
    error_ = kNone;
    const bool refused =
        command == refusedCommand_ && data.substr(0, refusedPrefix_.size()) == refusedPrefix_;
    std::string reply = refused ? Fail(kNotAllowed) : Dispatch(command, data);
    *status = StatusBytes();
    // For 74 requests, the first paperAfter_ pass clean and the next paperOutFor_ set bit 0 of the
    // third status byte. With (2, 1), the first is clean, the next two are flagged, and later ones
    // are clean again.
    if (command == 74 && paperAfter_ > 0) {
        --paperAfter_;
    } else if (command == 74 && paperOutFor_ > 0) {
        (*status)[2] = char(static_cast<unsigned char>((*status)[2]) | 0x01);
        --paperOutFor_;
    }
    return reply;
}

std::string Dp25Device::StatusBytes() const {
    std::string s = "\x80\x80\x80\x80\x86\x9A";
    auto flip = [&s](int byte, int bit, bool set) {
        auto& b = reinterpret_cast<unsigned char&>(s[std::size_t(byte)]);
        b = set ? (b | (1u << bit)) : (b & ~(1u << bit));
    };
    // Conditions are keyed 10 * byte + bit with the table's byte counted from 1, so byte 2 bit 3
    // is 23. An active condition sets or clears its bit as the table's errorWhenSet says.
    for (const auto& e : vido::dp25::StatusTable())
        if (auto it = conditions_.find(10 * e.byte + e.bit); it != conditions_.end() && it->second)
            flip(e.byte - 1, e.bit, e.errorWhenSet);
    if (error_ == kSyntax) flip(0, 0, true);
    if (error_ == kBadCommand) flip(0, 1, true);
    if (error_ == kTooLarge) flip(1, 0, true);
    if (error_ == kNotAllowed) flip(1, 1, true);
    return s;
}

void Dp25Device::SetCondition(int code, bool on) {
    std::lock_guard lock(mu_);
    conditions_[code] = on;
}

void Dp25Device::SetPaperOutFor(int requests, int after) {
    std::lock_guard lock(mu_);
    paperOutFor_ = requests;
    paperAfter_ = after;
}

void Dp25Device::SetRefused(int command, std::string prefix) {
    std::lock_guard lock(mu_);
    refusedCommand_ = command;
    refusedPrefix_ = std::move(prefix);
}

void Dp25Device::SetRepeatingList(bool on) {
    std::lock_guard lock(mu_);
    repeating_ = on;
}

void Dp25Device::SetListTax(std::string tax) {
    std::lock_guard lock(mu_);
    listTax_ = std::move(tax);
}

std::vector<std::string> Dp25Device::Display() const {
    std::lock_guard lock(mu_);
    return display_;
}

std::vector<std::string> Dp25Device::Requests() const {
    std::lock_guard lock(mu_);
    return requests_;
}

std::string Dp25Device::Dispatch(int command, std::string_view data) {
    switch (command) {
        case 74: return "P";
        // Clears both display lines; 47 writes the upper line and 35 the lower.
        case 33: display_ = {"", ""}; return "";
        case 47: display_[0] = std::string(data); return "";
        case 35: display_[1] = std::string(data); return "";
        case 48: {
            const std::string password = vido::framed::FpSetting(vido::TFpDp25::kPasswordKey,
                                                                 vido::TFpDp25::kDefaultPassword);
            // Opening needs exactly "1;" followed by the configured password and ",1", with the
            // password read from settings on each call.
            if (data != "1;" + password + ",1") return Fail(kNotAllowed);
            return model_.Open() == Result::Ok ? "" : Fail(kNotAllowed);
        }
        case 52: return SaleLine(data);
        case 76: {
            const bool open = model_.ReceiptOpen();
            // "P" while a receipt is open, "F" otherwise, followed by the total and the amount
            // paid, both in para.
            return Fields(
                {open ? "P" : "F", FieldNoiseText(), Para(model_.Total()), Para(model_.Paid())});
        }
        case 51: return FieldsThenNoise(Para(model_.Total()), 9);
        case 53: return Payment(data);
        case 56: return model_.Close() == Result::Ok ? "" : Fail(kNotAllowed);
        case 65: {
            // Only data "4" is accepted; the reply gives the day's cash, cheque and card totals.
            if (data != "4") return Fail(kSyntax);
            auto day = model_.Day();
            return Fields({"P", Para(day.byKind[Pay::Cash]), Para(day.byKind[Pay::Cheque]),
                           Para(day.byKind[Pay::Card])});
        }
        case 69: return DayReport(data);
        case 70: {
            auto amount = rt::Money::FromNumeric(data);
            if (!amount) return Fail(kSyntax);
            model_.Deposit(*amount);
            auto day = model_.Day();
            // After the deposit, the reply gives the day's cash in, cash out and the cash now in
            // the drawer.
            return Fields({"P", Para(day.cashIn), Para(day.cashOut), Para(model_.DrawerCash())});
        }
        case 79: model_.Print("PERIODICNI IZVESTAJ " + std::string(data)); return "";
        case 107: return Articles(data);
        case 111:
            model_.Print("IZVESTAJ ARTIKALA");
            for (const auto& [plu, a] : model_.Articles())
                model_.Print(std::to_string(plu) + " " + a.name + " " + a.price.Text());
            return "";
        default: return Fail(kBadCommand);
    }
}

std::string Dp25Device::DayReport(std::string_view data) {
    // "1" runs the X report. "0" runs the Z report, and any other data is a syntax error.
    if (data == "1") return model_.XReport() == Result::Ok ? "" : Fail(kNotAllowed);
    if (data != "0") return Fail(kSyntax);
    // The day totals are read before ZReport runs, so the reply holds them as they stood before
    // it.
    auto day = model_.Day();
    if (model_.ZReport() != Result::Ok) return Fail(kNotAllowed);
    std::string out = std::to_string(model_.ZCount()) + "," + Para(day.total);
    // One amount per tax letter, in TaxLetters order, after the Z count and the day total.
    for (const std::string& letter : vido::framed::TaxLetters())
        out += "," + Para(day.byTax[letter]);
    return out;
}

std::string Dp25Device::SaleLine(std::string_view data) {
    // For example, "S+12*2.5" sells 2.5 of article 12 and "S-12" takes one back.
    if (data.size() < 3 || data[0] != 'S' || (data[1] != '+' && data[1] != '-'))
        return Fail(kSyntax);
    const bool minus = data[1] == '-';
    std::string_view rest;
    const long long plu = Whole(data.substr(2), &rest);
    double quantity = 1;
    if (!rest.empty()) {
        if (rest[0] != '*') return Fail(kSyntax);
        // Text that is no number gives 0 here, which the check below rejects.
        quantity = std::atof(std::string(rest.substr(1)).c_str());
    }
    if (plu <= 0 || quantity <= 0) return Fail(kSyntax);
    return model_.Sell(plu, minus ? -quantity : quantity) == Result::Ok ? "" : Fail(kNotAllowed);
}

std::string Dp25Device::Payment(std::string_view data) {
    if (data.empty()) return Fail(kSyntax);
    const char kind = data[0];
    auto amount = rt::Money::Parse(data.substr(1));
    // The first character is the kind and the rest the amount: "P100.00" is cash, "C" cheque and
    // "D" card.
    if (!amount || (kind != 'P' && kind != 'C' && kind != 'D')) return Fail(kSyntax);
    const Pay pay = kind == 'P' ? Pay::Cash : kind == 'C' ? Pay::Cheque : Pay::Card;
    switch (model_.AddPayment(pay, *amount, std::string(1, kind))) {
        case Result::Ok: return "";
        case Result::TooMuch: return Fail(kTooLarge);
        default: return Fail(kNotAllowed);
    }
}

std::string Dp25Device::ArticleRecord(long long plu) const {
    auto a = model_.FindArticle(plu);
    if (!a) return "F";
    // A tax set with SetListTax replaces every article's own tax in the record, and the sold
    // quantity is cut to a whole number.
    return Fields({"P", model_.ListedNumber(plu), listTax_.empty() ? a->tax : listTax_,
                   a->price.Text(), std::to_string(long(a->sold)), "0", a->name});
}

std::string Dp25Device::Articles(std::string_view data) {
    if (data.empty()) return Fail(kSyntax);
    // "DA" deletes every article.
    if (data == "DA") {
        model_.RemoveAllArticles();
        return "P";
    }
    const char op = data[0];
    std::string_view rest = data.substr(1);
    switch (op) {
        case 'I': {
            const std::string count = std::to_string(model_.Articles().size());
            return Fields({count, "100000", count});
        }
        case 'P': {
            if (rest.empty()) return Fail(kSyntax);
            std::string tax(rest.substr(0, 1));
            const long long plu = Whole(rest.substr(1), &rest);
            // The search starts at 1 because rest begins with the comma before the price. For
            // "PA12,99.50,Milk" this gives tax "A", article 12, price 99.50 and name "Milk".
            const auto comma = rest.find(',', 1);
            if (plu <= 0 || rest.empty() || rest[0] != ',' || comma == std::string_view::npos)
                return Fail(kSyntax);
            auto price = rt::Money::Parse(rest.substr(1, comma - 1));
            if (!price) return Fail(kSyntax);
            model_.SetArticle(plu, {std::string(rest.substr(comma + 1)), tax, *price, "", 0});
            return "P";
        }
        case 'C': {
            const long long plu = Whole(rest, &rest);
            auto a = model_.FindArticle(plu);
            // An unknown article or a malformed price answers "F" rather than a syntax error.
            if (!a || rest.empty() || rest[0] != ',') return "F";
            auto price = rt::Money::Parse(rest.substr(1));
            if (!price) return "F";
            a->price = *price;
            model_.SetArticle(plu, *a);
            return "P";
        }
        case 'D': return model_.RemoveArticle(Whole(rest)) ? "P" : "F";
        case 'R': return ArticleRecord(Whole(rest));
        case 'F':
        case 'N': {
            auto all = model_.Articles();
            // 'F' restarts at the first article and 'N' resumes at nextArticle_. With articles 3
            // and 7, F gives 3, N gives 7, the next N gives "F", and the one after that starts
            // again at 3.
            auto it = op == 'F' ? all.begin() : all.lower_bound(nextArticle_);
            // In repeating mode, an 'N' past the end keeps returning the last article.
            if (it == all.end() && repeating_ && op == 'N' && !all.empty())
                it = std::prev(all.end());
            // In repeating mode the position does not advance, so each N repeats the same record.
            nextArticle_ = it == all.end() ? 0 : it->first + (repeating_ ? 0 : 1);
            return it == all.end() ? "F" : ArticleRecord(it->first);
        }
        default: return Fail(kSyntax);
    }
}

}  // namespace vt
