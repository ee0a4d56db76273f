#pragma once
// Fiscal devices driven by the maker's program, which watches an exchange folder: each
// operation is one request file "P" + type + id + ".DAT" put there (written in the staging
// folder and copied over), and the program's answer "V" + type + id + ".DAT" in the
// folder's "Odgovor", looked for 121 times a quarter of a second apart. The answer's
// second field says whether the program did the request ("T").

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vido/fiscal/exchangefolder.h"
#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

class TFpLink : public TFpDriver {
public:
    static constexpr const char* kClassName = "TFpLink";
    std::string ClassName() const override { return kClassName; }
    // What is left of the limit of a receipt an earlier run placed (Open), then the clock's.
    long long CheckLimitMs() const override;
    bool TakesWhole() const override { return true; }
    bool ThroughFolder() const override { return true; }

    void Init(const FpArgs& args) override;
    void Create(const FpArgs& given = {}) override;
    void Destroy() override;
    // Nothing is asked of the device program while it may still be printing a receipt an
    // earlier run placed: its answer is waited for what is left of its limit.
    bool Open() override;
    bool Close() override;
    // The device program's clock ("FDT"); the arguments are not used.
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
    bool ArtikalBrisi(long long plu, const std::string& naziv) override;
    void ArtikleCitaj(FpArticleScreen& screen) override;
    // Empties the mirror first, whatever the device program answers.
    rt::Value ArtikleBrisi() override;
    // The receipt is one request; a refused one is sent again under the same name while
    // the cashier asks for it, one given up on is only waited for again (it may be printed),
    // one that could not be placed stops the closing with the reason, unasked.
    // An earlier request of the sale is settled first: printed with the same lines, it
    // completes this one without sending; printed with other lines, nothing is sent.
    // Completed when the program confirmed it; the payment pairs go back as they came.
    rt::Value Racun(QWidget* owner, const std::string& dokId, TType& pay) override;
    std::pair<bool, rt::Money> RacunInfo() override;
    bool RacunPlati(rt::Money amount) override;
    // The receipt's message id as a number: its answer file tells later.
    long long ReceiptMark(const std::string& dokId) override;
    // The answer for the receipt, standing in the folder (read and removed as the receipt's
    // own) or noted with its request: done, printed; refused, not. Without one, the answer
    // of a request noted for it is waited for what is left of its limit (none right after
    // the cashier stopped waiting for it), and then unknown. A request still in the folder
    // is taken back, which tells nothing: the program may hold it until it has printed.
    FpLastReceipt LastReceipt(long long mark, rt::Money amount) override;
    // The receipt's sale commands are recorded in its note before its request is placed.
    bool WritesAhead() const override { return true; }
    void Tekst(const std::vector<std::string>& lines = {}) override;

    static constexpr int kLooks = 121;
    static constexpr int kLookMs = 250;
    // The program's answer limit, from when the request was placed.
    static constexpr long long kLimitMs = (kLooks - 1LL) * kLookMs;
    static constexpr const char* kNoAnswer = "Nema odgovora od programa uredjaja.";
    static constexpr const char* kNotNoted =
        "Zahtev za racun nije zapisan u bazu: nista nije poslato.";
    // The sale's stop once the cashier stopped waiting for the receipt's answer.
    static constexpr const char* kGivenUp =
        "Program uredjaja nije odgovorio: nije poznato da li je racun odstampan.\r\nRacun je "
        "ostao otvoren. Kada program uredjaja odgovori, pritisnite End: odstampan racun se "
        "upisuje, a neodstampan se salje ponovo.";

protected:
    // One exchange; the answer text (UTF-8), "" when none came. An empty id is the clock id.
    // Only an answer written after this sending counts: one standing under the name goes
    // first (nothing is sent while it cannot). placed_ says whether the request reached the
    // folder: one that did not is not waited for (notPlaced_ says why); one given up on is
    // taken back out of the folder, and may be done all the same. The request noted for sale
    // notedFor has its placing written just before it goes (nothing goes when the server
    // refuses) and again once it is there.
    std::string Message(const std::string& type, const std::string& command = "",
                        const std::string& data = "", const std::string& id = "",
                        const std::string& notedFor = "");
    // Moves the staged request name into the exchange folder; true when it arrived,
    // otherwise notPlaced_ says why.
    bool Send(const std::string& name, const std::string& bytes);
    // Looks for the answer file, reads and deletes it; "" when none came in time. With
    // needStatus, a file without its status field is left and looked at again. A file that
    // is no plain file or larger than maxBytes is removed unread (refused_ says why).
    std::string Receive(const std::string& answerPath, bool needStatus = false,
                        std::size_t maxBytes = kAnswerBytes, long long limitMs = kLimitMs);
    void LedSend(bool on);
    void LedReceive(bool on);

    // The box for a message that got no answer: why it was not placed and what to do, or why
    // its answer file was refused, if it was.
    std::string NoAnswerText() const;
    // A command. Only where the cashier has to act (reports, the device's article list) is
    // he told that no answer came; the other commands fail quietly.
    std::string Command(const std::string& command, const std::string& data = "",
                        bool tellNoAnswer = false);
    // The local path of a file of the exchange folder; "" when there is no folder.
    std::string ExchangeFile(const std::string& name) const;

    std::string cPath;
    // Milliseconds an answer file's size must stay the same before it is read.
    int nSettle = 50;
    // Why the last answer file was refused; "" when none was.
    std::string refused_;
    // Why the last request did not reach the folder; "" when it did.
    std::string notPlaced_;
    // The last request reached the folder.
    bool placed_ = false;

private:
    // Whether the receipt of that mark was printed, by its request's answer.
    FpPrinted AnsweredOf(long long mark);
    // The answers of the receipt requests earlier runs placed, waited for while their limits
    // run and kept with them.
    void AwaitEarlier();
    FpArtikliUpkeep::Options UpkeepOptions() const;
    // The receipt's request text and the sale commands it carries, as the note records them.
    struct Request {
        std::string text;
        std::vector<FpAckedLine> sale;
    };
    Request ReceiptRequest(QWidget* owner, const std::string& dokId, const TType& pay);
    // Refused: asks whether to send the receipt again, true for anything but "Ne". Placed
    // and not answered, it may be printed: asks whether to wait for its answer again, true
    // only for "Da", and "Ne" comes first.
    bool AskResend(QWidget* owner, const std::string& why, bool mayBePrinted) const;
    // What the receipt's exchange came to.
    struct Outcome {
        bool completed = false;
        bool mayBePrinted = false;
        std::string stopped;
        std::string answer;  // the program's last answer; "" when none came
    };
    Outcome Exchange(QWidget* owner, const std::string& dokId, const std::string& id,
                     const std::string& text);
    // The receipt's request after its exchange: dropped once printed, kept with a refusal,
    // dropped with the note's sent records cleared when nothing of it was placed.
    void Answered(const std::string& dokId, const Outcome& o);
    // What an earlier request of the sale tells before text goes under id: nothing (None),
    // that it was printed with that text (Printed) or with another (Differs).
    enum class Earlier { None, Printed, Differs };
    Earlier SettleEarlier(const std::string& dokId, const std::string& id, const std::string& text);
    // The answer standing for the receipt of that message id, read and removed; none while
    // there is none or it is not whole.
    std::optional<std::string> TakeReceiptAnswer(const std::string& id);
    // Sent records of dokId's receipt, acknowledged as taken now that it is printed.
    void AckSent(const std::string& dokId);
    // The mark of this run's last receipt.
    long long lastMark_ = -1;
    // The last receipt was given up on after waiting for its answer: the check right after
    // it does not wait again.
    bool justGaveUp_ = false;
};

}  // namespace vido
