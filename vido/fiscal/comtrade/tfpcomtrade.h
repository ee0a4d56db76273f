#pragma once
// Fiscal devices run by the maker's own program on this machine. The driver never talks
// to the device: every request is a command file (with its data files first) placed in
// the folder the device program watches, and the device program's answer file carries
// the result code. Files reach that folder complete: they are written in the staging
// folder (SysApp:Path + "/Temp") and copied over.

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
    // Open waits for its device program's answer until it asks the cashier.
    long long CheckLimitMs() const override {
        return nAnswerLimit + static_cast<long long>(nWait * 1000) + kCheckSlackMs;
    }
    bool TakesWhole() const override { return true; }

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
    // payments ("2"). Completed when "2" is confirmed; the pairs go back as passed. An
    // earlier receipt request of the sale is settled first: issued with the same lines, it
    // completes this one without sending; issued with other lines, nothing is sent. Nothing
    // is sent while the program has not answered an earlier request of a sale not settled.
    rt::Value Racun(QWidget* owner, const std::string& dokId, TType& pay) override;
    // The document's number: a receipt request noted by an earlier run is found by it.
    long long ReceiptMark(const std::string& dokId) override;
    // Whether the last receipt that was not completed was printed after all: No when the
    // device program refused it or nothing of it was sent, from its late answer when the
    // cashier stopped waiting (looked for at once right after, waited for later), or from
    // the answer the opening read for a request of an earlier run. A request taken back
    // tells nothing: the program may have been printing it.
    FpPrinted Printed(long long mark, rt::Money amount) override;
    std::pair<bool, rt::Money> RacunInfo() override;
    bool RacunPlati(rt::Money amount) override;
    // The refund proof does not reach this device.
    void Tekst(const std::vector<std::string>& lines = {}) override;

protected:
    void LedSend(bool on);
    void LedReceive(bool on);
    // Places one request file: "CMD" (any case) is the command file, any other name a
    // data file of the exchange folder. Nothing is placed while an earlier request is
    // outstanding: the one answer file would answer either.
    void ReqSend(const std::string& name, const std::string& data);
    // Waits for the answer to the request just placed; true for exactly "0", otherwise
    // the error box and false. A command the cashier stopped waiting for is taken back
    // out of the folder, or stays outstanding when the program had taken it.
    bool ReqAnswer();
    // One command: ReqSend("CMD", command), then ReqAnswer; the busy box, nothing sent,
    // while an earlier request stays outstanding.
    bool Request(const std::string& command);
    // The outstanding request's answer, waited for (wait) or looked for once, taken; true
    // when it came or none was outstanding. A command other than the receipt's, waited for
    // in vain, is given up for good; the receipt's answer is noted with its request.
    bool Settle(bool wait = true);
    // Settle, or the busy box and false. A receipt's request stops being waited for once
    // its sale is settled (stored, or brought back by the cashier's word).
    bool Free();
    std::string FormatTxt(const std::string& text) const;
    void ErrDisplay(const std::string& code);
    // The local path of a file of the exchange folder; "" when the name would leave it.
    std::string ExchangeFile(const std::string& name) const;

    int nCom = 1;
    double nBaud = 9600;
    double nWait = 0.5;
    std::string cPath = comtrade::kDefaultFolder;
    comtrade::CharMap aMap;
    // Milliseconds of silence after which the cashier is asked whether to wait on.
    int nAnswerLimit = 60000;
    // Milliseconds an answer file's size must stay the same before it is read.
    int nSettle = 100;
    // A command given up on that the program had taken: its answer is still to come.
    std::optional<std::string> outstanding;
    // Why the last answer file was refused unread; "" when none was.
    mutable std::string refused_;

private:
    // Polls for the answer file; none when the cashier gave up waiting or the file was
    // refused (refused_ says why).
    std::optional<std::string> AwaitAnswer();
    bool AskWaitOn() const;

    // The answer file once it holds a code; none while it is missing or empty (its
    // writer has not put the code in yet).
    std::optional<std::string> AnswerNow() const;

    // The files and commands of one receipt; what stopped it, empty when "2" was confirmed.
    std::string Issue(const std::string& dokId, TType& pay, const FpProgress& progress);
    // What an earlier receipt request tells before a receipt of dokId with that content
    // goes: nothing (None), that it was issued with the same content (Printed) or with
    // another (Differs), or that it is still unanswered and its sale not settled (Waiting).
    enum class Earlier { None, Printed, Differs, Waiting };
    Earlier SettleEarlier(const std::string& dokId, const std::string& content);
    // The receipt's request given up on is no longer waited for.
    void ReleaseReceipt();
    // The answer standing at the opening belongs to the receipt request an earlier run
    // noted and did not see answered: noted with it, then removed.
    void KeepEarlierAnswer();
    int NameWidth() const;

    std::string lastCommand_;                 // the command of the request just placed
    std::optional<std::string> lostReceipt_;  // the document whose "2" was given up on
    std::optional<bool> lateIssued_;          // what the late answer to that "2" said
    bool justGaveUp_ = false;                 // that receipt's closing has just waited
    bool notIssued_ = false;                  // the last receipt surely was not printed
};

}  // namespace vido
