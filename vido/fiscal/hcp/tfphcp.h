#pragma once
// Fiscal printers on the HCP binary protocol, on a serial port. This class holds the
// port, the exchange of one request frame for the device's answer, the error box, the
// value codecs of the protocol and the conversion of text to and from the device's
// letters (tfphcp.cpp); the device commands built on Message (tfphcp_commands.cpp,
// tfphcp_receipt.cpp); the fiscal receipt (tfphcp_racun.cpp), the operations of the method
// set (tfphcp_operator.cpp) and the reports (tfphcp_reports.cpp).

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/date.h"
#include "runtime/money.h"
#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/fiscal/fpopenreceipt.h"
#include "vido/fiscal/framed/devicetext.h"
#include "vido/fiscal/hcp/hcpcodecs.h"
#include "vido/fiscal/hcp/hcpcommands.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/tfpdriver.h"

namespace vido {

struct FpLine;
class TProgBar;

class TFpHcp : public TFpDriver {
public:
    TFpHcp() = default;
    ~TFpHcp() override;
    TFpHcp(const TFpHcp&) = delete;
    TFpHcp& operator=(const TFpHcp&) = delete;

    static constexpr const char* kClassName = "TFpHcp";
    std::string ClassName() const override { return kClassName; }
    long long CheckLimitMs() const override;

    void Init(const FpArgs& args) override;
    void Create(const FpArgs& given = {}) override;
    void Destroy() override;
    bool Open() override;
    bool Close() override;
    // The device clock; the arguments are not used.
    std::pair<rt::Date, std::string> Vreme(const rt::Date& date = {},
                                           const std::string& time = {}) override;
    rt::Value Racun(QWidget* owner, const std::string& dokId, TType& pay) override;
    std::pair<bool, rt::Money> RacunInfo() override;
    // Pays the open receipt in cash; nothing is sent (and true) for an amount not above 0.
    bool RacunPlati(rt::Money amount) override;
    // The day's cash, card and cheque totals (0x56) added up.
    long long ReceiptMark(const std::string& dokId) override;
    // From the receipt state (0x38) and the day's totals against the mark.
    FpLastReceipt LastReceipt(long long mark, rt::Money amount) override;
    // Each sale command is in the note before it goes (SellFrom).
    bool WritesAhead() const override { return true; }
    // True when the receipt open on the device is this document's (its note recorded the
    // opening) and the device's amount due is a beginning of its recorded commands less a
    // beginning of its recorded payment parts; Racun then goes on with it.
    bool ResumeReceipt(const std::string& dokId) override;
    // Every line trimmed, the last one ending the document.
    void Tekst(const std::vector<std::string>& lines = {}) override;

    bool Papir(int lines = 1) override;
    bool Poruka(const std::string& line1 = "", const std::string& line2 = "") override;
    // Not supported: a box, nothing sent, true.
    rt::Value Depozit(rt::Money amount) override;
    // "D" the day report, "P" the X report, "R" the periodic one, "A" the sold articles;
    // any other kind nothing.
    bool Izvestaj(QWidget* owner, const std::string& tip, const rt::Date& od = {},
                  const rt::Date& to = {}) override;
    bool Letnje() override;
    bool Zimsko() override;
    bool Fioka() override;
    // Nothing to ask the device: true.
    bool Status(const rt::Value& arg = {}) override;
    bool ArtikalTest() override;
    bool ArtikalBrisi(long long plu, const std::string& naziv) override;
    void ArtikleCitaj(FpArticleScreen& screen) override;
    rt::Value ArtikleBrisi() override;

    // How long one read waits for bytes, in milliseconds; Init takes the setting. Applies
    // from the next Open.
    void SetReadWait(int ms) { nReadWait = ms; }
    // Where "today" comes from for the device's summer-time hour (the computer's date).
    void SetToday(std::function<rt::Date()> today) { today_ = std::move(today); }

protected:
    // Clock, options, header, display and drawer commands.
    // The device clock: its date and "HH:MM:SS"; the empty date and "__:__:__" on failure.
    std::pair<rt::Date, std::string> GetClk();
    // The option record; nothing when the exchange failed.
    std::optional<hcp::OptionRecord> GetOpt();
    // Writes the option record read from the device with first and second (0: keep the
    // device's) and {option, value} pairs (the first pair of an option counts). A value
    // wider than its option's bits is refused before anything is sent.
    bool SetOpt(unsigned long long first = 0, unsigned long long second = 0,
                const std::vector<std::pair<int, long long>>& pairs = {});
    // The eleven header lines; the caller's list is filled up to eleven with empty lines,
    // lines after the eleventh are not sent.
    virtual bool SetAdv(std::vector<hcp::HeaderLine>& lines);
    bool SetAdv();
    // The device has no summer or winter time command: says so, sends nothing, false.
    bool DstSet(const std::string& mode);
    bool OpnDrw();
    // Two display lines of 20, always in the device's Latin letters.
    bool DspOut(const std::string& line1 = "", const std::string& line2 = "");
    // One paper feed per line; a failed feed does not stop the next.
    void LineFeed(int lines = 1);

    // Article, receipt, report and text commands.
    bool PluAdd(long long plu, const std::string& name, const std::string& unit, int tax,
                rt::Money price);
    bool PluPrc(long long plu, rt::Money price);
    bool PluDel(long long plu);
    bool PluDelAll();
    // {PLU, name (30 characters), tax group, price} of the article; an empty list when
    // plu is not above 0, the exchange failed or the device answered another article.
    rt::Value PluGet(long long plu = 0);
    // {PLU, name (30 characters), tax group, price} of one record of a 0x13 reply.
    rt::Value ArticleRow(const hcp::ArticleRecord& record) const;
    // A receipt has no opening command: the drawer opens.
    void TrsHdr();
    // A sale line; a negative quantity is refused with a box, nothing sent.
    virtual bool TrsLine(long long plu, double quantity);
    // The quantities in thousandths of the sale commands a line of that quantity goes out as.
    virtual std::vector<long long> SaleParts(double quantity) const;
    bool TrsLineVoid(long long plu, double quantity);
    // The device's receipt state; answered false when the query failed.
    struct TrsState {
        bool answered = false;
        bool open = false;
        rt::Money due;         // what is still to be paid on the open receipt
        bool refused = false;  // not answered: the device refused the query, not silent
    };
    // The last exchange failed on the device's own refusal (an error it reports, a frame it
    // refused), not on silence.
    bool Refused() const { return nError == 51 || nError == 32; }
    TrsState ReadTrs();
    // {open, amount}; {false, 0} when the query failed.
    std::pair<bool, rt::Money> TrsInfo();
    rt::Money TrsSub();
    // The payments above 0 in the order cash, card, cheque, up to the first refused one;
    // true when none was refused (also when none was sent).
    bool TrsEnd(rt::Money cash = {}, rt::Money cheque = {}, rt::Money card = {});
    // The amounts above 0 as payment parts, in the order the device is paid.
    static std::vector<FpPaidPart> PaymentParts(rt::Money cash, rt::Money cheque, rt::Money card);
    // One payment (0x33) of the part's kind.
    bool PayPart(const FpPaidPart& part);
    bool InterSec();
    bool PerRep(const rt::Date& from, const rt::Date& to);
    // The day's totals, the Z report and its number, stored as the day's report document;
    // true when the Z report was printed.
    bool DayRep();
    // The articles sold by this till in (from, to], printed as a non-fiscal document; false.
    bool ArticleReport(const rt::Date& from, const rt::Date& to);
    // Non-fiscal text lines; DocEnd's line ends the document.
    bool DocLine(const std::string& text, const std::string& style = "normal");
    bool DocEnd(const std::string& text, const std::string& style = "normal");

    // The header record of lines centred in `field` with `blanks` after it, sent.
    bool SendHeader(std::vector<hcp::HeaderLine>& lines, std::size_t field, std::size_t blanks);
    // One sale-type line (0x30 sale, 0x32 void) of the quantity in thousandths.
    bool SendSaleLine(const std::string& cmd, long long plu, long long thousandths);
    // Shows the refusal of a negative quantity; true when quantity is negative.
    bool NegativeRefused(const std::string& cmd, long long plu, double quantity);
    // Program text in the device's letters of the driver's alphabet, case kept.
    std::string DeviceText(const std::string& text) const;
    bool SendText(bool last, const std::string& text, const std::string& style);

    // One exchange for a command given as two hex digits ("0B"): parameters joined in
    // order, kind "S" a short frame, anything else a long one. False when anything failed;
    // the error box has been shown by then and cBuffer is empty.
    virtual bool Message(const std::string& cmd, const std::vector<std::string>& params = {},
                         const std::string& kind = "S");
    virtual bool MsgSndRcv(const std::string& cmd, const std::string& frame);
    void Send(const std::string& bytes);
    // What the port delivered within one read wait (waitMs when that is less); count receives
    // its size.
    std::string Receive(int& count, int waitMs = -1);
    std::string CalcBCC(const std::string& frame) const;
    void LedSend(bool on);
    void LedReceive(bool on);
    std::string ErrMsg() const;
    // What the device refused the last exchange with: its code and text, or the refused frame.
    std::string RefusalText() const;
    void ErrDisplay(const std::string& cmd = "");
    // The last exchange was answered: carried out, or refused by the device's code or NAK.
    bool Answered() const { return nError == 0 || nError == 51 || nError == 32; }

    std::string NumToByte(int bytes, double value) const { return hcp::NumToByte(bytes, value); }
    unsigned long long ByteToNum(const std::string& bytes) const { return hcp::ByteToNum(bytes); }
    long long NumToInt(double value) const { return hcp::NumToInt(value); }
    std::string DatToByte(int bytes, const rt::Date& d) const { return hcp::DatToByte(bytes, d); }
    std::pair<rt::Date, std::string> ByteToDat(const std::string& bytes) const;
    std::string DecToHex(long long value) const { return hcp::DecToHex(value); }
    long long HexToDec(const std::string& hex) const { return hcp::HexToDec(hex); }
    std::string DecToBin(long long value) const { return hcp::DecToBin(value); }
    long long BinToDec(const std::string& bin) const { return hcp::BinToDec(bin); }
    std::string SwpStr(const std::string& text) const { return hcp::SwpStr(text); }
    // The fields of the last reply, from the start of cBuffer.
    rt::Array Extract(const std::vector<hcp::Field>& fields) const;
    std::string FormatTxt(const std::string& text, const std::string& from, const std::string& to,
                          const std::string& caseMode = "") const;

    int nCom = 1;
    int nBaud = 115200;
    std::string cParity = "N";
    int nDataBits = 8;
    int nStop = 1;
    bool lHs = false;
    bool lSs = false;
    bool lDtr = true;
    bool lRts = false;
    int nError = 0;
    int nErrSub = 0;
    std::string cBuffer;
    framed::LetterMap aMap;
    bool CpCyr = false;
    int nReadWait = 500;

private:
    // One sale command of a receipt's line: the line, its quantity in thousandths and what
    // the device charges for it.
    struct SaleCommand {
        std::size_t line = 0;
        long long thousandths = 0;
        FpAckedLine acked;
    };
    std::vector<SaleCommand> SaleCommands(const std::vector<FpLine>& sale) const;
    // The receipt open on the device as dokId's: the commands it holds and the recorded
    // payment parts it took (FpOwnOpenReceiptByDue: the device tells only its amount due).
    // Nothing when it is not the sale's; *opened whether the sale's note recorded an opening.
    std::optional<FpOwnReceipt> OwnReceipt(const std::string& dokId, const TrsState& state,
                                           const std::vector<SaleCommand>& commands,
                                           bool* opened = nullptr) const;
    // Whether the device, in state, holds command sent, whose reply was lost, after the ones
    // before it: its amount due is theirs and that command's (which must not be 0 to tell).
    bool LineTaken(const TrsState& state, const std::vector<SaleCommand>& commands,
                   std::size_t sent) const;
    // Sends the commands from the first one the device does not hold, each noted before it
    // goes and as the device acknowledges it; what stopped them.
    std::string SellFrom(const std::string& dokId, std::size_t next,
                         const std::vector<FpLine>& sale, const std::vector<SaleCommand>& commands,
                         TProgBar* bar);
    // The receipt's steps: articles, header and lines, or the sale's own receipt left open
    // taken on (*own: what it holds); then the payment and the close.
    std::string SellReceipt(QWidget* owner, const std::string& dokId, FpOwnReceipt* own);
    // Lines sold onto the sale's own receipt left open, from the first one it does not hold.
    std::string GoOn(const std::string& dokId, const TrsState& start, TProgBar* bar,
                     FpOwnReceipt* own);
    // The articles of the sale the device does not hold, programmed before the receipt opens.
    std::string KnownArticles(const std::vector<FpLine>& sale);
    // The payment, each part recorded in dokId's note before it goes, and the close. A
    // receipt whose payment had begun (own.taken) is paid only what is still due; one whose
    // recorded parts the device's figures do not place gets nothing, and the cashier is told
    // what it shows. A part the device did not take leaves the note; what stays open after
    // the parts it took is paid in cash.
    std::string SettleReceipt(const QPointer<QWidget>& owner, const std::string& dokId, TType& pay,
                              const FpOwnReceipt& own, bool* completed);
    // The device forgot the article of a line after its receipt opened: the beginning it holds
    // (due) is paid in cash, recorded first, and closed; the rest goes to the next receipt.
    std::string CloseBeginning(const std::string& dokId, rt::Money due, const FpLine& line);
    // How the device's articles are programmed, read back and repriced for the mirror.
    FpArtikliUpkeep::Options ArticleOptions();
    // A sale command (0x30) of line; on a receipt already opened, an article the device does
    // not know is programmed again once and the command sent again (a device may refuse to
    // program while a receipt is open).
    bool SellLine(const FpLine& line, long long thousandths, bool opened);
    // The last refusal says the device does not know the line's article, or would not program
    // it while the receipt is open.
    bool ArticleForgotten() const;
    // What a run of payment parts came to: how many the device acknowledged, and whether the
    // next one was refused by the device's answer or had its reply lost.
    struct PartsRun {
        std::size_t acked = 0;
        bool refused = false;
        bool lost = false;
    };
    // The parts in order, up to the first one not acknowledged.
    PartsRun PayParts(const std::vector<FpPaidPart>& parts);
    // How many of the parts the device took, the receipt having been due `due` before them and
    // now in state: those it acknowledged, and the one whose reply was lost when its figures
    // show it taken. Nothing when they cannot tell.
    static std::optional<std::size_t> TakenParts(const PartsRun& run,
                                                 const std::vector<FpPaidPart>& parts,
                                                 rt::Money due, const TrsState& state);
    void ResetMembers();
    // One wait of an exchange and the window that shows it (tfphcp.cpp).
    struct Waiting;
    // Appends one read's bytes to buffer, the read waiting no longer than the wait has left,
    // and counts it.
    void ReadInto(std::string& buffer, Waiting& wait);
    // The empty reads a receipt-state query right after an unanswered exchange waits.
    int SettleReads() const;
    // A whole reply the device sent late to an earlier request, ahead of this one's 06 or 0F,
    // is acknowledged and dropped from buffer: none of its bytes counts as either.
    void PassLateReplies(std::string& buffer);
    // Waits for 06, sending the frame again on 0F, until the wait is over; false with nError
    // set otherwise.
    bool AwaitAcceptance(const std::string& frame, std::string& buffer, Waiting& wait);
    // Waits for the reply frame to the request frame (or a status, or a damage byte) and
    // answers it, until the wait is over.
    void AwaitAnswer(const std::string& cmd, const std::string& frame, std::string& buffer,
                     Waiting& wait);
    struct AnswerWait {
        int badFrames = 1;
        bool begun = false;  // a reply frame starts at buffer[0]
        int command = -1;    // the request's command byte, which its reply names
    };
    // Takes what the buffer holds so far; true when the exchange has ended.
    bool TakeAnswer(const std::string& cmd, int width, std::string& buffer, AnswerWait& answer,
                    Waiting& wait);
    // The port this object holds open, 0 for none; released with the object at the latest.
    int heldPort_ = 0;
    // The last exchange ended with the device silent.
    bool unanswered_ = false;
    // A device code (with error 51) whose box is not shown: its refusal is being mended.
    int quietCode_ = 0;
    // A silent device shows no box: the caller tells the cashier, once.
    bool hushSilence_ = false;
    // The refusal the cashier has seen of each question about the device's receipt state and
    // its day's totals: the start, the settlement and End each ask, and the same refusal again
    // shows no box until the device answers that question.
    std::map<std::string, std::string> refusalsTold_;
    // False when the refusal of cmd with that box text was shown before (and is not again).
    bool RefusalNew(const std::string& cmd, const std::string& text);
    std::function<rt::Date()> today_ = [] { return rt::Date::Today(); };
};

}  // namespace vido
