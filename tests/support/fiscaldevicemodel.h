#pragma once
// The fiscal state every simulated device keeps, whatever its protocol: a clock, articles
// by number or by name, the open receipt with its lines and payments, the close once paid,
// the day's totals per tax group and payment kind, the Z counter and a journal of what it
// printed. No I/O and no protocol: each family's front-end parses its requests and calls
// it. Safe to call from the simulator's thread and read from the test's.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/date.h"
#include "runtime/money.h"
#include "tests/support/linekill.h"

namespace vt {

class FiscalDeviceModel {
public:
    enum class Pay { Cash, Cheque, Card, Transfer };
    enum class Result { Ok, NoReceipt, ReceiptOpen, UnknownArticle, BadQuantity, TooMuch, NotPaid };

    struct Article {
        std::string name;
        std::string tax;  // the device's tax group, as its protocol writes it
        rt::Money price;
        std::string unit;
        double sold = 0;
    };
    struct Line {
        long long plu = 0;  // 0: sold by name
        std::string name;
        std::string tax;
        double quantity = 0;
        rt::Money price;
        rt::Money amount;
    };
    struct Payment {
        Pay kind = Pay::Cash;
        rt::Money amount;
    };
    // A receipt as the device closed it: its sale lines and payments, in order, and the
    // change it gave.
    struct ClosedReceipt {
        std::vector<Line> lines;
        std::vector<Payment> payments;
        rt::Money change;
    };
    struct DayTotals {
        int receipts = 0;
        rt::Money total;
        std::map<std::string, rt::Money> byTax;
        std::map<Pay, rt::Money> byKind;  // cash net of change, unless counted as handed
        rt::Money cashIn, cashOut;
    };
    // Journal lines the model itself prints, so tests can find a receipt's bounds.
    static constexpr const char* kReceiptStart = "FISKALNI ISECAK";
    static constexpr const char* kReceiptEnd = "KRAJ FISKALNOG ISECKA";

    // The clock runs with the computer's, moved by the difference SetClock asked for.
    void SetClock(const rt::Date& date, const std::string& hhmmss);
    std::pair<rt::Date, std::string> Clock() const;  // date, "HH:MM:SS"
    // Moves the clock on (or back), as a summer- or winter-time change does.
    void ShiftClock(std::chrono::seconds by);

    void SetArticle(long long plu, Article article);
    bool RemoveArticle(long long plu);
    void RemoveAllArticles();
    std::optional<Article> FindArticle(long long plu) const;
    // The number of the article of that name, 0 when there is none.
    long long FindByName(const std::string& name) const;
    std::map<long long, Article> Articles() const;

    // A receipt: opened with its header lines, sold by number (the table's name, tax and
    // price) or by name (the line's own), paid, closed when paid. Card, cheque and transfer
    // may not pay more than is due; cash gives change.
    Result Open(const std::vector<std::string>& header = {});
    Result Sell(long long plu, double quantity);
    Result SellItem(const std::string& name, const std::string& tax, rt::Money price,
                    double quantity);
    // label: how the journal names the payment (the protocol's own letter, say); the
    // kind's name when empty.
    Result AddPayment(Pay kind, rt::Money amount, const std::string& label = "");
    Result Close();
    // Pays what is still due in cash and closes.
    Result PayRestAndClose();
    // Drops the open receipt without a fiscal close (the device's cancel).
    Result Cancel();
    bool ReceiptOpen() const;
    std::vector<Line> Lines() const;
    std::vector<Payment> Payments() const;
    rt::Money Total() const;
    rt::Money Paid() const;
    rt::Money Due() const;  // total less paid, 0 when paid in full
    int ReceiptsClosed() const;
    // Every receipt closed, in order.
    std::vector<ClosedReceipt> ClosedReceipts() const;
    // The program that sends the lines, ended right after the device takes one of them.
    LineKill& Kill() { return kill_; }
    // From now on every sale line taken holds its reply back this long, as a slow device does.
    void SlowLines(int ms) { linePauseMs_ = ms; }
    // From now on the day's cash counts what was handed, change included, as some devices
    // report it.
    void CountCashAsHanded(bool on) {
        std::lock_guard lock(mu_);
        cashHanded_ = on;
    }

    // Cash put in (positive) or taken out (negative) of the drawer.
    void Deposit(rt::Money amount);
    rt::Money DrawerCash() const;
    // The interim report prints the day so far; the Z report prints it, counts it and
    // starts a new day. Both refuse while a receipt is open.
    Result XReport();
    Result ZReport();
    DayTotals Day() const;
    int ZCount() const;

    // Free text on the journal (non-fiscal lines, reports of the front-end's own).
    void Print(const std::string& line);
    std::vector<std::string> Journal() const;
    // Journal lines from the n-th receipt's start to its end (0-based); empty when absent.
    std::vector<std::string> Receipt(int n) const;

    // Cash put in and taken out since the device was made (never reset by a Z report).
    std::pair<rt::Money, rt::Money> CashInOutEver() const;

    // What a device keeps when it is switched off besides its articles: the open receipt
    // with its lines and payments, the day's totals, the receipt and Z counters and the
    // drawer, as text lines; Restore puts them back (lines that do not read are skipped).
    std::vector<std::string> State() const;
    void Restore(const std::vector<std::string>& lines);
    // f runs after every change of what the device keeps (articles, the receipt, the day,
    // the journal), on the thread that made it and before the front-end answers, so what it
    // keeps of the change is kept before anyone hears of it; null: nothing runs.
    void OnChange(std::function<void()> f);
    // The number the article lists give for plu: as written here, its decimal digits
    // otherwise. A device with bad data in its table lists "5.5" or "1e1".
    void ListAs(long long plu, std::string written);
    std::string ListedNumber(long long plu) const;

private:
    // Runs the change callback (outside the lock).
    void Changed();
    Result SellLocked(Line line);
    // After a sale line was kept: the kill or the pause set for it.
    void LineTaken(int count);
    rt::Money TotalLocked() const;
    rt::Money PaidLocked() const;
    Result CloseLocked();

    mutable std::mutex mu_;
    std::chrono::seconds clockOffset_{0};
    std::map<long long, Article> articles_;
    bool open_ = false;
    std::vector<Line> lines_;
    std::vector<Payment> payments_;
    int closed_ = 0;
    DayTotals day_;
    int zCount_ = 0;
    bool cashHanded_ = false;
    rt::Money drawer_;
    rt::Money everIn_, everOut_;
    std::vector<std::string> journal_;
    std::vector<ClosedReceipt> receipts_;
    LineKill kill_;
    std::atomic<int> linePauseMs_ = 0;
    std::function<void()> onChange_;
    std::map<long long, std::string> listedAs_;
};

}  // namespace vt
