#pragma once
// Fiscal printers on the escape-framed PosNet text protocol, on a serial port. This class
// holds the port, the exchange of one command frame for the device's reply (with the
// cashier asked once whether to wait on a silent device, outside the sale's road), the error
// boxes, and the value and text formats of the protocol.

#include <QPointer>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/date.h"
#include "runtime/money.h"
#include "vido/fiscal/fpopenreceipt.h"
#include "vido/fiscal/framed/devicetext.h"
#include "vido/fiscal/posnet/posnetframe.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

struct FpLine;
class TProgBar;

class TFpPosNet : public TFpDriver {
public:
    TFpPosNet() = default;
    ~TFpPosNet() override;
    TFpPosNet(const TFpPosNet&) = delete;
    TFpPosNet& operator=(const TFpPosNet&) = delete;

    static constexpr const char* kClassName = "TFpPosNet";
    std::string ClassName() const override { return kClassName; }
    long long CheckLimitMs() const override;

    void Init(const FpArgs& args) override;
    void Create(const FpArgs& given = {}) override;
    // Empties the members; the port stays as it is (the caller closes it first).
    void Destroy() override;
    bool Open() override;
    bool Close() override;
    // The device's clock; the arguments play no part, the seconds are always ":00".
    std::pair<rt::Date, std::string> Vreme(const rt::Date& date = {},
                                           const std::string& time = {}) override;
    // The fiscal receipt of the stored document: completed only when the device reports
    // it closed after the payment.
    rt::Value Racun(QWidget* owner, const std::string& dokId, TType& pay) override;
    // {false, 0} also when the device gives no state.
    std::pair<bool, rt::Money> RacunInfo() override;
    // Takes on the device's open receipt as the document's when its note recorded the
    // opening and the receipt's amount is that of a beginning of the commands it recorded as
    // sent (the empty one included): the closing sells the rest onto it.
    bool ResumeReceipt(const std::string& dokId) override;
    bool RacunPlati(rt::Money amount) override;
    // The day's totals of the nine tax groups ("$t") added up.
    long long ReceiptMark(const std::string& dokId) override;
    // From the receipt state ("*i") and the day's totals against the mark.
    FpLastReceipt LastReceipt(long long mark, rt::Money amount) override;
    // Each sale command is in the note before it goes (SellLines).
    bool WritesAhead() const override { return true; }
    void Tekst(const std::vector<std::string>& lines = {}) override;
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
    rt::Value ArtikleBrisi() override;
    // True while the device reports that it is out of paper (flag 7 of the status).
    bool ProvPapir();

    // How long a state query of the sale's road right after an unanswered command waits, in
    // seconds: it settles a silence for seconds, not a second exchange limit (a device that
    // answers at all answers it at once).
    static constexpr double kSettleWait = 5;

    // The clock the waits count on, in seconds (monotonic: a wait across midnight is no
    // longer than any other).
    void SetClock(std::function<double()> seconds) { clock_ = std::move(seconds); }
    // How long the three reports are awaited before the cashier is asked; Init takes the
    // setting.
    void SetReportWait(int seconds) { nReportWait = seconds; }
    // How long the status byte is awaited; Init takes the setting.
    void SetStatusWait(int seconds) { nStatusWait = seconds; }

protected:
    // Device commands. A command shows its own failure (in the exchange) and returns what
    // the exchange brought; the caller decides what to test.
    std::pair<rt::Date, std::string> GetClk();
    posnet::Reply GetTot();
    posnet::Reply GetAdv();
    posnet::Reply PluInfo();
    // Fields 2 (price) and 4 (unit text) of an article record come back converted.
    posnet::Reply PluFind(const std::string& mode, const std::string& name);
    posnet::Reply PluGet(const std::string& name);
    // The eight flags of the status byte, the most significant first; all false when no
    // byte came within the status wait.
    std::vector<bool> QrySts();
    posnet::Reply OpnDrw();
    posnet::Reply TrsHdr();
    posnet::Reply TrsLine(const std::string& name, rt::Money price, double quantity, int tax,
                          const std::string& unit);
    posnet::Reply TrsLineVoid(const std::string& name, rt::Money price, double quantity);
    posnet::Reply TrsLineGet(int number);
    posnet::Reply TrsInfo();
    posnet::Reply TrsSub();
    posnet::Reply TrsEnd(rt::Money cash, rt::Money cheque, rt::Money card);
    posnet::Reply TrsExit();
    bool DstSet(const std::string& mode);
    posnet::Reply SetOpt(int first, int second);
    posnet::Reply LineFeed(int first, int second);
    // The caller's lines {text, style} are filled up to seven.
    posnet::Reply SetAdv(std::vector<std::pair<std::string, std::string>>& lines);
    posnet::Reply AdvBmp();
    posnet::Reply InterSec();
    // The daily (Z) report, stored with the day's totals; true when made and stored.
    bool DayRep();
    posnet::Reply PerRep(const std::string& type, const rt::Date& from, const rt::Date& to);
    posnet::Reply PluReport(const std::string& kind, const std::string& action,
                            const std::string& selection, int number);
    posnet::Reply PluRepLine(const std::string& kind, const std::string& action,
                             const std::string& name);
    posnet::Reply PluDefrag(const std::string& mode);
    posnet::Reply DocLine(const std::string& alignment, const std::string& style,
                          const std::string& text);
    posnet::Reply DocEnd();
    posnet::Reply DspOut(int line, const std::string& text);
    bool PluAdd(const std::string& name, const std::string& unit, int tax, rt::Money price);
    bool PluDel(const std::string& name);
    posnet::Reply PluDelAll();

    // One exchange: the frame of the command, sent, and its reply. A parameter too wide for
    // the device sends nothing: the cashier is told and the command counts as refused.
    posnet::Reply Exchange(const std::string& command, const posnet::Params& params = {});

    std::string MsgPack(const std::string& command, const posnet::Params& params) const {
        return posnet::MsgPack(command, params);
    }
    posnet::Reply MsgSndRcv(const std::string& frame);
    void Send(const std::string& frame);
    // The reply up to its end mark, as read; nError set and its box shown.
    std::string Receive(bool noLimit);
    // Reads until the end mark; sets nError to 0 or 31.
    std::string Capture(bool noLimit);
    void Check(const std::string& reply);
    std::string CheckSum(const std::string& data) const { return posnet::CheckSum(data); }
    std::vector<rt::Value> MsgUnPack(const std::string& reply) const {
        return posnet::MsgUnPack(reply);
    }
    void ErrDisplay();
    std::string ErrMsg(long long code) const { return posnet::ErrMsg(code); }
    void LedSend(bool on);
    void LedReceive(bool on);

    std::string FormatTxt(const std::string& text, const std::string& from, const std::string& to,
                          const std::string& caseMode = "") const;
    // A text in the device's letters (Cyrillic or Latin as the device prints).
    std::string DeviceText(const std::string& text) const;
    double Now() const { return clock_(); }

    int nCom = 1;
    int nBaud = 19200;
    std::string cParity = "N";
    int nDataBits = 8;
    int nStop = 1;
    bool lHs = false;
    bool lSs = true;
    bool lDtr = false;
    bool lRts = false;
    framed::LetterMap aMap;
    int nError = 0;
    bool CpCyr = false;
    int nReportWait = 300;
    int nStatusWait = 5;

private:
    // One "*l" of the sale: a line, or a part of one whose quantity the device takes in two.
    struct SaleCommand {
        std::size_t row = 0;  // the line's place in the document
        long long plu = 0;
        std::string naziv;
        rt::Money cena;
        double kol = 0;
        int tarifa = 0;
        std::string jm;

        // As the note records it.
        FpAckedLine Acked() const { return {plu, kol, cena, row}; }
    };
    static std::vector<SaleCommand> SaleCommands(const std::vector<FpLine>& lines);
    // The receipt of that amount open on the device as the note's sale's: the commands it
    // holds; nothing when it is not the sale's (FpOwnOpenReceipt).
    static std::optional<FpOwnReceipt> OwnReceipt(const PendingReceipt& note,
                                                  const std::vector<SaleCommand>& commands,
                                                  rt::Money amount);
    // dokId's note of the settings' firm.
    static std::optional<PendingReceipt> Note(const std::string& dokId);
    // The receipt state of one "*i": {open, amount}; nullopt without a field list.
    std::optional<std::pair<bool, rt::Money>> ReceiptState();
    // While one lives the driver is on the sale's road (the receipt, and the figures the
    // closing reads): a silent device is not asked about, and its silence shows no box, for
    // the caller tells the cashier what happens to the sale; after an unanswered command the
    // state query waits only kSettleWait.
    class SaleRoad {
    public:
        explicit SaleRoad(TFpPosNet& fp) : fp_(fp), was_(fp.saleRoad_) { fp_.saleRoad_ = true; }
        ~SaleRoad() { fp_.saleRoad_ = was_; }
        SaleRoad(const SaleRoad&) = delete;
        SaleRoad& operator=(const SaleRoad&) = delete;

    private:
        TFpPosNet& fp_;
        bool was_;
    };
    // The steps of Racun; each returns what stops the receipt, empty to go on.
    // Opens the document's receipt (its opening in the note first), or finds the sale's own
    // one left open and sets held to the commands it already holds.
    std::string OpenReceipt(const std::string& dokId, const std::vector<SaleCommand>& commands,
                            std::size_t* held);
    std::string SellLines(const std::string& dokId, const std::vector<SaleCommand>& commands,
                          std::size_t held, TProgBar* bar, std::size_t rows);
    // The payment and the cash rest, each in dokId's note before it goes, and the close.
    std::string PayReceipt(const QPointer<QWidget>& owner, const std::string& dokId, TType& pay,
                           bool* completed);

    void ResetMembers();
    // Fields 2 and 4 of an article record as price and unit text.
    posnet::Reply ArticleReply(posnet::Reply reply) const;
    // Shows the paper box until the device no longer reports paper out.
    void AwaitPaper();
    // The port this object holds open, 0 for none; released with the object at the latest.
    int heldPort_ = 0;
    std::function<double()> clock_;
    // The command of the frame whose reply is awaited.
    std::string awaited_;
    bool saleRoad_ = false;
    // The last command got no reply within its wait.
    bool unanswered_ = false;
};

}  // namespace vido
