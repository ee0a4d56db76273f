#include "tests/support/posnetmodel.h"

#include <cmath>
#include <cstdlib>

namespace vt {

namespace posnet = vido::posnet;

namespace {

long long Num(const posnet::Params& p, std::size_t i) {
    return i < p.size() ? std::atoll(p[i].text.c_str()) : 0;
}
posnet::Param N(long long v, const char* mark = "^") { return {std::to_string(v), mark}; }

}  // namespace

PosNetModel::PosNetModel(PosNetDevice& device) {
    for (const char* command : {"$c", "$t", "$i", "$d", "$o", "$r", "$j", "*w", "*t", "*l", "*s",
                                "*g", "*i", "*u", "*e", "*x", "#t", "#y", "#a", "#i", "#b", "#w",
                                "#z", "#o", "#p", "#j", "#l", "#e", "#q", "#r", "#d", "%a"})
        device.On(command, [this, c = std::string(command)](const posnet::Params& p) {
            return Answer(c, p);
        });
}

void PosNetModel::Refuse(const std::string& command, int code) {
    std::lock_guard lock(mu_);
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

int PosNetModel::ZCount() const {
    std::lock_guard lock(mu_);
    return zCount_;
}

int PosNetModel::Defrags() const {
    std::lock_guard lock(mu_);
    return defrags_;
}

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
    return PosNetAnswer::Data({{found->first, "*"}, N(a.price, "@"), N(a.tax), N(a.unit)});
}

PosNetAnswer PosNetModel::Answer(const std::string& command, const posnet::Params& p) {
    std::lock_guard lock(mu_);
    if (auto it = refused_.find(command); it != refused_.end() && it->second > 0)
        return PosNetAnswer::Ack(it->second);
    if (command == "$c") {
        posnet::Params fields;
        for (int v : clock_) fields.push_back(N(v));
        return PosNetAnswer::Data(fields);
    }
    if (command == "$t") {
        posnet::Params fields;
        for (long long v : totals_) fields.push_back(N(v, "@"));
        return PosNetAnswer::Data(fields);
    }
    if (command == "$d") return PosNetAnswer::Data({N(0), N(long(articles_.size()))});
    if (command == "$o" || command == "$r") return Article(command, p);
    if (command == "$j") return PosNetAnswer::Data({N(0), N(zCount_)});
    if (command == "#z") {
        if (p.size() != 5) return PosNetAnswer::Ack(3);
        ++zCount_;
        totals_.assign(9, 0);
        return PosNetAnswer::Ack(0);
    }
    if (command == "#r") {
        if (p.size() != 4) return PosNetAnswer::Ack(3);
        if (articles_.count(p[0].text)) return PosNetAnswer::Ack(113);
        articles_[p[0].text] = {Num(p, 1), int(Num(p, 2)), int(Num(p, 3))};
        return PosNetAnswer::Ack(0);
    }
    if (command == "#d")
        return PosNetAnswer::Ack(articles_.erase(p.empty() ? "" : p[0].text) ? 0 : 20);
    if (command == "%a") {
        if (deleteAll_ == 0) articles_.clear();
        return PosNetAnswer::Data({N(deleteAll_)});
    }
    if (command == "#j") {
        ++defrags_;
        return PosNetAnswer::Ack(0);
    }
    if (command == "*t") {
        if (receiptOpen_) return PosNetAnswer::Ack(57);
        receiptOpen_ = true;
        receiptSum_ = 0;
        return PosNetAnswer::Ack(0);
    }
    if (command == "*l") {
        if (!receiptOpen_) return PosNetAnswer::Ack(58);
        receiptSum_ += std::llround(double(Num(p, 1)) * double(Num(p, 2)) / 1000.0);
        return PosNetAnswer::Ack(0);
    }
    if (command == "*u") return PosNetAnswer::Data({N(receiptSum_, "@")});
    if (command == "*i")
        return PosNetAnswer::Data({N(receiptOpen_ ? 1 : 0), N(0), N(receiptSum_, "@")});
    if (command == "*e" || command == "*x") {
        if (!receiptOpen_) return PosNetAnswer::Ack(58);
        receiptOpen_ = false;
        return PosNetAnswer::Ack(0);
    }
    return PosNetAnswer::Ack(0);
}

}  // namespace vt
