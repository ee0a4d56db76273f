#pragma once
// The model of a fiscal printer on the framed protocol, for tests and the demo: it answers
// one command at a time with its reply data and six status bytes, and keeps a clock, the
// customer display and the header lines; the programmed articles, the open receipt with
// its lines and payments, the day's totals, the Z counter, the drawer and the journal of
// what it printed live in the kit's FiscalDeviceModel. No I/O: a transport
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
#include "tests/support/fiscaldevicemodel.h"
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

    // How one family of printers on this protocol differs: how payments (53) write their
    // sign, the interim report's data (69), the fields of the day-sums reply (110: "P" cash,
    // "D" card, "C" cheque, "T" the day's total, "0" a zero) and the open-receipt data (48)
    // the device accepts (empty: any carrying the password).
    struct Profile {
        bool signedPayments = true;
        std::string interimData = "2N";
        std::string daySums = "P0DCT";
        std::string openData;
    };
    static Profile GalebProfile() { return {}; }
    static Profile GpGalebProfile() { return {false, "2", "PDC00", "4;7522,5"}; }
    static Profile GpGaleb350Profile() { return {false, "2", "P0DC00", "4;7522,5"}; }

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
    // The article information (107 "I") answered with one field only, no count.
    void SetShortArticleInfo(bool on);
    // The Gen200 model: its day-sums reply (110) has the cheque total in field 3 and the
    // card total in field 4 (the Galeb has them the other way round).
    void SetGen200(bool on);
    void SetProfile(Profile profile);
    // Six status bytes every reply carries instead of the device's own; empty: its own.
    void SetStatus(std::string bytes);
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
    // The fiscal state behind the protocol.
    FiscalDeviceModel& Model() { return model_; }

private:
    enum Error { kNone, kBadCommand, kNotAllowed, kTooLarge };

    std::string Dispatch(int command, std::string_view data);
    std::string Articles107(std::string_view data);
    std::string ArticleRecord(long long plu, const FiscalDeviceModel::Article* a) const;
    std::string OpenReceipt(std::string_view data);
    std::string SaleLine(std::string_view data);
    std::string Payment(std::string_view data);
    std::string CloseReceipt();
    std::string Report69(std::string_view data);
    std::string Deposit(std::string_view data);
    std::string StatusBytes() const;
    void Print(const std::string& line) { model_.Print(line); }
    std::string Fail(Error e) {
        error_ = e;
        return "";
    }

    mutable std::mutex mu_;
    Error error_ = kNone;
    bool paperOut_ = false;
    int refusedCommand_ = 0;
    std::string refusedPrefix_;
    Profile profile_;
    std::string status_;
    bool endless_ = false;
    bool shortInfo_ = false;
    bool displayConnected_ = true;
    FiscalDeviceModel model_;
    long long nextArticle_ = 0;  // PLU after the last one read with "F"/"N"
    int drawerOpened_ = 0;
    std::vector<std::string> display_{"", ""};
    std::vector<std::string> header_{"", "", "", ""};
    std::vector<int> commands_;
};

}  // namespace vt
