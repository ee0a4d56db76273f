#pragma once
// The device program of the request-file driver, on a watched temporary folder: it takes
// each "P" + type + id + ".DAT" file and answers "Odgovor/V" + type + id + ".DAT" from a
// fiscal device model: the clock on "FDT", every command, receipts ("F") into the
// journal, texts ("N") printed, the open receipt on "FTS" in its own layout. Faults as a
// real one shows them: a late answer, none at all, a refusal with one or two texts, an
// answer written in pieces, an old answer left behind, answers cut short.

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fiscaldevicemodel.h"
#include "tests/support/folderendpoint.h"

namespace vt {

// How the device program answers one request.
struct LinkFault {
    int delayMs = 0;
    bool silent = false;                    // never answers
    std::optional<std::string> answer;      // in place of the model's (UTF-8)
    std::size_t split = std::string::npos;  // answer written in two pieces...
    int pauseMs = 0;                        // ...this far apart
    bool dropAnswer = false;                // carried out, the answer never written
    bool cut = false;                       // carried out, only the first piece written
    // Printing takes this long, the request kept in the folder meanwhile and removed once
    // printed; the answer follows delayMs after the removal.
    int printMs = 0;
    // Taken out of the folder at once and printed late, when PrintHeld says; the program
    // answers other requests meanwhile.
    bool held = false;

    static LinkFault Silent() {
        LinkFault f;
        f.silent = true;
        return f;
    }
};

class LinkDevice {
public:
    struct Request {
        std::string name;     // "PK0003E8.DAT"
        std::string content;  // the bytes as taken (code page 852)
    };

    // folder: the one to watch ("": a temporary one).
    explicit LinkDevice(const std::string& folder = "");

    bool IsValid() const { return endpoint_.IsValid(); }
    std::string Folder() const { return endpoint_.Folder(); }
    FolderEndpoint& Endpoint() { return endpoint_; }
    FiscalDeviceModel& Model() { return model_; }

    // The fault for every request of that key: a command ("FDT", "EKR"), "F" for receipts,
    // "N" for texts, "*" for any.
    void On(const std::string& key, const LinkFault& fault);
    // "x;F;" + text [+ ";" + second] for every request of that key.
    void Refuse(const std::string& key, const std::string& text, const std::string& second = "");
    // Answers for the next requests, in order, in place of the model's.
    void Script(const std::vector<std::string>& answers);
    void Clear();
    // An answer file standing in "Odgovor" before the next request.
    void LeaveAnswer(const std::string& name, const std::string& bytes);
    // Called on the program's thread when it has taken a request to print late (held).
    void OnHeld(std::function<void()> taken);
    // Whether a request taken to print late has not been printed yet.
    bool Holding() const;
    // Prints the request held and writes its answer, at once; false when none is held.
    bool PrintHeld();

    std::vector<Request> Requests() const;
    // Each request's text ("FDT", "EKR;;"), the receipts and texts by their type letter.
    std::vector<std::string> Commands() const;
    // When the last answer file was complete.
    std::chrono::steady_clock::time_point AnsweredAt() const;

    // An answer line of the article list for one article, its number as written.
    static std::string ListLine(const std::string& plu, const FiscalDeviceModel::Article& a);

private:
    void Take(const std::string& name, const std::string& bytes);
    std::string Model(const std::string& type, const std::string& text);
    std::string Command(const std::string& command, const std::string& data);
    std::string Receipt(const std::string& text);
    std::string Text(const std::string& text);

    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::vector<std::string> commands_;
    std::map<std::string, LinkFault> faults_;
    std::deque<std::string> script_;
    std::chrono::steady_clock::time_point answeredAt_;
    std::optional<Request> held_;
    std::function<void()> onHeld_;
    FiscalDeviceModel model_;
    FolderEndpoint endpoint_;  // last: its thread stops before the model goes
};

}  // namespace vt
