#pragma once
// The DP 25 fiscal printer's command set over the framed protocol, for tests: it parses
// each request, keeps the fiscal state in the kit's device model and answers with the
// reply data and six status bytes (bit 7 of each set, 80 80 80 80 86 9A when all is well).
// The line side (FramedDeviceLink) and a pseudo-terminal or socket carry it.

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fiscaldevicemodel.h"
#include "tests/support/framedresponder.h"

namespace vt {

class Dp25Device : public FramedResponder {
public:
    std::string Handle(int command, std::string_view data, std::string* status) override;

    FiscalDeviceModel& Model() { return model_; }

    // A device condition that a status bit reports (10 x status byte + bit, byte from 1:
    // 30 no paper, 13 no display, 50/54/60 fiscal memory, 51/52/61/63/64 not set up).
    void SetCondition(int code, bool on);
    // No paper for n status requests (74) after the next `after` ones, then paper again.
    void SetPaperOutFor(int requests, int after = 0);
    // Requests of this command whose data starts with prefix are refused ("command not
    // allowed") and not carried out; 0 refuses nothing.
    void SetRefused(int command, std::string prefix = "");
    // Requests of 107 "N" keep answering the last article again (a device that never ends).
    void SetRepeatingList(bool on);
    // Articles read by "F"/"N" carry this tax byte instead of their own.
    void SetListTax(std::string tax);

    std::vector<std::string> Display() const;  // two lines, as received
    // Every request as "command:data", in order.
    std::vector<std::string> Requests() const;

private:
    enum Error { kNone, kSyntax, kBadCommand, kTooLarge, kNotAllowed };

    std::string Dispatch(int command, std::string_view data);
    std::string Articles(std::string_view data);
    std::string ArticleRecord(long long plu) const;
    std::string SaleLine(std::string_view data);
    std::string Payment(std::string_view data);
    std::string DayReport(std::string_view data);
    std::string StatusBytes() const;
    std::string Fail(Error e) {
        error_ = e;
        return "";
    }

    mutable std::mutex mu_;
    FiscalDeviceModel model_;
    Error error_ = kNone;
    std::map<int, bool> conditions_;
    int paperOutFor_ = 0;
    int paperAfter_ = 0;
    int refusedCommand_ = 0;
    std::string refusedPrefix_;
    bool repeating_ = false;
    std::string listTax_;
    long long nextArticle_ = 0;
    std::vector<std::string> display_{"", ""};
    std::vector<std::string> requests_;
};

}  // namespace vt
