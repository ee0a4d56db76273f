#pragma once
// A whole escape-framed fiscal printer on top of PosNetDevice, for the driver's tests:
// articles kept by name (count, find, add, delete one or all, defragment), the clock, a
// refusal code per command when a test asks for one, and the fiscal state of the kit's
// device model: the receipt opened under the header lines "#i" set, lines sold by name at
// their own price, the subtotal, payments, the close once paid (an end command without
// amounts pays the rest in cash), the day's totals by tax group, the Z counter and the
// journal.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fiscaldevicemodel.h"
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
    // The day's totals of tax groups 0..8 in hundredths, as "$t" gives them until the next
    // Z report (without it "$t" gives the day's sales by tax group).
    void SetTotals(std::vector<long long> totals);
    // What "%a" answers in its first field (0: all deleted).
    void SetDeleteAllResult(int result);
    void AddArticle(const std::string& name, long long price, int tax = 0, int unit = 0);
    std::map<std::string, PosNetArticle> Articles() const;
    int ZCount() const;
    int Defrags() const;
    // The receipts, the day and the journal.
    FiscalDeviceModel& Fiscal() { return fiscal_; }
    // The header lines the last "#i" set, trimmed, the empty ones left out.
    std::vector<std::string> Header() const;

private:
    PosNetAnswer Answer(const std::string& command, const vido::posnet::Params& p);
    PosNetAnswer Article(const std::string& command, const vido::posnet::Params& p);
    PosNetAnswer Receipt(const std::string& command, const vido::posnet::Params& p);
    PosNetAnswer End(const vido::posnet::Params& p);
    vido::posnet::Params DayTotals() const;

    mutable std::mutex mu_;
    std::map<std::string, int> refused_;
    std::vector<int> clock_{9, 3, 5, 8, 7};
    std::optional<std::vector<long long>> totals_;
    int deleteAll_ = 0;
    std::map<std::string, PosNetArticle> articles_;
    int defrags_ = 0;
    std::vector<std::string> header_;
    FiscalDeviceModel fiscal_;
};

}  // namespace vt
