#pragma once
// Fiscal printers on the framed serial protocol, on a serial port. This class holds the
// port, the exchange of one request frame for one reply frame, the error box, and the
// conversion of text to and from the device's character tables (tfpgaleb.cpp); the device
// commands built on Message (tfpgaleb_commands.cpp, tfpgaleb_receipt.cpp); the fiscal
// receipt (tfpgaleb_racun.cpp) and the operator operations (tfpgaleb_operator.cpp).

#include <QPointer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vido/fiscal/framed/framedcommands.h"

#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/fiscal/fpgrowth.h"
#include "vido/fiscal/fpreceiptlines.h"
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
    FpPrinted Printed(long long mark, rt::Money amount) override;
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

protected:
    // What the device reported about the open receipt; answered false when the exchange
    // failed (open false and due 0 then).
    struct TrsState {
        bool answered = false;
        bool open = false;
        rt::Money total, paid, due;
    };
    // What a payment run left on the device: the parts it accepted and whether it closed.
    struct TrsPaid {
        rt::Money cash, cheque, card;
        bool closed = false;
        bool all = false;      // every part accepted and the receipt closed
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
    // The article list, the header and the opening, or the receipt this driver left open
    // for the same document; start is what the device reported before.
    std::string Begin(const std::string& dokId, const TrsState& start, const FpProgress& progress);
    // One sale command of a line: its data and what the device takes with it.
    struct SaleCommand {
        std::string data;
        FpAckedLine acked;
    };
    // The document's lines as this model's sale commands, in the order sent.
    std::vector<SaleCommand> SaleCommands(const std::vector<FpLine>& lines) const;
    // The lines the device does not hold yet; start is the receipt it reported before.
    std::string SellLines(const std::string& dokId, const TrsState& start, TProgBar* bar);
    // The amount due from the device, the payment checked and corrected, paid and closed.
    std::string PayReceipt(const QPointer<QWidget>& owner, TType& pay, bool* completed);
    // Pays and closes; any rest the device still holds open is paid in cash, each payment
    // recorded in the note before it goes. True when the device completed the receipt; *lost
    // when it stopped answering so that it is unknown; *unnoted when a payment could not be
    // recorded and so was not sent.
    bool Settle(TType& pay, const TrsState& before, bool* lost, bool* unnoted);
    // One sale or payment command whose answer may be lost: the device's receipt state
    // tells whether it was carried out. *lost when the device did not answer.
    bool Carried(const std::string& command, const std::string& data,
                 const std::function<FpTook(const TrsState&)>& took, bool* lost);

    // TrsInfo telling a failed exchange from a closed receipt.
    TrsState ReadTrs();
    // TrsEnd telling which parts the device accepted.
    TrsPaid PayAndClose(rt::Money cash, rt::Money cheque, rt::Money card);
    // The payment parts one by one, a lost answer settled by the device's paid amount;
    // stops at the first part not taken.
    TrsPaid PayParts(rt::Money cash, rt::Money cheque, rt::Money card, rt::Money onDevice,
                     bool* lost);
    // The Z report, storing the day's sums read from the fields the device keeps them in.
    bool DayReport(const framed::DaySumFields& sums);
    // The count of programmed articles in the reply to 107 "I"; -1 when it has none.
    long ArticleCount();
    // Articles read with "F"/"N" until the device's list ends; false when a read failed or
    // the list runs past count or does not go up.
    bool ReadArticles(long count, const std::function<void(const rt::Array&)>& each);
    // An article record (L N C N N C) of the last reply; empty when none was delivered.
    rt::Array ArticleRecord();
    // The payment commands' data as this model writes them.
    std::vector<framed::PaymentCommand> Payments(rt::Money cash, rt::Money cheque,
                                                 rt::Money card) const {
        return framed::PaymentData(cash, cheque, card, profile_.paymentPlus);
    }
    // The result flag of an article command's reply, after the exchange's outcome.
    bool ResultFlag(bool exchanged);
    // How many articles a reading of the list may take, after the device's count.
    long ArticleLimit(long count) const;
    // The status request of a check was answered (well or with a device error).
    bool StatusAnswered() const { return nError == 0 || nError == 51; }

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
    // How often a close whose answer was lost is asked about.
    static constexpr int kCloseAsks = 2;

private:
    void ResetMembers();
    // The document whose receipt this driver opened (or took on) and did not complete: a
    // receipt the device holds open for any other is not this sale's.
    std::string openDokId_;
    int expectCommand_ = 0;  // the command of the request awaiting its reply
    // The port this object holds open, 0 for none; released with the object at the latest.
    int heldPort_ = 0;
};

}  // namespace vido
