#pragma once
// The drop-folder cash register on a watched temporary folder: it takes the receipt files
// the driver copies into "Bon" and the empty marker files in "UKasu" ("of.sys" opens the
// drawer, "ik.sys" deletes its articles) and keeps their effect in the kit's device model.
// A receipt file that does not parse is kept as an error for the test to fail on. Faults:
// a subfolder missing or read-only, a slow register that leaves each file lying a while.

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fiscaldevicemodel.h"
#include "tests/support/folderendpoint.h"

namespace vt {

class ColibriRegister {
public:
    struct Tender {
        std::string code;  // "00" cash, "01" cheque or transfer, "02" card
        rt::Money amount;
    };
    struct BonArticle {
        std::string name;  // 30 characters, as written
        rt::Money price;
        long long quantity = 0;  // thousandths
        long long plu = 0;
        int tax = 0;
    };
    struct Receipt {
        std::string date, time, number;  // "07032024", "090503", "00123"
        std::vector<BonArticle> lines;
        std::vector<Tender> tenders;
    };

    // folder: the one to watch ("": a temporary one).
    explicit ColibriRegister(const std::string& folder = "");

    bool IsValid() const { return endpoint_.IsValid(); }
    std::string Folder() const { return endpoint_.Folder(); }

    // A receipt file's records (UTF-8); the reason when one is malformed.
    static std::pair<std::optional<Receipt>, std::string> Parse(const std::string& text);

    // The files taken, in order: name ("Bon/00123.bon") and bytes.
    std::vector<std::pair<std::string, std::string>> Files() const;
    std::vector<Receipt> Receipts() const;
    std::vector<std::string> Errors() const;
    int DrawerOpened() const;
    FiscalDeviceModel& Device() { return model_; }
    // Returns once every file in the folders when called has been taken.
    void Drain() { endpoint_.Drain(); }

    // A slow register: each file lies in its folder at least ms before it is taken (0: at
    // once). Drain does not wait for a file still lying.
    void Slow(int ms) { slowMs_ = ms; }

    // Faults of a subfolder ("Bon", "UKasu"): gone, read-only, or as it should be.
    void RemoveFolder(const std::string& sub);
    void ReadOnlyFolder(const std::string& sub);
    void RestoreFolder(const std::string& sub);

private:
    // Whether the file has lain long enough to be taken.
    bool Due(const std::string& name);
    void Take(const std::string& name, const std::string& bytes);
    void Fiscalise(const Receipt& r);

    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> files_;
    std::vector<Receipt> receipts_;
    std::vector<std::string> errors_;
    int drawer_ = 0;
    FiscalDeviceModel model_;
    std::atomic<int> slowMs_{0};
    std::mutex seenMutex_;
    std::map<std::string, std::chrono::steady_clock::time_point> seen_;
    FolderEndpoint endpoint_;  // last: its thread stops before the model goes
};

}  // namespace vt
