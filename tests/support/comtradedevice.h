#pragma once
// The device program of the exchange-folder driver, on a watched temporary folder: it
// takes MainIn.Dat with the data files written before it and answers MainOut.Dat from the
// kit's device model (articles from Artikli.Xml on "1" and "8", the receipt of
// ArtRacun.Xml and Placanja.Xml on "2", reports, "7", ArtikliRead.Xml on "r") or from a
// script, with the faults a real one
// shows: a late answer, none at all, an answer written in two pieces, an error code for
// one command, an answer file left over from before.

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fiscaldevicemodel.h"
#include "tests/support/folderendpoint.h"

namespace vt {

struct ComTradeArticle {
    std::string des;
    std::string price;
    std::string vat;
    std::string mes;
};

// How the device program answers one command.
struct ComTradeFault {
    int delayMs = 0;
    bool silent = false;                    // carries it out, never answers
    std::optional<std::string> answer;      // in place of the model's
    std::size_t split = std::string::npos;  // answer written in two pieces...
    int pauseMs = 0;                        // ...this far apart
    bool gone = false;                      // the program stopped: nothing done, no answer
    bool stopAfter = false;                 // the program stops once it has answered
    // Carrying it out takes this long, MainIn.Dat kept in the folder meanwhile and removed
    // once done; the answer follows delayMs after the removal.
    int printMs = 0;
    // The receipt ("2") taken out of the folder at once with its data files and issued late,
    // when PrintHeld says; the program answers other commands meanwhile.
    bool held = false;
};

class ComTradeDevice {
public:
    // folder: the one to watch ("": a temporary one).
    explicit ComTradeDevice(const std::string& folder = "");

    bool IsValid() const { return endpoint_.IsValid(); }
    std::string Folder() const { return endpoint_.Folder(); }
    FolderEndpoint& Endpoint() { return endpoint_; }

    // The fault for every request whose command is exactly that text ("*": any).
    void On(const std::string& command, const ComTradeFault& fault);
    // Answers for the next requests, in order, in place of the model's.
    void Script(const std::vector<std::string>& answers);
    // An answer file standing in the folder before the next request.
    void LeaveAnswer(const std::string& bytes);
    // What "r" writes as ArtikliRead.Xml in place of the model's list.
    void SetReadFile(const std::string& bytes);
    // Called on the program's thread when it has taken a receipt to issue late (held).
    void OnHeld(std::function<void()> taken);
    // Whether a receipt taken to issue late has not been issued yet.
    bool Holding() const;
    // Issues the receipt held and writes its answer, at once; false when none is held.
    bool PrintHeld();

    // The command texts taken, in order.
    std::vector<std::string> Commands() const;
    // The bytes of a data file as it was taken with a command ("" when none was).
    std::string DataFile(const std::string& name) const;
    std::map<long long, ComTradeArticle> Articles() const;
    void SetArticles(std::map<long long, ComTradeArticle> articles);
    int Receipts() const;
    // The device's fiscal state: its articles, receipts and journal.
    FiscalDeviceModel& Device() { return model_; }
    // When the last answer file was complete.
    std::chrono::steady_clock::time_point AnsweredAt() const;

    // ArtikliRead.Xml of these articles, in code page 852 without an encoding named; each
    // number as `numbers` lists it, when given.
    static std::string ReadFileOf(const std::map<long long, ComTradeArticle>& articles,
                                  const FiscalDeviceModel* numbers = nullptr);

private:
    void Take(const std::string& command);
    std::string Model(const std::string& command);
    // Takes a data file out of the folder; none when the driver wrote none.
    std::optional<std::string> TakeData(const std::string& name);
    // The receipt of the two files through the model; the answer code.
    std::string Issue(const std::string& lines, const std::string& payments);

    mutable std::mutex mutex_;
    std::vector<std::string> commands_;
    std::map<std::string, std::string> data_;
    std::map<std::string, ComTradeFault> faults_;
    std::deque<std::string> script_;
    std::optional<std::string> readFile_;
    FiscalDeviceModel model_;
    std::map<long long, ComTradeArticle> pending_;
    std::chrono::steady_clock::time_point answeredAt_;
    // A receipt ("2") taken to be carried out late: its lines and payments.
    std::optional<std::pair<std::string, std::string>> held_;
    std::function<void()> onHeld_;
    FolderEndpoint endpoint_;  // last: its thread stops before the model goes
};

}  // namespace vt
