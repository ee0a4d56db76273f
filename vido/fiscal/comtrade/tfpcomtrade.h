#pragma once
// Fiscal devices run by the maker's own program on this machine. The driver never talks
// to the device: every request is a command file (with its data files first) placed in
// the folder the device program watches, and the device program's answer file carries
// the result code. Files reach that folder complete: they are written in the staging
// folder (SysApp:Path + "/Temp") and copied over. The answer file names no request: it is
// the answer of the oldest request not answered yet, in this run or in one before it.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vido/fiscal/comtrade/comtradeprotocol.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

class FpProgress;

class TFpComTrade : public TFpDriver {
public:
    static constexpr const char* kClassName = "TFpComTrade";
    std::string ClassName() const override { return kClassName; }
    // Open waits for what is left of the limit of a receipt an earlier run placed, then for
    // its device program's answer to the start command until it asks the cashier.
    long long CheckLimitMs() const override;
    bool TakesWhole() const override { return true; }
    bool ThroughFolder() const override { return true; }

    void Init(const FpArgs& args) override;
    void Create(const FpArgs& given = {}) override;
    void Destroy() override;
    bool Open() override;
    bool Close() override;
    // Echoes its arguments: the device program keeps the device's clock.
    std::pair<rt::Date, std::string> Vreme(const rt::Date& date = {},
                                           const std::string& time = {}) override;
    bool Papir(int lines = 1) override;
    bool Poruka(const std::string& line1 = "", const std::string& line2 = "") override;
    rt::Value Depozit(rt::Money amount) override;
    bool Izvestaj(QWidget* owner, const std::string& tip, const rt::Date& od = {},
                  const rt::Date& to = {}) override;
    bool Letnje() override;
    bool Zimsko() override;
    bool Fioka() override;
    bool Status(const rt::Value& arg = {}) override;
    bool ArtikalTest() override;
    // The device program has no command for one article: the cashier is told so and
    // the list and the mirror stay as they are.
    bool ArtikalBrisi(long long plu, const std::string& naziv) override;
    bool DeletesOneArticle() const override { return false; }
    void ArtikleCitaj(FpArticleScreen& screen) override;
    rt::Value ArtikleBrisi() override;
    // The mirror brought up to the receipt, then its articles ("1", "8"), its lines and
    // payments ("2"), the lines recorded in the note as sent before "2" goes and as taken
    // once it is confirmed. Completed when "2" is confirmed; the pairs go back as passed. An
    // earlier receipt request of the sale is settled first: issued with the same lines, it
    // completes this one without sending; issued with other lines, nothing is sent. Nothing
    // is sent while the program has not answered an earlier request of a sale not settled.
    rt::Value Racun(QWidget* owner, const std::string& dokId, TType& pay) override;
    // The document's number: a receipt request noted by an earlier run is found by it.
    long long ReceiptMark(const std::string& dokId) override;
    // Whether the receipt of that mark was printed, from its request's answer noted with it
    // (read in this run or after a restart): "0" Yes, a refusal No. An answer still awaited
    // is looked for first: at once right after the cashier stopped waiting, otherwise waited
    // for what is left of its limit since it was placed. A request taken back tells nothing
    // by itself: the program may have been printing it.
    FpLastReceipt LastReceipt(long long mark, rt::Money amount) override;
    // Every sale command of a receipt is recorded in its note before "2" goes.
    bool WritesAhead() const override { return true; }
    std::pair<bool, rt::Money> RacunInfo() override;
    bool RacunPlati(rt::Money amount) override;
    // The refund proof does not reach this device.
    void Tekst(const std::vector<std::string>& lines = {}) override;

protected:
    void LedSend(bool on);
    void LedReceive(bool on);
    // Places one request file: "CMD" (any case) is the command file, any other name a
    // data file of the exchange folder. False when it was not placed (notPlaced_ says why):
    // nothing is placed while an earlier request is outstanding, the one answer file would
    // answer either.
    bool ReqSend(const std::string& name, const std::string& data);
    // Waits for the answer to the request just placed; true for exactly "0", otherwise
    // the error box and false. A command the cashier stopped waiting for is taken back
    // out of the folder, or stays outstanding when the program had taken it; the box that
    // no answer came only when tellSilence.
    bool ReqAnswer(bool tellSilence = true);
    // One command once the program is free and started: ReqSend("CMD", command), then
    // ReqAnswer; the busy box, nothing sent, while an earlier request stays outstanding.
    bool Request(const std::string& command);
    // The outstanding request's answer, waited for (wait) or looked for once, taken; true
    // when it came or none was outstanding. A command other than the receipt's, waited for
    // in vain, is given up for good; the receipt's answer is noted with its request.
    bool Settle(bool wait = true);
    // Settle, or the box busy (none for nullptr) and false. A receipt's request stops being
    // waited for once its sale is settled (stored, or brought back by the cashier's word).
    bool Free(const char* busy = comtrade::kBusy);
    // Why the last request file was not placed, with what to do (todo) where the cause can
    // be put right.
    std::string NotPlaced(const char* todo) const;
    std::string FormatTxt(const std::string& text) const;
    void ErrDisplay(const std::string& code);
    // The local path of a file of the exchange folder; "" when the name would leave it.
    std::string ExchangeFile(const std::string& name) const;

    int nCom = 1;
    double nBaud = 9600;
    double nWait = 0.5;
    std::string cPath = comtrade::kDefaultFolder;
    comtrade::CharMap aMap;
    // Milliseconds of silence after which the cashier is asked whether to wait on; a
    // receipt's answer limit, from when its request was placed.
    int nAnswerLimit = 60000;
    // Milliseconds an answer file's size must stay the same before it is read.
    int nSettle = 100;
    // A command given up on that the program had taken: its answer is still to come.
    std::optional<std::string> outstanding;
    // Why the last answer file was refused unread; "" when none was.
    mutable std::string refused_;
    // Why the last request file was not placed; "" when it was.
    std::string notPlaced_;

private:
    // Whether the receipt of that mark was printed, by its request's answer.
    FpPrinted AnsweredOf(long long mark);
    // Polls for the answer file for up to limitMs of silence on the drivers' clock, then asks
    // the cashier whether to wait on (when ask); none when no answer came or the file was
    // refused (refused_).
    std::optional<std::string> AwaitAnswer(long long limitMs, bool ask);
    // The outstanding request's answer: looked for once, or waited for as its kind allows.
    std::optional<std::string> AwaitOutstanding(bool wait);
    // What is left of the answer limit of the receipt request awaited.
    long long ReceiptLeftMs() const;
    bool AskWaitOn() const;

    // The answer file once it holds a code; none while it is missing or empty (its
    // writer has not put the code in yet).
    std::optional<std::string> AnswerNow() const;

    // The start command ("0_port_rate") an opening owes, before any other request; true
    // once it was confirmed. The box that no answer came only when tellSilence.
    bool Started(bool tellSilence = true);
    // Free, then Started.
    bool Ready();

    // The files and commands of one receipt; what stopped it, empty when "2" was confirmed.
    std::string Issue(const std::string& dokId, TType& pay, const FpProgress& progress);
    // What an earlier receipt request tells before a receipt of dokId with that content
    // goes: nothing (None), that it was issued with the same content (Printed) or with
    // another (Differs), or that it is still unanswered and its sale not settled (Waiting).
    enum class Earlier { None, Printed, Differs, Waiting };
    Earlier SettleEarlier(const std::string& dokId, const std::string& content);
    // The receipt's request given up on is no longer waited for.
    void ReleaseReceipt();
    // The receipt request an earlier run noted and did not see answered is awaited as in
    // that run: its answer, whenever it comes, is its own and no other request's.
    void AwaitEarlier();
    // Sent records of dokId's receipt, acknowledged as taken now that it is printed.
    void AckSent(const std::string& dokId);
    int NameWidth() const;

    std::string lastCommand_;                 // the command of the request just placed
    std::string answered_;                    // the answer ReqAnswer last read (UTF-8)
    std::optional<std::string> lostReceipt_;  // the document whose "2" is awaited
    bool justGaveUp_ = false;                 // that receipt's closing has just waited
    bool startDue_ = false;                   // the opening's start command still to go
};

}  // namespace vido
