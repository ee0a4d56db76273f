#pragma once
// Fiscal printers on the framed serial protocol, on a serial port. This class holds the
// port, the exchange of one request frame for one reply frame, the error box, and the
// conversion of text to and from the device's character tables (tfpgaleb.cpp); the device
// commands built on Message (tfpgaleb_commands.cpp, tfpgaleb_receipt.cpp); the fiscal
// receipt (tfpgaleb_racun.cpp) and the operator operations (tfpgaleb_operator.cpp).

#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vido/fiscal/framed/framedcommands.h"

#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/fiscal/fpgrowth.h"
#include "vido/fiscal/fpopenreceipt.h"
#include "vido/fiscal/fpreceiptlines.h"
#include "vido/fiscal/fptakings.h"
#include "vido/fiscal/framed/devicetext.h"
#include "vido/fiscal/framed/framedprofile.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

class TProgBar;
class FpProgress;

class TFpGaleb : public TFpDriver {
public:
    // The model's differences; those of the serial printers unless given.
    explicit TFpGaleb(framed::Profile profile = framed::GalebProfile());
    ~TFpGaleb() override;
    TFpGaleb(const TFpGaleb&) = delete;
    TFpGaleb& operator=(const TFpGaleb&) = delete;

    static constexpr const char* kClassName = "TFpGaleb";
    std::string ClassName() const override { return kClassName; }
    // A silent device: the clock read waits out its reply time.
    long long CheckLimitMs() const override { return nReplyTime * 10 + kCheckSlackMs; }

    void Init(const FpArgs& args) override;
    void Create(const FpArgs& given = {}) override;
    void Destroy() override;
    bool Open() override;
    bool Close() override;
    // The device clock, whatever the arguments (GetClk).
    std::pair<rt::Date, std::string> Vreme(const rt::Date& date = {},
                                           const std::string& time = {}) override;
    rt::Value Racun(QWidget* owner, const std::string& dokId, TType& pay) override;
    std::pair<bool, rt::Money> RacunInfo() override;
    bool RacunPlati(rt::Money amount) override;
    // The day's cash, cheque and card sums (110) added up.
    long long ReceiptMark(const std::string& dokId) override;
    FpLastReceipt LastReceipt(long long mark, rt::Money amount) override;
    bool WritesAhead() const override { return true; }
    bool ResumeReceipt(const std::string& dokId) override;

    bool Papir(int lines = 1) override;
    bool Poruka(const std::string& line1 = "", const std::string& line2 = "") override;
    // {drawer, cash in, cash out} as the device reports them after the operation.
    rt::Value Depozit(rt::Money amount) override;
    bool Izvestaj(QWidget* owner, const std::string& tip, const rt::Date& od = {},
                  const rt::Date& to = {}) override;
    bool Letnje() override;
    bool Zimsko() override;
    bool Fioka() override;
    // arg {byte, bit}, both 0-based: that bit of the last reply's status.
    bool Status(const rt::Value& arg = {}) override;
    bool ArtikalTest() override;
    bool ArtikalBrisi(long long plu, const std::string& naziv) override;
    void ArtikleCitaj(FpArticleScreen& screen) override;
    rt::Value ArtikleBrisi() override;
    void Tekst(const std::vector<std::string>& lines = {}) override;

    // How long an exchange waits for its reply, in hundredths of a second.
    static constexpr long kReplyTime = 10000;
    void SetReplyTime(long hundredths) { nReplyTime = hundredths; }
    // How long a receipt-state query right after an unanswered request waits, in hundredths:
    // a device gone silent holds the window for one exchange limit, not two.
    static constexpr long kSettleTime = 200;

protected:
    // What the device reported about the open receipt; answered false when the exchange
    // failed (open false and due 0 then), refused when the device answered it with an error.
    struct TrsState {
        bool answered = false;
        bool refused = false;
        bool open = false;
        rt::Money total, paid, due;
    };
    // What a payment run left on the device: the parts it accepted and whether it closed.
    struct TrsPaid {
        rt::Money cash, cheque, card;
        std::size_t parts = 0;  // how many of the parts, in order, it took
        bool closed = false;
        bool all = false;      // every part accepted (and, for TrsEnd, the receipt closed)
        bool unnoted = false;  // the note could not record the parts: none was sent
    };

    // Clock, display, drawer and article commands.
    // The device clock: its date and "HH:MM:SS"; the empty date and "__:__:__" when the
    // exchange fails.
    virtual std::pair<rt::Date, std::string> GetClk();
    // Header lines 6..9, already in the device's table; at most four are sent.
    virtual void SetAdv(const std::vector<std::string>& lines = {});
    // "summer" or "winter"; anything else sends nothing.
    virtual bool DstSet(const std::string& mode);
    virtual bool OpnDrw();
    // Two display lines in program text, in the profile's display table, 20 bytes each.
    virtual bool DspOut(const std::string& line1 = "", const std::string& line2 = "");
    virtual bool LineFeed(int lines = 1);
    virtual bool PluAdd(long long plu, const std::string& naziv, const std::string& jm, int tarifa,
                        rt::Money cena);
    virtual bool PluPrc(long long plu, rt::Money cena);
    virtual bool PluDel(long long plu);
    virtual void PluDelAll();
    // {PLU, name (30 characters), tax group (-1 unknown), price}; empty when none was read.
    virtual rt::Value PluGet(long long plu);

    // Receipt, report and status commands.
    // Display and paper checks, drawer, opening the receipt (48). False when 48 failed or
    // the device stopped answering the checks.
    virtual bool TrsHdr();
    virtual bool TrsLine(long long plu, double quantity);
    virtual std::pair<bool, rt::Money> TrsInfo();
    virtual rt::Money TrsSub();
    virtual bool TrsEnd(rt::Money cash = {}, rt::Money cheque = {}, rt::Money card = {});
    virtual bool InterSec();
    virtual bool DayRep();
    virtual bool PerRep(const rt::Date& from, const rt::Date& to);
    virtual void DocLine() {}
    virtual void DocEnd() {}
    virtual bool GetStatus();
    virtual bool Status(int byte, int bit);
    virtual bool ProvPapir();
    virtual bool ProvDisplej();

    // Stages of the fiscal receipt.
    // The cashier's name for the header, in the device's table.
    std::string CashierLine();
    // How this class keeps the device articles: numbered past the test article, programmed
    // with PluAdd, repriced with PluPrc.
    virtual FpArtikliUpkeep::Options UpkeepOptions();
    // The article the device holds under plu, read back; Unknown when it did not answer.
    FpHeldArticle HeldArticle(long long plu);
    // Each returns what stops the receipt, for the cashier; empty when it may go on.
    // The article list, the header and the opening of a new receipt, recorded in the note
    // before it goes.
    std::string Begin(const std::string& dokId, const FpProgress& progress);
    // One sale command of a line: its data and what the device takes with it.
    struct SaleCommand {
        std::string data;
        FpAckedLine acked;
    };
    // The document's lines as this model's sale commands, in the order sent.
    std::vector<SaleCommand> SaleCommands(const std::vector<FpLine>& lines) const;
    // The lines as the note records them sent, in the order they go.
    virtual std::vector<FpAckedLine> SoldAs(const std::vector<FpLine>& lines) const;
    // The receipt the device holds open (state) as the note tells it: this sale's, with what
    // it holds of the lines and of the recorded payment; nothing when it is not the sale's.
    std::optional<FpOwnReceipt> OwnReceipt(const std::string& dokId, const TrsState& state);
    // The lines after the first `held` commands, onto a receipt whose amount is onDevice.
    std::string SellLines(const std::string& dokId, std::size_t held, rt::Money onDevice,
                          TProgBar* bar);
    // The amount due from the device, the payment checked and corrected, paid and closed;
    // own: what the receipt held of the recorded payment before.
    std::string PayReceipt(const QPointer<QWidget>& owner, const std::string& dokId, TType& pay,
                           const FpOwnReceipt& own, bool* completed);
    // Right before the payment goes (a model that waits for paper does it here).
    virtual void ReadyToPay() {}
    // Pays and closes; any rest the device still holds open is paid in cash, each payment
    // recorded in the note before it goes. A payment begun before goes on with the recorded
    // parts the device did not take (own.left): those it took stay what they were. True when
    // the device completed the receipt; *lost when it stopped answering so that it is
    // unknown; *unnoted when a payment could not be recorded and so was not sent.
    bool Settle(const std::string& dokId, TType& pay, const TrsState& before,
                const FpOwnReceipt& own, bool* lost, bool* unnoted);
    // One sale or payment command whose answer may be lost: the device's receipt state
    // tells whether it was carried out. *lost when the device did not answer. A lost reply
    // the state settles shows no box: only an unanswered state query does.
    bool Carried(const std::string& command, const std::string& data,
                 const std::function<FpTook(const TrsState&)>& took, bool* lost);
    // Message whose lost reply shows no box: the caller settles it from the device's state.
    bool Quietly(const std::string& command, const std::string& data = "");
    // While one lives, a lost reply shows no box: the receipt's stop tells the cashier the
    // device is silent, once, with what happens to the sale.
    class SilenceToldByStop {
    public:
        explicit SilenceToldByStop(TFpGaleb& fp) : fp_(fp), was_(fp.hushLost_) {
            fp_.hushLost_ = true;
        }
        ~SilenceToldByStop() { fp_.hushLost_ = was_; }
        SilenceToldByStop(const SilenceToldByStop&) = delete;
        SilenceToldByStop& operator=(const SilenceToldByStop&) = delete;

    private:
        TFpGaleb& fp_;
        bool was_;
    };

    // TrsInfo telling a failed exchange from a closed receipt.
    TrsState ReadTrs();
    // TrsEnd telling which parts the device accepted.
    TrsPaid PayAndClose(rt::Money cash, rt::Money cheque, rt::Money card);
    // The payment parts one by one, recorded in the note from part `from` on before they go,
    // a lost answer settled by the device's paid amount (paidBefore before them); stops at
    // the first part not taken.
    TrsPaid PayParts(const std::string& dokId, std::size_t from,
                     const std::vector<FpPaidPart>& parts, rt::Money paidBefore, bool* lost);
    // The Z report, storing the day's sums read from the fields the device keeps them in.
    bool DayReport(const framed::DaySumFields& sums);
    // The count of programmed articles in the reply to 107 "I"; -1 when it has none.
    long ArticleCount();
    // One record of the device's list as it wrote it.
    struct ListedRecord {
        std::string number, tax, price, name;  // name in the device's table
    };
    using EachListed = std::function<void(const ListedRecord&, std::optional<long long> plu)>;
    // Articles read with "F"/"N" until the device's list ends, each with the number it stands
    // under: none for a record left off (a number not whole as written or not above the one
    // before, a record cut short); the reading goes on past it. False when the reading ended
    // short of the list's end: a read failed, the list ran past count, or the device gave a
    // record again.
    bool ReadArticles(long count, const EachListed& each);
    // An article record (L N C N N C) of the last reply, and the number as the device wrote
    // it last; empty when none was delivered. The number (field 2) is nil when it is no
    // whole article number as written ("5.5", "1e1"): never cut to another article's.
    rt::Array ArticleRecord();
    // The payment commands' data as this model writes them.
    std::vector<framed::PaymentCommand> Payments(rt::Money cash, rt::Money cheque,
                                                 rt::Money card) const {
        return framed::PaymentData(cash, cheque, card, profile_.paymentPlus);
    }
    // The cashier's payment parts in the order they go to the device.
    virtual std::vector<FpPaidPart> PaidParts(rt::Money cash, rt::Money cheque,
                                              rt::Money card) const;
    // The data of one payment command (53).
    virtual std::string PartData(const FpPaidPart& part) const;
    // The result flag of an article command's reply, after the exchange's outcome.
    bool ResultFlag(bool exchanged);
    // How many articles a reading of the list may take, after the device's count.
    long ArticleLimit(long count) const;
    // The status request of a check was answered (well or with a device error).
    bool StatusAnswered() const { return nError == 0 || nError == 51; }
    // The last exchange failed on the device's own refusal (an error it reports, a frame it
    // refused), not on silence: the device is there and cannot tell.
    bool Refused() const { return nError == 51 || nError == 32; }
    // The last exchange's failure is a lost reply its caller settles: no box for it.
    bool Hushed() const { return hushLost_ && nError == 31; }

    // One whole exchange: the next sequence number, the request, the reply and its test.
    // False when anything failed; the error box has been shown by then.
    virtual bool Message(const std::string& command, const std::string& data = "");
    virtual std::string Pack(const std::string& command, const std::string& data);
    virtual std::string CalcBCC(const std::string& span);
    virtual void Send(const std::string& frame);
    // Awaits, tests and evaluates the reply; command only names the error box.
    virtual bool Receive(const std::string& command);
    // Collects the reply: nError 0 with cBuffer filled, or 31 (nothing in time), 32 (the
    // device refused); a failed wait empties cBuffer, cRet and cReg.
    virtual void Capture();
    // One read of Capture: appends what the port delivered, possibly nothing; false when
    // the transport failed, with nError saying why.
    virtual bool ReadSome(std::string& collected);
    // Frame test of cBuffer: nError 0, 41, 42 or 43; cRet and cReg filled or emptied.
    virtual void Check();
    virtual void LedSend(bool on);
    virtual void LedReceive(bool on);
    virtual std::string ErrMsg();
    virtual void ErrDisplay(const std::string& command = "");
    virtual std::string FormatTxt(const std::string& text, const std::string& from,
                                  const std::string& to, const std::string& caseMode = "");
    virtual rt::Array Extract(const std::string& types, const std::string& separator = ",");

    int nCom = 1;
    int nBaud = 19200;
    std::string cParity = "N";
    int nDataBits = 8;
    int nStop = 1;
    bool lHs = true;
    bool lSs = false;
    bool lDtr = false;
    bool lRts = false;
    int nError = 0;
    int nErrSub = 0;
    std::string cBuffer;
    std::string cRet;
    std::string cReg;
    int nSEQ = 31;
    framed::LetterMap aMap;
    std::vector<std::string> aTar;
    bool CpCyr = false;
    long nReplyTime = kReplyTime;
    framed::Profile profile_;
    // How often a close whose answer was lost is asked about: one short state query, so a
    // silent device costs one exchange limit and seconds.
    static constexpr int kCloseAsks = 1;

private:
    void ResetMembers();
    int expectCommand_ = 0;    // the command of the request awaiting its reply
    bool unanswered_ = false;  // the last request got no reply in time
    bool hushLost_ = false;    // a lost reply of this exchange is settled by its caller
    // The port this object holds open, 0 for none; released with the object at the latest.
    int heldPort_ = 0;
};

}  // namespace vido
