#pragma once
// A whole escape-framed fiscal printer on top of PosNetDevice, for the driver's command
// tests: articles kept by name (count, find, add, delete one or all, defragment), the
// clock, the day's totals by tax group and the Z counter, the receipt commands, the
// status byte and a refusal code per command when a test asks for one.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/posnetdevice.h"

namespace vt {

struct PosNetArticle {
    long long price = 0;  // hundredths
    int tax = 0;
    int unit = 0;
};

class PosNetModel {
public:
    // Installs its handlers on the device.
    explicit PosNetModel(PosNetDevice& device);

    // Refuses the command with the code from now on (0: answers again).
    void Refuse(const std::string& command, int code);
    // The device's clock as "$c" gives it: year (two digits), month, day, hour, minute.
    void SetClock(std::vector<int> fields);
    // The day's totals of tax groups 0..8 in hundredths, as "$t" gives them.
    void SetTotals(std::vector<long long> totals);
    // What "%a" answers in its first field (0: all deleted).
    void SetDeleteAllResult(int result);
    void AddArticle(const std::string& name, long long price, int tax = 0, int unit = 0);
    std::map<std::string, PosNetArticle> Articles() const;
    int ZCount() const;
    int Defrags() const;

private:
    PosNetAnswer Answer(const std::string& command, const vido::posnet::Params& p);
    PosNetAnswer Article(const std::string& command, const vido::posnet::Params& p);

    mutable std::mutex mu_;
    std::map<std::string, int> refused_;
    std::vector<int> clock_{9, 3, 5, 8, 7};
    std::vector<long long> totals_ = std::vector<long long>(9, 0);
    int deleteAll_ = 0;
    std::map<std::string, PosNetArticle> articles_;
    int zCount_ = 0;
    int defrags_ = 0;
    bool receiptOpen_ = false;
    long long receiptSum_ = 0;
};

}  // namespace vt
