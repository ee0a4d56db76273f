#pragma once
// The operations through which the start-up routine, the sale window, the main loop and
// the login dialog drive any fiscal device. Every driver family derives from TFpDriver
// and overrides what its device can do; an operation a device lacks answers with its
// failure value and tells the cashier so. The start-up routine creates drivers by class
// name ("T" + Pos_Driver) through the registry below, which the program fills at start.

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/date.h"
#include "runtime/money.h"
#include "runtime/value.h"

namespace vido {

class TType;
class THash;
class TProgBar;

// The five construction arguments, filled from the settings row; NIL = the driver's own
// default (and, for Create, "keep what Init stored").
struct FpArgs {
    rt::Value file;   // cFile: device file or exchange folder
    rt::Value ip;     // cIp: network address
    rt::Value port;   // nPort: serial port number or TCP port
    rt::Value speed;  // nSpeed: baud rate
    rt::Value cyr;    // lCyr: true = the device prints in its Cyrillic table
};

// What a driver's ArtikleCitaj fills: the device-articles screen's list (SIFRA, NAZIV,
// TARIFA, CENA, STT) and its progress bar (may be null).
class FpArticleScreen {
public:
    virtual ~FpArticleScreen() = default;
    virtual THash& Hs() = 0;
    virtual TProgBar* ProgBar() = 0;
    // A record of the device's list the driver left off it, by its number and name as the
    // device wrote them ("5.5", "1e1", ""; for a device that numbers its list by place, that
    // place): a number that is no article number of the device or does not rise where the
    // device gives its articles by rising number, or a name, price or tax group that does not
    // read. Nothing on the list stands for it, so no action of the screen reaches it or
    // another article under a cut number. The reading goes on past it.
    virtual void Unlisted(const std::string& number, const std::string& name) {
        (void)number;
        (void)name;
    }
    // The reading ended short of the device's own end of its list (an exchange failed, a
    // reply did not read, the device began to give its records again): the articles past the
    // last one read are not known.
    virtual void Unfinished() {}
};

// Name of the extra logical pair Racun adds to the payment record it returns: true when
// the device confirmed the fiscal receipt as completed.
inline constexpr const char* kFpCompleted = "ZAVRSEN";
// Name of the text pair Racun adds when the receipt was not completed: what stopped it,
// for the cashier.
inline constexpr const char* kFpStopped = "PREKID";

// Whether the device printed a receipt begun at a mark (ReceiptMark). Open: not printed, and
// the device still holds a receipt open, which closing it may yet print. Unknown: the device
// answered and cannot tell. Silent: it did not answer, or a request of the receipt is still
// within its answer limit: nothing is known, so nothing may be decided on it.
enum class FpPrinted { No, Yes, Unknown, Open, Silent };

// What the device tells of the receipt begun at a mark, asked once.
struct FpLastReceipt {
    FpLastReceipt() = default;
    FpLastReceipt(FpPrinted p, std::optional<rt::Money> f = std::nullopt, bool unread = false)
        : printed(p), finished(f), figuresUnread(unread) {}

    FpPrinted printed = FpPrinted::Unknown;
    // What the device's figures show it finished since the mark (its takings' growth), where
    // they tell an amount: nothing for No, the receipt's amount for Yes, another amount when
    // they cannot say which receipt it was.
    std::optional<rt::Money> finished;
    // The device keeps figures that tell it (the mark was read) but did not give them now: a
    // word given without them waits until they can be read.
    bool figuresUnread = false;
};

// What a device tells that knows only whether the receipt was printed (all of it or nothing).
FpLastReceipt FpLastReceiptOf(FpPrinted printed, rt::Money amount);

class TFpDriver {
public:
    virtual ~TFpDriver() = default;

    // Lamps: evaluated with true right before a write (Tx) or a wait for a reply (Rx) and
    // with false right after. Default: do nothing.
    std::function<void(bool)> SetRx = [](bool) {};
    std::function<void(bool)> SetTx = [](bool) {};
    // True while the port or connection is held open.
    bool lConnected = false;

    // The class name the registry knows the driver by ("TFpTest").
    virtual std::string ClassName() const = 0;

    // New runs Init with the five arguments; Create replaces what a given argument names
    // and sets the device's application limits (SysApp:MaxKusurCek, SysApp:MaxLength).
    virtual void Init(const FpArgs& args) = 0;
    virtual void Create(const FpArgs& given = {}) = 0;
    virtual bool Open() = 0;
    virtual bool Close() = 0;
    virtual void Destroy() {}

    // The device's date and time ("HH:MM:SS"); a driver without a readable clock returns
    // its arguments, a failure the empty date with "__:__:__".
    // An empty date or time stands for a missing argument.
    virtual std::pair<rt::Date, std::string> Vreme(const rt::Date& date = {},
                                                   const std::string& time = {}) = 0;
    // Whether a fiscal receipt is open on the device and what is still unpaid on it.
    virtual std::pair<bool, rt::Money> RacunInfo();
    virtual bool RacunPlati(rt::Money amount);
    // What the device shows before the receipt of the document begins that tells later
    // whether it was printed: a figure that grows by the amount of every receipt it closes
    // (its day's takings in para), or what names the receipt's answer; -1 when the device
    // cannot tell, kMarkUnread when it can but refused to, kMarkSilent when it did not answer:
    // nothing is sent on either, or its printing could never be told.
    virtual long long ReceiptMark(const std::string& dokId);
    static constexpr long long kMarkUnread = -2;
    static constexpr long long kMarkSilent = -3;
    static bool MarkUnread(long long mark) { return mark == kMarkUnread || mark == kMarkSilent; }
    // What the device tells of a receipt of that amount begun at mark, asked once (some
    // devices tell what they know of the last receipt only once, and every question of a
    // silent device costs a limit).
    virtual FpLastReceipt LastReceipt(long long mark, rt::Money amount);
    FpPrinted Printed(long long mark, rt::Money amount) {
        return LastReceipt(mark, amount).printed;
    }
    // The longest the start's check (Open, Vreme, RacunInfo) waits for a device that does not
    // answer, in ms, before the driver gives up or asks the cashier; 0 for a device that is
    // never waited for. The start tells it the cashier while the device is checked.
    virtual long long CheckLimitMs() const { return kCheckLimitMs; }
    static constexpr long long kCheckLimitMs = 30'000;
    // What a check spends besides its drivers' waits (ports, files, the answer's reading).
    static constexpr long long kCheckSlackMs = 1'000;
    // True for a driver that records each sale command in the receipt's note before it sends
    // it (NoteSent): a noted receipt with nothing recorded had nothing of it sent.
    virtual bool WritesAhead() const { return false; }
    // True for a driver that reaches its device through a folder the device maker's program
    // watches (the device-file setting names that folder): the start tells that folder.
    virtual bool ThroughFolder() const { return false; }
    // True for a driver that hands the device program the receipt's document whole: nothing
    // of it or all of it can have been printed, never a beginning of its lines.
    virtual bool TakesWhole() const { return false; }
    // True for a driver whose document carries its payment (a request file): a document sent
    // was paid, so the device can have finished its receipt.
    virtual bool PaysWithDocument() const { return TakesWhole(); }
    // Takes on the receipt open on the device as the one an earlier run of the program began
    // for the document and left unfinished: true when the device holds the beginning of the
    // document's lines, so that closing it goes on from there without selling a line twice.
    virtual bool ResumeReceipt(const std::string& dokId);

    // Two lines on the customer display; both empty clears it.
    virtual bool Poruka(const std::string& line1 = "", const std::string& line2 = "");
    // Prints the fiscal receipt of the document's stored lines and settles the payment.
    // Returns the payment record's {name, value} pairs as settled, plus kFpCompleted.
    virtual rt::Value Racun(QWidget* owner, const std::string& dokId, TType& pay) = 0;
    // A non-fiscal printout, one printed line per element; nothing for an empty list.
    virtual void Tekst(const std::vector<std::string>& lines = {});
    // "D" daily (Z), "P" interim (X), "R" periodic from od to to, "A" articles.
    virtual bool Izvestaj(QWidget* owner, const std::string& tip, const rt::Date& od = {},
                          const rt::Date& to = {});
    virtual bool Letnje();
    virtual bool Zimsko();
    virtual bool Fioka();
    virtual bool Papir(int lines = 1);
    virtual rt::Value Depozit(rt::Money amount);
    virtual bool Status(const rt::Value& arg = {});
    virtual bool ArtikalTest();
    // plu: the article number as the list holds it, whole; a driver sends it only when its
    // device's protocol carries that number (PluWithin), never another one.
    virtual bool ArtikalBrisi(long long plu, const std::string& naziv);
    // False for a device with no command that deletes one article: ArtikalBrisi only says
    // so, and the device-articles screen says it once for all its articles.
    virtual bool DeletesOneArticle() const { return true; }
    virtual void ArtikleCitaj(FpArticleScreen& screen);
    virtual rt::Value ArtikleBrisi();

protected:
    // Shows that this device has no such operation; the caller returns its failure value.
    void Unsupported(const std::string& operation) const;
    // False, after telling the cashier, for an article number outside 1..max, the numbers
    // the device's protocol carries: nothing goes to the device then.
    bool PluWithin(long long plu, long long max) const;
};

// What Racun returns: the payment record's pairs as they stand, plus {kFpCompleted, completed}
// and, when stopped is not empty, {kFpStopped, stopped}. The record itself is left as it is.
rt::Value FpRacunResult(const TType& pay, bool completed, const std::string& stopped = "");
// The kFpStopped text of what Racun returned; empty when there is none.
std::string FpStoppedText(const rt::Value& pairs);

using FpFactory = std::function<std::unique_ptr<TFpDriver>()>;

// Registers a driver class under its class name ("TFpGaleb"); the program does this once
// at start for every family it is built with.
void RegisterFpDriver(const std::string& className, FpFactory factory);
// A new driver of that class (names compared without case, blanks trimmed), or null.
std::unique_ptr<TFpDriver> NewFpDriver(const std::string& className);
// New with the five arguments: a new driver of that class with its Init run, or null.
std::unique_ptr<TFpDriver> NewFpDriver(const std::string& className, const FpArgs& args);
// The registered class names, for the settings dialog and the messages.
std::vector<std::string> FpDriverNames();

}  // namespace vido
