#pragma once
// The fiscal driver for devices reached through their maker's service on the same machine:
// one TCP connection per command, an XML command document out, its sending side shut, the
// XML reply read until its document ends, the connection closed and the reply judged.
// Errors are kept as three numbers (transport, socket, device) and shown in one box.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/fiscal/hcpbest/hcpbestsettings.h"
#include "vido/fiscal/hcpbest/hcpbesttables.h"
#include "vido/fiscal/hcpbest/hcpbestxml.h"
#include "vido/fiscal/tcplink.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

namespace hcpbest {

// How a message's reply is awaited: its limit (0: the longest, ReadWait), and whether a reply
// that does not come is the caller's to tell (the sale's stop says the device is silent and
// what happens to the sale: no box for it here).
struct Awaited {
    int waitMs = 0;
    bool silenceTold = false;
    // What a wait's window says is awaited.
    const char* what = "odgovor programa uredjaja";
    // A reply lost is settled by a state query of at most this long right after (0: none): the
    // window of the wait says the longest both take.
    int settleMs = 0;
    // This is that state query: its connection too is made within waitMs.
    bool settles = false;
};

// What a state query's window says is awaited.
inline constexpr const char* kStateAwaited = "stanje uredjaja";

}  // namespace hcpbest

class TFpHcpBest : public TFpDriver {
public:
    static constexpr const char* kClassName = "TFpHcpBest";
    std::string ClassName() const override { return kClassName; }
    long long CheckLimitMs() const override;
    bool TakesWhole() const override { return true; }
    // The payment goes as a document of its own.
    bool PaysWithDocument() const override { return false; }

    // Takes the host ("localhost" when none) and the port (3535 when none); the device
    // file, speed and Cyrillic flag are not used.
    void Init(const FpArgs& args) override;
    // A host or port given here replaces; fills the message tables.
    void Create(const FpArgs& given = {}) override;
    void Destroy() override;
    // Each message opens its own connection: nothing to do.
    bool Open() override;
    bool Close() override;
    // The device's date and time from its state; {empty date, ""} after the error box.
    std::pair<rt::Date, std::string> Vreme(const rt::Date& date = {},
                                           const std::string& time = {}) override;

    // The receipt: the device articles brought up to it, the receipt document (recorded in
    // the note before it goes), the device's total, the payment fitted to it (recorded before
    // it goes) and sent. The pairs say what the device took.
    rt::Value Racun(QWidget* owner, const std::string& dokId, TType& pay) override;
    // Takes on the receipt the service holds open when it is dokId's: the lines its note
    // sent are the document's and the service's total is theirs.
    bool ResumeReceipt(const std::string& dokId) override;
    // Names the sale: the service keeps no figure that grows with its receipts.
    long long ReceiptMark(const std::string& dokId) override;
    // From the service's state: a receipt still open is not printed yet; with none open the
    // service cannot tell whether it finished the sale's receipt (it keeps no figures of its
    // receipts, and the cashier may have paid it on the device's keys), unless it refused the
    // sale's document, the last thing sent for it; not answered: silent.
    FpLastReceipt LastReceipt(long long mark, rt::Money amount) override;
    // The receipt document's lines are in the note before it goes (SendDocument).
    bool WritesAhead() const override { return true; }
    // {open, its subtotal} from the receipt state; {false, 0} after the box.
    std::pair<bool, rt::Money> RacunInfo() override;
    // The open receipt paid in cash and closed.
    bool RacunPlati(rt::Money amount) override;

    // Nothing to do on this device.
    bool Papir(int lines = 1) override;
    bool Poruka(const std::string& line1 = "", const std::string& line2 = "") override;
    rt::Value Depozit(rt::Money amount) override;
    bool Letnje() override;
    bool Zimsko() override;
    bool Fioka() override;
    bool Status(const rt::Value& arg = {}) override;
    // The service prints no free text.
    void Tekst(const std::vector<std::string>& lines = {}) override;

    bool Izvestaj(QWidget* owner, const std::string& tip, const rt::Date& od = {},
                  const rt::Date& to = {}) override;
    bool ArtikalTest() override;
    void ArtikleCitaj(FpArticleScreen& screen) override;
    bool ArtikalBrisi(long long plu, const std::string& naziv) override;
    rt::Value ArtikleBrisi() override;

protected:
    using Awaited = hcpbest::Awaited;
    // One exchange; a box for each step that fails. True when the connection, the
    // sending and the reading succeeded and the reply reports success. A refusal with the
    // device's code settled shows no box: its text waits in refusal_ for the caller, which
    // shows it only when it cannot settle that code itself.
    bool Message(const std::string& command, int settled = 0, Awaited awaited = {});
    // connectMs: the wait for the connection (0: the setting).
    bool iOpen(int connectMs = 0);
    bool iClose();
    bool Send(const std::string& command);
    bool Receive(int waitMs);
    // The named attributes of the root tag's children named tag (of their children for
    // ReadTagAttr2) in the last reply.
    std::vector<hcpbest::XmlRow> ReadTagAttr(const std::string& tag,
                                             const std::vector<std::string>& names) const;
    std::vector<hcpbest::XmlRow> ReadTagAttr2(const std::string& tag,
                                              const std::vector<std::string>& names) const;
    void ErrDisplay() const;
    std::string ErrText() const;
    TFpHcpBest& LedSend(bool on);
    TFpHcpBest& LedReceive(bool on);

    // The state reply: {answered, open, subtotal}; no subtotal when the reply carries none.
    // refused: the service answered, refusing to tell its state.
    struct BillState {
        bool answered = false;
        bool refused = false;
        bool open = false;
        std::optional<rt::Money> subtotal;
    };
    // Awaited QueryWait unless awaited says otherwise (seconds, right after a document went
    // unanswered).
    BillState ReadBill(Awaited awaited = {});
    // The state query that settles a document's lost reply: seconds, its connection within.
    static Awaited Settling();
    FpArtikliUpkeep::Options UpkeepOptions();
    // The device's article under plu, read from its article list.
    FpHeldArticle HeldArticle(long long plu);
    static rt::Money AmountOf(const std::vector<FpAckedLine>& lines);
    // Whether the open receipt of state holds dokId's sent lines, which are the sale's; they
    // are noted as taken then.
    bool HoldsSent(const std::string& dokId, const std::vector<FpAckedLine>& sale,
                   const BillState& state);
    // The service's open receipt with the sale's lines: taken on when it holds them, else
    // the receipt document sent. What stopped it otherwise.
    std::string OpenReceipt(const std::string& dokId, const std::vector<FpAckedLine>& sale);
    std::string SendDocument(const std::string& dokId, const std::vector<FpAckedLine>& sale);
    // The receipt document of dokId, awaited as awaited; refused for an article the device
    // does not know, the receipt's articles are programmed again and the document sent
    // again, once.
    bool SendReceipt(const std::string& dokId, const std::string& document, Awaited awaited);
    // Why the open receipt of state is not taken on for the sale (dokId empty: its lines
    // were sent in this receipt).
    std::string NotThisSale(const std::string& dokId, const std::vector<FpAckedLine>& sale,
                            const BillState& state);
    // The payment fitted to the device's total, recorded in dokId's note and sent to a
    // receipt the service holds open with the sale's total; *completed when the device closed
    // it. What stopped it.
    std::string PayReceipt(const QPointer<QWidget>& owner, const std::string& dokId, TType& pay,
                           const std::vector<FpAckedLine>& sale, bool* completed);

    // How the last message went: not sent, carried out, refused by the device, or sent
    // with its reply lost (the device may have carried it out).
    enum class Sent { Not, Done, Refused, Lost };
    Sent last_ = Sent::Not;
    // The last reply said no receipt was started (code 38, which counts as success).
    bool notStarted_ = false;
    // The box of the last message's refusal that its caller settles (empty: none).
    std::string refusal_;
    // The sale whose receipt document the service refused, nothing sent for it since: it
    // began no receipt of it (empty: none).
    std::string refusedDok_;

    FpTcpLink link_{hcpbest::LinkOptions()};

    long nSocket = 0;
    std::string cHost;
    int nPort = 0;
    std::string cBuffer;
    // cBuffer parsed once, as it was received.
    hcpbest::Reply reply_;
    int nError = 0;
    hcpbest::CodeTable aError;
    int nErrSub = 0;
    hcpbest::CodeTable aErrSub;
    int nErrFp = 0;
    hcpbest::CodeTable aErrFp;
};

}  // namespace vido
