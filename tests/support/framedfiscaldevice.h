#pragma once
// The model of a fiscal printer on the framed protocol, for tests and the demo: it answers
// one command at a time with its reply data and six status bytes, and keeps a clock, the
// programmed articles, the open receipt with its lines and payments, the day's totals, the
// drawer, the customer display and a journal of what it printed. No I/O: a transport
// (FramedDeviceLink behind a pseudo-terminal or a socket) feeds it.
// Amounts in replies are whole hundredths; amounts in requests carry a decimal point.

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/date.h"
#include "runtime/money.h"
#include "tests/support/framedresponder.h"

namespace vt {

class FramedFiscalDevice : public FramedResponder {
public:
    struct Article {
        std::string tax;  // one tax letter byte
        rt::Money price;
        std::string name;  // as programmed, in the device's table
        double sold = 0;
    };
    struct Line {
        int plu = 0;
        double quantity = 0;
        rt::Money amount;
    };
    struct DayTotals {
        int receipts = 0;
        rt::Money total, cash, cheque, card;
        std::map<std::string, rt::Money> byTax;  // tax letter -> turnover
    };

    static constexpr const char* kPassword = "7522";
    static constexpr int kTestPlu = 65000;

    FramedFiscalDevice();

    // One command: the reply's data; *status receives the six status bytes.
    std::string Handle(int command, std::string_view data, std::string* status) override;

    // Conditions the status bytes report.
    void SetPaperOut(bool on);
    void SetDisplayConnected(bool on);
    // Requests of this command whose data starts with prefix are refused ("command not
    // allowed") and not carried out; 0 refuses nothing.
    void SetRefused(int command, std::string prefix = "");
    // An article list that never ends: after the last article "N" keeps reading articles
    // that do not exist, each numbered one above the one before.
    void SetEndlessArticles(bool on);
    // The Gen200 model: its day-sums reply (110) has the cheque total in field 3 and the
    // card total in field 4 (the Galeb has them the other way round).
    void SetGen200(bool on);
    // Device clock, kept as an offset from the computer's.
    void SetClock(const rt::Date& date, const std::string& hhmmss);
    std::pair<rt::Date, std::string> Clock() const;

    void AddArticle(int plu, std::string tax, rt::Money price, std::string name);
    std::map<int, Article> Articles() const;
    bool ReceiptOpen() const;
    std::vector<Line> ReceiptLines() const;
    rt::Money ReceiptTotal() const;
    rt::Money ReceiptPaid() const;
    DayTotals Day() const;
    int ZCount() const;
    std::vector<std::string> Journal() const;
    std::vector<std::string> Display() const;  // two lines
    std::vector<std::string> Header() const;   // lines 6..9
    int DrawerOpened() const;
    rt::Money DrawerCash() const;
    // Every command number received, in order.
    std::vector<int> Commands() const;

private:
    enum Error { kNone, kBadCommand, kNotAllowed, kTooLarge };

    std::string Dispatch(int command, std::string_view data);
    std::string Articles107(std::string_view data);
    std::string ArticleRecord(std::map<int, Article>::const_iterator it) const;
    std::string OpenReceipt(std::string_view data);
    std::string SaleLine(std::string_view data);
    std::string Payment(std::string_view data);
    std::string CloseReceipt();
    std::string Report69(std::string_view data);
    std::string Deposit(std::string_view data);
    std::string StatusBytes() const;
    std::pair<rt::Date, std::string> DeviceClock() const;
    void Print(std::string line) { journal_.push_back(std::move(line)); }
    std::string Fail(Error e) {
        error_ = e;
        return "";
    }
    rt::Money Total() const;
    rt::Money Paid() const;

    mutable std::mutex mu_;
    Error error_ = kNone;
    bool paperOut_ = false;
    int refusedCommand_ = 0;
    std::string refusedPrefix_;
    bool gen200_ = false;
    bool endless_ = false;
    bool displayConnected_ = true;
    std::chrono::seconds clockOffset_{0};
    std::map<int, Article> articles_;
    int nextArticle_ = 0;  // PLU after the last one read with "F"/"N"
    bool receiptOpen_ = false;
    std::vector<Line> lines_;
    rt::Money card_, cheque_, cash_;
    DayTotals day_;
    int zCount_ = 0;
    rt::Money drawerCash_, cashIn_, cashOut_;
    int drawerOpened_ = 0;
    std::vector<std::string> journal_;
    std::vector<std::string> display_{"", ""};
    std::vector<std::string> header_{"", "", "", ""};
    std::vector<int> commands_;
};

}  // namespace vt
