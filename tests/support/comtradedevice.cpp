#include "tests/support/comtradedevice.h"

#include <QRegularExpression>

#include "runtime/codepage.h"

namespace vt {

namespace {

constexpr const char* kCommand = "MainIn.Dat";
constexpr const char* kAnswer = "MainOut.Dat";

}  // namespace

ComTradeDevice::ComTradeDevice()
    : endpoint_([](const std::string& name) { return name == kCommand; },
                [this](const std::string&, const std::string& bytes) { Take(bytes); }) {}

void ComTradeDevice::On(const std::string& command, const ComTradeFault& fault) {
    std::lock_guard lock(mutex_);
    faults_[command] = fault;
}

void ComTradeDevice::Script(const std::vector<std::string>& answers) {
    std::lock_guard lock(mutex_);
    script_.assign(answers.begin(), answers.end());
}

void ComTradeDevice::LeaveAnswer(const std::string& bytes) { endpoint_.Write(kAnswer, bytes); }

void ComTradeDevice::SetReadFile(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    readFile_ = bytes;
}

std::vector<std::string> ComTradeDevice::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

std::string ComTradeDevice::DataFile(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = data_.find(name);
    return it == data_.end() ? "" : it->second;
}

std::map<long long, ComTradeArticle> ComTradeDevice::Articles() const {
    std::lock_guard lock(mutex_);
    return articles_;
}

void ComTradeDevice::SetArticles(std::map<long long, ComTradeArticle> articles) {
    std::lock_guard lock(mutex_);
    articles_ = std::move(articles);
}

int ComTradeDevice::Receipts() const {
    std::lock_guard lock(mutex_);
    return receipts_;
}

std::string ComTradeDevice::ReadFileOf(const std::map<long long, ComTradeArticle>& articles) {
    std::string xml = "<?xml version=\"1.0\" standalone='no'?>\r\n<ArtikliRead>\r\n";
    for (const auto& [plu, a] : articles)
        xml += "<Artikal Des=\"" + a.des + "\" Vat=\"" + a.vat + "\" Price=\"" + a.price + "\">" +
               std::to_string(plu) + "</Artikal>\r\n";
    return rt::Utf8ToCp852(xml + "</ArtikliRead>\r\n");
}

std::optional<std::string> ComTradeDevice::TakeData(const std::string& name) {
    if (!endpoint_.Exists(name)) return std::nullopt;
    std::string bytes = endpoint_.Read(name);
    endpoint_.Remove(name);
    std::lock_guard lock(mutex_);
    data_[name] = bytes;
    return bytes;
}

void ComTradeDevice::Take(const std::string& command) {
    ComTradeFault fault;
    std::optional<std::string> scripted;
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(command);
        if (auto it = faults_.find(command); it != faults_.end()) fault = it->second;
        else if (auto any = faults_.find("*"); any != faults_.end()) fault = any->second;
        if (!script_.empty()) {
            scripted = script_.front();
            script_.pop_front();
        }
    }
    std::string answer = Model(command);
    if (scripted) answer = *scripted;
    if (fault.answer) answer = *fault.answer;
    if (fault.silent || !endpoint_.Pause(fault.delayMs)) return;
    endpoint_.Write(kAnswer, answer, fault.split, fault.pauseMs);
    std::lock_guard lock(mutex_);
    answeredAt_ = std::chrono::steady_clock::now();
}

std::chrono::steady_clock::time_point ComTradeDevice::AnsweredAt() const {
    std::lock_guard lock(mutex_);
    return answeredAt_;
}

std::string ComTradeDevice::Model(const std::string& command) {
    static const QRegularExpression open(R"(^0_\d+_[1-4]$)");
    static const QRegularExpression period(R"(^d_\d{6}_\d{6}$)");
    static const QRegularExpression plu(
        R"re(<Plu Des="([^"]*)" Price="([^"]*)" Vat="([^"]*)" Dep="([^"]*)" Mes="([^"]*)">(\d+)</Plu>)re");
    const QString cmd = QString::fromStdString(command);
    if (open.match(cmd).hasMatch() || command == "3" || command == "p" || command == "4")
        return "0";
    if (command.rfind("d_", 0) == 0) return period.match(cmd).hasMatch() ? "0" : "-41";
    if (command == "1") {
        auto file = TakeData("Artikli.Xml");
        if (!file) return "-26";
        const QString text = QString::fromStdString(rt::Cp852ToUtf8(*file));
        std::lock_guard lock(mutex_);
        pending_.clear();
        for (auto it = plu.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const auto at = [&m](int i) { return m.captured(i).toStdString(); };
            pending_[std::stoll(at(6))] = {at(1), at(2), at(3), at(5)};
        }
        return "0";
    }
    if (command == "8") {
        std::lock_guard lock(mutex_);
        for (const auto& [n, a] : pending_) articles_[n] = a;
        pending_.clear();
        return "0";
    }
    if (command == "2") {
        if (!TakeData("ArtRacun.Xml") || !TakeData("Placanja.Xml")) return "-26";
        std::lock_guard lock(mutex_);
        ++receipts_;
        return "0";
    }
    if (command == "7") {
        std::lock_guard lock(mutex_);
        articles_.clear();
        return "0";
    }
    if (command == "r") {
        std::string file;
        {
            std::lock_guard lock(mutex_);
            file = readFile_ ? *readFile_ : ReadFileOf(articles_);
        }
        endpoint_.Write("ArtikliRead.Xml", file);
        return "0";
    }
    return "1";
}

}  // namespace vt
