/*
 * Plays the device program for the request-file driver: the folder endpoint calls Take for each
 * file whose name passes IsRequest. Take records the request and, under mutex_, picks the fault
 * for its key (exact key first, then "*") and the next scripted answer. It then carries out the
 * fault and writes the answer to "Odgovor/V" plus the name after its first letter, in code page
 * 852. Answers neither scripted nor set by the fault come from Model, which routes receipts, texts
 * and commands to the fiscal model. Held requests wait in held_ until PrintHeld answers them.
 */
#include "tests/support/linkdevice.h"

#include <algorithm>
#include <filesystem>

#include "runtime/codepage.h"
#include "runtime/money.h"
#include "runtime/number.h"
#include "runtime/text.h"

namespace vt {

namespace {

constexpr const char* kOk = "0;T;";

bool IsRequest(const std::string& name) {
    // Twelve characters, a leading "P" and ".DAT" from index 8: "PK0003E8.DAT" passes, with its
    // type letter at index 1.
    return name.size() == 12 && name[0] == 'P' && name.substr(8) == ".DAT";
}

std::vector<std::string> Fields(const std::string& line) { return rt::Split(line, ";"); }

// A missing field reads as empty, so short lines never index out of range.
std::string At(const std::vector<std::string>& f, std::size_t i) {
    return i < f.size() ? f[i] : std::string();
}

// An amount that does not parse counts as zero.
rt::Money Amount(const std::string& text) {
    return rt::Money::Parse(rt::AllTrim(text)).value_or(rt::Money());
}

std::string Refused(const char* text) { return std::string("0;F;") + text; }

}  // namespace

LinkDevice::LinkDevice(const std::string& folder)
    : endpoint_(
          IsRequest,
          [this](const std::string& name, const std::string& bytes) { Take(name, bytes); },
          folder) {
    endpoint_.LeaveTaken(true);  // Take removes each request once it is done
    std::error_code ec;
    // The answer folder exists before the first request; a failure to create it is ignored here.
    std::filesystem::create_directories(endpoint_.PathOf("Odgovor"), ec);
}

void LinkDevice::On(const std::string& key, const LinkFault& fault) {
    std::lock_guard lock(mutex_);
    faults_[key] = fault;
}

void LinkDevice::Refuse(const std::string& key, const std::string& text,
                        const std::string& second) {
    LinkFault fault;
    // Starts with "x;F;", unlike the model's own refusals, which start with "0;F;".
    fault.answer = "x;F;" + text + (second.empty() ? "" : ";" + second);
    On(key, fault);
}

void LinkDevice::Script(const std::vector<std::string>& answers) {
    std::lock_guard lock(mutex_);
    // Replaces any answers left over from an earlier script.
    script_.assign(answers.begin(), answers.end());
}

void LinkDevice::Clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
    script_.clear();
}

void LinkDevice::LeaveAnswer(const std::string& name, const std::string& bytes) {
    endpoint_.Write("Odgovor/" + name, bytes);
}

void LinkDevice::OnHeld(std::function<void()> taken) {
    std::lock_guard lock(mutex_);
    onHeld_ = std::move(taken);
}

bool LinkDevice::Holding() const {
    std::lock_guard lock(mutex_);
    return held_.has_value();
}

bool LinkDevice::PrintHeld() {
    std::optional<Request> held;
    {
        std::lock_guard lock(mutex_);
        // Taken out under the lock, so a second call finds nothing and returns false; the model
        // then runs outside the lock.
        held.swap(held_);
    }
    if (!held) return false;
    // The answer file swaps the leading "P" for "V": "PK0003E8.DAT" is answered in
    // "Odgovor/VK0003E8.DAT".
    const std::string answer = Model(held->name.substr(1, 1), rt::Cp852ToUtf8(held->content));
    endpoint_.Write("Odgovor/V" + held->name.substr(1), rt::Utf8ToCp852(answer));
    std::lock_guard lock(mutex_);
    answeredAt_ = std::chrono::steady_clock::now();
    return true;
}

std::vector<LinkDevice::Request> LinkDevice::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> LinkDevice::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

std::chrono::steady_clock::time_point LinkDevice::AnsweredAt() const {
    std::lock_guard lock(mutex_);
    return answeredAt_;
}

std::string LinkDevice::ListLine(const std::string& plu, const FiscalDeviceModel::Article& a) {
    return "A;T;" + plu + ";0;" + a.name + ";" + a.tax + ";" + a.price.Text() + "\r\n";
}

void LinkDevice::Take(const std::string& name, const std::string& bytes) {
    const std::string type = name.substr(1, 1);
    const std::string text = rt::Cp852ToUtf8(bytes);
    // Commands are keyed by their first field ("EKR;;" gives "EKR"); receipts and texts are keyed
    // by their type letter.
    const std::string key = type == "K" ? At(Fields(text), 0) : type;
    LinkFault fault;
    std::optional<std::string> scripted;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({name, bytes});
        commands_.push_back(type == "K" ? text : type);
        if (auto it = faults_.find(key); it != faults_.end()) fault = it->second;
        else if (auto any = faults_.find("*"); any != faults_.end()) fault = any->second;
        // Every request consumes the script in the order taken, silent and held ones included, so
        // those use up an entry that is never written.
        if (!script_.empty()) {
            scripted = script_.front();
            script_.pop_front();
        }
    }
    // A silent program is not running: it takes the file and does nothing with it.
    if (fault.silent) return endpoint_.Remove(name);
    if (fault.held) {
        endpoint_.Remove(name);
        std::function<void()> taken;
        {
            std::lock_guard lock(mutex_);
            held_ = Request{name, bytes};
            taken = onHeld_;
        }
        if (taken) taken();
        return;
    }
    // The request leaves the folder once printed.
    if (!endpoint_.Pause(fault.printMs)) return;
    // The scripted answer comes first, then the fault's, then the model's; with either of the
    // first two the model never runs and its state stays as it was.
    std::string answer = scripted ? *scripted : fault.answer ? *fault.answer : Model(type, text);
    endpoint_.Remove(name);
    // With dropAnswer the model has already acted and the request is gone, but no answer file
    // appears and answeredAt_ keeps its old time.
    if (fault.dropAnswer || !endpoint_.Pause(fault.delayMs)) return;
    // A program that stops while writing leaves the first piece behind.
    if (fault.cut) answer = answer.substr(0, std::min(fault.split, answer.size()));
    // If not cut, the endpoint gets split and pauseMs to write the answer in two pieces; if cut,
    // it gets npos and writes one piece.
    endpoint_.Write("Odgovor/V" + name.substr(1), rt::Utf8ToCp852(answer),
                    fault.cut ? std::string::npos : fault.split, fault.pauseMs);
    std::lock_guard lock(mutex_);
    // Set only after an answer file is written; silent, held and dropped requests leave it
    // unchanged.
    answeredAt_ = std::chrono::steady_clock::now();
}

std::string LinkDevice::Model(const std::string& type, const std::string& text) {
    if (type == "F") return Receipt(text);
    if (type == "N") return Text(text);
    const std::size_t cut = text.find(';');
    // Splits at the first ';': "EKR;;" gives command "EKR" and data ";", and a text with no ';'
    // gives empty data.
    return Command(text.substr(0, cut), cut == std::string::npos ? "" : text.substr(cut + 1));
}

std::string LinkDevice::Command(const std::string& command, const std::string& data) {
    using R = FiscalDeviceModel::Result;
    if (command == "FDT") {
        const auto [date, time] = model_.Clock();
        return std::string(kOk) + date.ToDtos() + ";" + time;
    }
    // Accepted without touching the model.
    if (command == "ROL" || command == "EKR" || command == "OTF") return kOk;
    if (command == "DEP") {
        model_.Deposit(Amount(data));
        return kOk;
    }
    // Both reports are refused while the model reports a receipt open.
    if (command == "IZD") return model_.ZReport() == R::Ok ? kOk : Refused("Otvoren racun");
    if (command == "IZP") return model_.XReport() == R::Ok ? kOk : Refused("Otvoren racun");
    if (command == "IZR" || command == "IZA") {
        model_.Print(command + " " + data);
        return kOk;
    }
    if (command == "VRE") return data == "L" || data == "Z" ? kOk : Refused("Pogresan podatak");
    if (command == "ATA") {
        // A fixed test article under number 99999.
        model_.SetArticle(99999, {"TEST ARTIKAL", "2", rt::Money::FromPara(100), "KOM"});
        return kOk;
    }
    if (command == "ABR") {
        // Only "#" followed by the number is accepted: "#12" removes article 12, while a bare "#"
        // or a number without "#" is refused; atoll of non-digits gives 0.
        const bool gone =
            data.size() > 1 && data[0] == '#' && model_.RemoveArticle(std::atoll(data.c_str() + 1));
        return gone ? kOk : Refused("Nepostojeci artikal");
    }
    if (command == "ACS") {
        std::string list;
        // No "0;T;" prefix: the answer is the list itself, one ListLine per article, and empty
        // when there are none.
        for (const auto& [plu, a] : model_.Articles())
            list += ListLine(model_.ListedNumber(plu), a);
        return list;
    }
    if (command == "ABS") {
        model_.RemoveAllArticles();
        return kOk;
    }
    if (command == "FTS")
        return std::string(model_.ReceiptOpen() ? "T" : "F") + ";" + model_.Due().Text() + "\r\n";
    if (command == "FTP") {
        if (!model_.ReceiptOpen()) return Refused("Nema otvorenog racuna");
        // The first field is paid in cash and the receipt closed; the answer carries the amount
        // due after closing.
        model_.AddPayment(FiscalDeviceModel::Pay::Cash, Amount(At(Fields(data), 0)));
        return model_.Close() == R::Ok ? std::string(kOk) + model_.Due().Text() + ";"
                                       : Refused("Racun nije placen");
    }
    return Refused("Nepoznata komanda");
}

std::string LinkDevice::Receipt(const std::string& text) {
    using R = FiscalDeviceModel::Result;
    using Pay = FiscalDeviceModel::Pay;
    // The head line must start with "INF", and its fields 1 and 2 go into the opening texts; then
    // "PRO" lines of six fields sell (fields 2 and 3 as given, price 5, quantity 4), and one "UPL"
    // line of four fields, only as the last line, pays cash from field 1, cheque from 2 and card
    // from 3.
    const std::vector<std::string> lines = rt::Split(text, "\r\n");
    if (lines.empty() || At(Fields(lines.front()), 0) != "INF")
        return Refused("Nedostaje zaglavlje");
    const auto head = Fields(lines.front());
    if (model_.Open({"KASIR " + At(head, 1), "RACUN " + At(head, 2)}) != R::Ok)
        return Refused("Otvoren racun");
    R result = R::Ok;
    bool paid = false;
    // The loop stops at the first failing line; any line that is neither a six-field PRO nor a
    // final four-field UPL fails with BadQuantity.
    for (std::size_t i = 1; i < lines.size() && result == R::Ok; ++i) {
        const auto f = Fields(lines[i]);
        if (At(f, 0) == "PRO" && f.size() == 6) {
            result = model_.SellItem(At(f, 2), At(f, 3), Amount(At(f, 5)),
                                     rt::ParseNumber(At(f, 4)).value());
        } else if (At(f, 0) == "UPL" && f.size() == 4 && i + 1 == lines.size()) {
            // Cash last: it alone may give change.
            const std::pair<Pay, std::size_t> parts[] = {
                {Pay::Cheque, 2}, {Pay::Card, 3}, {Pay::Cash, 1}};
            // Parts of zero are skipped.
            for (const auto& [kind, field] : parts)
                if (result == R::Ok && !Amount(At(f, field)).IsZero())
                    result = model_.AddPayment(kind, Amount(At(f, field)));
            paid = true;
        } else {
            result = R::BadQuantity;
        }
    }
    // Without a UPL line the receipt is never closed, even when every sale went through, so it is
    // cancelled and refused.
    if (result == R::Ok && paid) result = model_.Close();
    if (result == R::Ok && paid) return kOk;
    // Any failure, at a sale, a payment or the close, cancels the receipt this request opened.
    model_.Cancel();
    return Refused("Neispravan racun");
}

std::string LinkDevice::Text(const std::string& text) {
    // Empty lines are skipped; each other line is printed as it stands.
    for (const std::string& line : rt::Split(text, "\r\n"))
        if (!line.empty()) model_.Print(line);
    return kOk;
}

}  // namespace vt
