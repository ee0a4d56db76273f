/*
 * Simulates the device program of the exchange-folder fiscal driver for tests. The FolderEndpoint
 * watches only MainIn.Dat and hands its bytes to Take. Take records the command, picks its fault
 * and the next scripted answer, and then either drops it, holds a receipt for PrintHeld, or
 * carries it out through Model and writes MainOut.Dat. Model reads and removes the driver's data
 * files through TakeData and changes the FiscalDeviceModel; Issue turns a receipt's two XML files
 * into model calls. The lists, faults, script and held receipt are guarded by mutex_, and the
 * answer time is stamped after each answer is written.
 */
#include "tests/support/comtradedevice.h"

#include <QRegularExpression>

#include "runtime/codepage.h"

namespace vt {

namespace {

constexpr const char* kCommand = "MainIn.Dat";
constexpr const char* kAnswer = "MainOut.Dat";

// A price that does not parse becomes a default Money rather than failing the article.
FiscalDeviceModel::Article ArticleOf(const ComTradeArticle& a) {
    return {a.des, a.vat, rt::Money::Parse(a.price).value_or(rt::Money()), a.mes};
}

// Thousandths of a quantity text ("2.345", "00.25"); none when it is no number.
std::optional<double> QuantityOf(const std::string& text) {
    // Up to five whole digits and at most three decimals: "2.345" and "00.25" give 2.345 and 0.25,
    // while "123456", "1,5" and "" give none.
    static const QRegularExpression number(R"(^\d{1,5}(\.\d{1,3})?$)");
    if (!number.match(QString::fromStdString(text)).hasMatch()) return std::nullopt;
    return std::stod(text);
}

// Maps a model result to the answer code the driver reads; any result not listed answers "-29".
const char* CodeOf(FiscalDeviceModel::Result r) {
    switch (r) {
        case FiscalDeviceModel::Result::Ok: return "0";
        case FiscalDeviceModel::Result::UnknownArticle: return "-28";
        case FiscalDeviceModel::Result::BadQuantity: return "106";
        case FiscalDeviceModel::Result::TooMuch: return "-34";
        case FiscalDeviceModel::Result::ReceiptOpen: return "-22";
        default: return "-29";
    }
}

}  // namespace

// Only MainIn.Dat triggers the handler, and Take gets its bytes as the command text, so the data
// files written before it are left for TakeData to pick up.
ComTradeDevice::ComTradeDevice(const std::string& folder)
    : endpoint_([](const std::string& name) { return name == kCommand; },
                [this](const std::string&, const std::string& bytes) { Take(bytes); }, folder) {
    endpoint_.LeaveTaken(true);  // Take removes the command file once it is done
}

// A later call for the same command text replaces the earlier fault.
void ComTradeDevice::On(const std::string& command, const ComTradeFault& fault) {
    std::lock_guard lock(mutex_);
    faults_[command] = fault;
}

// Replaces the whole queue; Take pops one answer for each command it takes.
void ComTradeDevice::Script(const std::vector<std::string>& answers) {
    std::lock_guard lock(mutex_);
    script_.assign(answers.begin(), answers.end());
}

// Written into the folder at once, so it is already there before the driver's next request.
void ComTradeDevice::LeaveAnswer(const std::string& bytes) { endpoint_.Write(kAnswer, bytes); }

void ComTradeDevice::SetReadFile(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    readFile_ = bytes;
}

void ComTradeDevice::OnHeld(std::function<void()> taken) {
    std::lock_guard lock(mutex_);
    onHeld_ = std::move(taken);
}

bool ComTradeDevice::Holding() const {
    std::lock_guard lock(mutex_);
    return held_.has_value();
}

// The held receipt is swapped out under the lock and issued outside it, so a second call finds
// nothing and returns false.
bool ComTradeDevice::PrintHeld() {
    std::optional<std::pair<std::string, std::string>> held;
    {
        std::lock_guard lock(mutex_);
        held.swap(held_);
    }
    if (!held) return false;
    endpoint_.Write(kAnswer, Issue(held->first, held->second));
    std::lock_guard lock(mutex_);
    answeredAt_ = std::chrono::steady_clock::now();
    return true;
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

// Rebuilt from the model on each call, with the price as Money text, so articles set through
// commands show here too.
std::map<long long, ComTradeArticle> ComTradeDevice::Articles() const {
    std::map<long long, ComTradeArticle> out;
    for (const auto& [plu, a] : model_.Articles())
        out[plu] = {a.name, a.price.Text(), a.tax, a.unit};
    return out;
}

// Clears the model first, so the map given becomes the whole article list.
void ComTradeDevice::SetArticles(std::map<long long, ComTradeArticle> articles) {
    model_.RemoveAllArticles();
    for (const auto& [plu, a] : articles) model_.SetArticle(plu, ArticleOf(a));
}

int ComTradeDevice::Receipts() const { return model_.ReceiptsClosed(); }

// Each entry ends in CRLF. The whole text, header included, is converted to code page 852 only at
// the end.
std::string ComTradeDevice::ReadFileOf(const std::map<long long, ComTradeArticle>& articles,
                                       const FiscalDeviceModel* numbers) {
    std::string xml = "<?xml version=\"1.0\" standalone='no'?>\r\n<ArtikliRead>\r\n";
    for (const auto& [plu, a] : articles)
        xml += "<Artikal Des=\"" + a.des + "\" Vat=\"" + a.vat + "\" Price=\"" + a.price + "\">" +
               (numbers ? numbers->ListedNumber(plu) : std::to_string(plu)) + "</Artikal>\r\n";
    return rt::Utf8ToCp852(xml + "</ArtikliRead>\r\n");
}

// The file is read, removed and then recorded, so DataFile later returns exactly what this command
// consumed.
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
        // A fault for the exact command wins over the "*" one.
        if (auto it = faults_.find(command); it != faults_.end()) fault = it->second;
        else if (auto any = faults_.find("*"); any != faults_.end()) fault = any->second;
        // A scripted answer is used up by this command even when a fault answer or a gone fault
        // wins over it.
        if (!script_.empty()) {
            scripted = script_.front();
            script_.pop_front();
        }
    }
    // The command is recorded and its file removed, but nothing is carried out and answeredAt_
    // stays unchanged.
    if (fault.gone) return endpoint_.Remove(kCommand);
    // Holding applies only to "2"; for any other command a held fault changes nothing.
    if (fault.held && command == "2") {
        const auto lines = TakeData("ArtRacun.Xml");
        const auto payments = TakeData("Placanja.Xml");
        endpoint_.Remove(kCommand);
        std::function<void()> taken;
        {
            std::lock_guard lock(mutex_);
            // A missing data file is held as "". Issue then finds no root line in it and answers
            // "-27".
            held_ = {lines.value_or(""), payments.value_or("")};
            taken = onHeld_;
        }
        // Called outside the lock, so the callback may itself call Holding or PrintHeld, which
        // take mutex_.
        if (taken) taken();
        return;
    }
    // The command file leaves the folder once the command is done.
    if (!endpoint_.Pause(fault.printMs)) return;
    std::optional<std::string> given = fault.answer ? fault.answer : scripted;
    // A command refused is not carried out.
    std::string answer = given && *given != "0" ? *given : Model(command);
    if (given) answer = *given;
    endpoint_.Remove(kCommand);
    // A silent command has been carried out and its file removed, but no answer follows.
    if (fault.silent || !endpoint_.Pause(fault.delayMs)) return;
    endpoint_.Write(kAnswer, answer, fault.split, fault.pauseMs);
    // After answering, the endpoint is held so later commands get no response, as a program that
    // stopped would behave.
    if (fault.stopAfter) endpoint_.Hold(true);
    std::lock_guard lock(mutex_);
    answeredAt_ = std::chrono::steady_clock::now();
}

std::string ComTradeDevice::Issue(const std::string& lines, const std::string& payments) {
    static const QRegularExpression line(R"re(^\t<Plu kol="([^"]*)">(\d+)</Plu>$)re");
    static const QRegularExpression payment(R"re(^\t<Vrsta kol="([^"]*)">([123])</Vrsta>$)re");
    using Model = FiscalDeviceModel;
    // The entries between the root's tags, each a line of its own; none may be malformed.
    auto entries = [](const std::string& file, const char* root, const QRegularExpression& re) {
        std::vector<QRegularExpressionMatch> found;
        const QStringList rows = QString::fromStdString(file).split("\r\n");
        const QString open = QString("<%1>").arg(root), close = QString("</%1>").arg(root);
        const int from = int(rows.indexOf(open));
        if (from < 0) return std::optional<decltype(found)>();
        for (int i = from + 1; i < rows.size() && rows[i] != close; ++i) {
            auto m = re.match(rows[i]);
            if (!m.hasMatch()) return std::optional<decltype(found)>();
            found.push_back(m);
        }
        return std::optional(found);
    };
    const auto sold = entries(lines, "ArtRacun", line);
    const auto paid = entries(payments, "Placanja", payment);
    // The files are checked in full before the model opens a receipt, so a malformed file changes
    // nothing.
    if (!sold || !paid) return "-27";
    if (model_.Open() != Model::Result::Ok) return "-22";
    for (const auto& m : *sold) {
        const auto quantity = QuantityOf(m.captured(1).toStdString());
        const auto r = quantity ? model_.Sell(m.captured(2).toLongLong(), *quantity)
                                : Model::Result::BadQuantity;
        // The first failing line cancels the receipt, so the model is never left with one open.
        // For example, an unknown code answers "-28".
        if (r != Model::Result::Ok) {
            model_.Cancel();
            return CodeOf(r);
        }
    }
    for (const auto& m : *paid) {
        const auto amount = rt::Money::Parse(m.captured(1).toStdString());
        const QString kind = m.captured(2);
        // Kind "1" pays cash, "3" card and "2" cheque. An amount that does not parse counts as
        // TooMuch, and every payment failure answers "-34".
        const auto r = !amount ? Model::Result::TooMuch
                               : model_.AddPayment(kind == "1"   ? Model::Pay::Cash
                                                   : kind == "3" ? Model::Pay::Card
                                                                 : Model::Pay::Cheque,
                                                   *amount, kind.toStdString());
        if (r != Model::Result::Ok) {
            model_.Cancel();
            return "-34";
        }
    }
    const auto closed = model_.Close();
    // A receipt that cannot close is cancelled, and the failure code is still answered.
    if (closed != Model::Result::Ok) model_.Cancel();
    return CodeOf(closed);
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
    // These answer "0" without touching the model. An example of the open form is "0_5_2".
    if (open.match(cmd).hasMatch() || command == "3" || command == "p" || command == "4")
        return "0";
    // A command such as "d_010324_310324" answers "0"; any other "d_" text answers "-41".
    if (command.rfind("d_", 0) == 0) return period.match(cmd).hasMatch() ? "0" : "-41";
    // "1" only stages the articles in pending_, replacing any staged before; they reach the model
    // when "8" follows. With no Artikli.Xml it answers "-26".
    if (command == "1") {
        auto file = TakeData("Artikli.Xml");
        if (!file) return "-26";
        const QString text = QString::fromStdString(rt::Cp852ToUtf8(*file));
        std::lock_guard lock(mutex_);
        pending_.clear();
        for (auto it = plu.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const auto at = [&m](int i) { return m.captured(i).toStdString(); };
            // Keyed by the digits between the tags. Captures 1, 2, 3 and 5 become des, price, vat
            // and mes.
            pending_[std::stoll(at(6))] = {at(1), at(2), at(3), at(5)};
        }
        return "0";
    }
    if (command == "8") {
        std::lock_guard lock(mutex_);
        for (const auto& [n, a] : pending_) model_.SetArticle(n, ArticleOf(a));
        pending_.clear();
        return "0";
    }
    if (command == "2") {
        auto lines = TakeData("ArtRacun.Xml");
        auto payments = TakeData("Placanja.Xml");
        // Both files must have been written. If either is missing the answer is "-26", though any
        // file present has already been taken out of the folder.
        if (!lines || !payments) return "-26";
        return Issue(*lines, *payments);
    }
    if (command == "7") {
        model_.RemoveAllArticles();
        return "0";
    }
    if (command == "r") {
        std::string file;
        {
            std::lock_guard lock(mutex_);
            // A file set with SetReadFile wins over the list built from the model.
            file = readFile_ ? *readFile_ : ReadFileOf(Articles(), &model_);
        }
        endpoint_.Write("ArtikliRead.Xml", file);
        return "0";
    }
    // Any command not recognised above answers "1".
    return "1";
}

}  // namespace vt
