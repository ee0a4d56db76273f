#pragma once
// A simulated HCP fiscal printer behind HcpDevice: the protocol front-end of the kit's
// FiscalDeviceModel, which keeps the clock, the article table, the open receipt and its
// payments, the day's totals, the Z counter and the journal. Its own are what only this
// protocol has: the option record, the receipt header, the customer display, drawer and
// paper. It answers the commands a driver sends and keeps the parameters of each, as it
// parsed them, for the tests to read.

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/fiscaldevicemodel.h"
#include "tests/support/hcpdevice.h"

namespace vt {

struct HcpArticle {
    std::string name;  // the device's letters
    int tax = 0;
    long long price = 0;  // hundredths
};

struct HcpPayment {
    long long amount = 0;  // hundredths
    int type = 0;
};

class HcpPrinter {
public:
    // The device's codes for an unknown article, a full article table, a payment without a
    // receipt, a quantity it refuses and parameters of the wrong length.
    static constexpr int kUnknownArticle = 18;
    static constexpr int kBadQuantity = 33;
    static constexpr int kTableFull = 19;
    static constexpr int kNoReceipt = 38;
    static constexpr int kBadLength = 101;
    // A Z report while a receipt is open.
    static constexpr int kCloseReceipt = 34;
    // An article programmed or repriced while a receipt is open.
    static constexpr int kReceiptBegun = 31;

    // Takes over the commands of device. capacity: articles the table holds; replyRoom:
    // bytes of article records one reply of 0x13 carries at most.
    explicit HcpPrinter(HcpDevice& device, std::size_t capacity = 100, std::size_t replyRoom = 200);

    // Milliseconds since 01.01.2000 00:00 of the device's clock, standing still. Until it is
    // set the clock is the model's, in the device's own time (an hour behind the
    // computer's, two in summer).
    void SetClock(unsigned long long ms);
    FiscalDeviceModel& Model() { return model_; }
    const FiscalDeviceModel& Model() const { return model_; }
    // The option record: two numbers and the options word.
    void SetOptions(unsigned long first, unsigned long second, unsigned long word);
    std::string Options() const;  // its 12 bytes
    void AddArticle(long long plu, const HcpArticle& article);
    // The article of that name (device letters) is refused as the table were full.
    void RefuseName(const std::string& name);
    // Once an open receipt holds `lines` sale lines, the device forgets the articles of these
    // names (device letters; none given: every article), once.
    void ForgetAfter(std::size_t lines, std::vector<std::string> names = {});
    std::map<long long, HcpArticle> Articles() const;
    // The receipt state's amount (field 1) is the receipt's total while it is being paid, not
    // what is still due, as some devices report it.
    void StateTellsTotal(bool on);

    std::string Header() const;  // the 473 bytes last programmed
    std::pair<std::string, std::string> Display() const;
    int DrawerOpened() const;
    int Feeds() const;
    // Sale lines the printer took, {PLU, thousandths}, over all receipts; voids have a
    // negative quantity.
    std::vector<std::pair<long long, long long>> Lines() const;
    std::vector<HcpPayment> Payments() const;
    bool ReceiptOpen() const;
    long long Due() const;  // hundredths still to pay on the open receipt
    int ReceiptsClosed() const;
    int XReports() const;
    int ZReports() const;
    // {first, last} of each periodic report, as milliseconds since 01.01.2000.
    std::vector<std::pair<unsigned long long, unsigned long long>> Periods() const;
    // The non-fiscal lines: position byte, style byte, 32 bytes of text. The journal holds
    // their text, blanks trimmed, and a rule after the document's last line.
    std::vector<std::string> TextLines() const;
    // The parameters of every request of the command, in order.
    std::vector<std::string> Params(int command) const;

private:
    using Handler = HcpAnswer (HcpPrinter::*)(std::string_view);
    void Serve(HcpDevice& device, int command, Handler handler);
    HcpAnswer Clock(std::string_view p);
    HcpAnswer ReadOptions(std::string_view p);
    HcpAnswer WriteOptions(std::string_view p);
    HcpAnswer SetHeader(std::string_view p);
    HcpAnswer ShowDisplay(std::string_view p);
    HcpAnswer OpenDrawer(std::string_view p);
    HcpAnswer Feed(std::string_view p);
    HcpAnswer AddPlu(std::string_view p);
    HcpAnswer SetPrice(std::string_view p);
    HcpAnswer DeletePlu(std::string_view p);
    HcpAnswer DeleteAll(std::string_view p);
    HcpAnswer GetPlu(std::string_view p);
    HcpAnswer Sell(std::string_view p);
    HcpAnswer Void(std::string_view p);
    HcpAnswer Pay(std::string_view p);
    HcpAnswer State(std::string_view p);
    HcpAnswer XReport(std::string_view p);
    HcpAnswer DayTotals(std::string_view p);
    HcpAnswer ZReport(std::string_view p);
    HcpAnswer PeriodReport(std::string_view p);
    HcpAnswer Text(std::string_view p);
    // The line of a sale or void: its article, or the error.
    HcpAnswer Line(std::string_view p, int sign);
    unsigned long long ClockMs() const;

    const std::size_t capacity_;
    const std::size_t replyRoom_;
    FiscalDeviceModel model_;
    mutable std::mutex mu_;
    bool clockSet_ = false;
    unsigned long long clock_ = 0;
    std::string options_ = std::string(12, '\0');
    std::string header_;
    std::pair<std::string, std::string> display_;
    int drawer_ = 0;
    int feeds_ = 0;
    std::vector<std::pair<long long, long long>> lines_;
    std::vector<HcpPayment> payments_;
    int xReports_ = 0;
    std::vector<std::pair<unsigned long long, unsigned long long>> periods_;
    std::vector<std::string> text_;
    std::map<int, std::vector<std::string>> params_;
    std::string refusedName_;
    std::size_t forgetAt_ = 0;
    bool stateTellsTotal_ = false;
    std::vector<std::string> forget_;
};

}  // namespace vt
