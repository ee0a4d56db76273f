/*
 * Emulates a cash register that takes work as files in a folder. The endpoint accepts a file only
 * when IsRequest and Due agree; Take then either handles a marker file or decodes a CP852 receipt,
 * parses it and drives model_ through Fiscalise. Files, parsed receipts, errors and drawer
 * openings are stored under mutex_ and read back as copies. Folder helpers remove a subfolder,
 * make it read-only, or recreate it writable.
 */
#include "tests/support/colibriregister.h"

#include <QRegularExpression>

#include <filesystem>
#include <tuple>

#include "runtime/codepage.h"
#include "runtime/text.h"

namespace vt {

namespace fs = std::filesystem;

namespace {

// Requests are .bon files under Bon/ plus the two UKasu marker files; every other name is left
// alone.
bool IsRequest(const std::string& name) {
    return (name.starts_with("Bon/") && name.ends_with(".bon")) || name == "UKasu/of.sys" ||
           name == "UKasu/ik.sys";
}

// The digits are a count of hundredths: "00012345" becomes 123.45.
rt::Money Hundredths(const QString& digits) { return rt::Money::FromPara(digits.toLongLong()); }

}  // namespace

ColibriRegister::ColibriRegister(const std::string& folder)
    : endpoint_([this](const std::string& name) { return IsRequest(name) && Due(name); },
                [this](const std::string& name, const std::string& bytes) { Take(name, bytes); },
                folder) {
    // Makes sure both request folders exist and are writable before any file arrives.
    RestoreFolder("Bon");
    RestoreFolder("UKasu");
}

std::pair<std::optional<ColibriRegister::Receipt>, std::string> ColibriRegister::Parse(
    const std::string& text) {
    // Records are a 100 header with 8-digit date, 6-digit time and 5-digit number, 200 article
    // lines with a 30-character name, and 300 tenders with an 8-digit amount and code 00, 01 or
    // 02.
    static const QRegularExpression header(R"(^100(\d{8})(\d{6})(\d{5})01$)");
    static const QRegularExpression article(R"(^200(.{30})(\d{8})(\d{8})00(\d{13})(\d{2})$)");
    static const QRegularExpression tender(R"(^300(\d{8})(0[012])$)");
    // Every record, the last too, must end in CR LF; the empty piece that split leaves after the
    // last one is dropped.
    if (!text.ends_with("\r\n")) return {std::nullopt, "no CR LF after the last record"};
    QStringList rows = QString::fromStdString(text).split("\r\n");
    rows.removeLast();
    Receipt r;
    for (int i = 0; i < rows.size(); ++i) {
        const QString& row = rows[i];
        const std::string at = "record " + std::to_string(i + 1) + ": ";
        if (i == 0) {
            auto m = header.match(row);
            if (!m.hasMatch()) return {std::nullopt, at + "no header"};
            r.date = m.captured(1).toStdString();
            r.time = m.captured(2).toStdString();
            r.number = m.captured(3).toStdString();
        } else if (auto m = article.match(row); m.hasMatch() && r.tenders.empty()) {
            r.lines.push_back({m.captured(1).toStdString(), Hundredths(m.captured(2)),
                               m.captured(3).toLongLong(), m.captured(4).toLongLong(),
                               m.captured(5).toInt()});
        } else if (auto t = tender.match(row); t.hasMatch() && r.tenders.size() < 3) {
            r.tenders.push_back({t.captured(2).toStdString(), Hundredths(t.captured(1))});
        } else {
            return {std::nullopt, at + "malformed: " + row.toStdString()};
        }
    }
    if (rows.isEmpty()) return {std::nullopt, "empty file"};
    return {r, ""};
}

bool ColibriRegister::Due(const std::string& name) {
    // slowMs_ is read once, before the lock; zero or less takes every file at once and forgets any
    // earlier sighting.
    const int slow = slowMs_;
    std::lock_guard lock(seenMutex_);
    if (slow <= 0) {
        seen_.erase(name);
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    // emplace keeps the first sighting's time, so the delay runs from when the file was first
    // seen; with 500 ms, polls at 0 and 300 ms return false and a poll at 600 ms returns true.
    const auto it = seen_.emplace(name, now).first;
    if (now - it->second < std::chrono::milliseconds(slow)) return false;
    seen_.erase(it);
    return true;
}

void ColibriRegister::Take(const std::string& name, const std::string& bytes) {
    // The file is listed once its effect is there, so a test that saw it sees the effect.
    std::optional<Receipt> receipt;
    std::string error;
    if (name == "UKasu/of.sys" || name == "UKasu/ik.sys") {
        // of.sys opens the drawer and is counted; ik.sys clears the model's articles; either one
        // must be empty.
        const bool drawer = name == "UKasu/of.sys";
        if (!drawer) model_.RemoveAllArticles();
        model_.Print(drawer ? "OTVARANJE FIOKE" : "BRISANJE ARTIKALA");
        if (!bytes.empty()) error = "a marker file with content";
        // This lock ends with the block, before the lock below is taken, so mutex_ is never locked
        // twice.
        std::lock_guard lock(mutex_);
        drawer_ += drawer ? 1 : 0;
    } else {
        // Receipt files are CP852 bytes, decoded to UTF-8 before they are parsed.
        std::tie(receipt, error) = Parse(rt::Cp852ToUtf8(bytes));
        if (receipt) Fiscalise(*receipt);
    }
    std::lock_guard lock(mutex_);
    if (receipt) receipts_.push_back(*receipt);
    if (!error.empty()) errors_.push_back(name + ": " + error);
    // Every taken file is listed, whether it parsed or not.
    files_.emplace_back(name, bytes);
}

void ColibriRegister::Fiscalise(const Receipt& r) {
    using Model = FiscalDeviceModel;
    model_.Open({"BON " + r.number});
    for (const BonArticle& a : r.lines) {
        // The name field is padded to 30 characters, hence the trim; the tax code is passed as
        // text.
        model_.SetArticle(a.plu, {rt::AllTrim(a.name), std::to_string(a.tax), a.price, ""});
        // The quantity is counted in thousandths: 1500 sells 1.5.
        model_.Sell(a.plu, double(a.quantity) / 1000);
    }
    for (const Tender& t : r.tenders)
        model_.AddPayment(t.code == "00"   ? Model::Pay::Cash
                          : t.code == "02" ? Model::Pay::Card
                                           : Model::Pay::Cheque,
                          t.amount, t.code);
    // The register takes what is still due in cash.
    model_.PayRestAndClose();
}

std::vector<std::pair<std::string, std::string>> ColibriRegister::Files() const {
    // Each reader gets a copy taken under mutex_, so it sees a fixed snapshot while Take may be
    // adding.
    std::lock_guard lock(mutex_);
    return files_;
}

std::vector<ColibriRegister::Receipt> ColibriRegister::Receipts() const {
    std::lock_guard lock(mutex_);
    return receipts_;
}

std::vector<std::string> ColibriRegister::Errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

int ColibriRegister::DrawerOpened() const {
    std::lock_guard lock(mutex_);
    return drawer_;
}

void ColibriRegister::RemoveFolder(const std::string& sub) {
    std::error_code ec;
    // Failures are ignored through the error code, so removing a missing folder does nothing.
    fs::remove_all(endpoint_.PathOf(sub), ec);
}

void ColibriRegister::ReadOnlyFolder(const std::string& sub) {
    std::error_code ec;
    // Replaces the mode with read and search only, so no new file can be written into the folder.
    fs::permissions(endpoint_.PathOf(sub),
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec,
                    ec);
}

void ColibriRegister::RestoreFolder(const std::string& sub) {
    std::error_code ec;
    fs::create_directories(endpoint_.PathOf(sub), ec);
    // Adds the owner's full rights back, undoing ReadOnlyFolder, after recreating a folder that
    // RemoveFolder deleted.
    fs::permissions(endpoint_.PathOf(sub), fs::perms::owner_all, fs::perm_options::add, ec);
}

}  // namespace vt
