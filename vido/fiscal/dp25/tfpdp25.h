#pragma once
// The DP 25 fiscal printer on a serial port. It speaks the frame of the other framed
// printers (port, exchange, reply test, text tables and reply fields are theirs, given its
// profile) with a command set of its own: the computer's clock stands for the device's,
// drawer, paper feed and summer/winter time do nothing, one command per sale line, and the
// payment parts without a sign. Commands in tfpdp25_commands.cpp, the operator operations
// in tfpdp25_operator.cpp, the fiscal receipt in tfpdp25_racun.cpp.

#include <QPointer>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vido/fiscal/fpreceiptlines.h"
#include "vido/fiscal/framed/tfpgaleb.h"
#include "vido/shell/fiscalnote_pay.h"

namespace vido {

class TFpDp25 : public TFpGaleb {
public:
    TFpDp25();

    static constexpr const char* kClassName = "TFpDp25";
    std::string ClassName() const override { return kClassName; }

    // Settings key of the operator's password digit, and its default.
    static constexpr const char* kPasswordKey = "fiscal/dp25_password";
    static constexpr const char* kDefaultPassword = "0";

    // The arguments as given: the device's clock is not read.
    std::pair<rt::Date, std::string> Vreme(const rt::Date& date = {},
                                           const std::string& time = {}) override;
    rt::Value Racun(QWidget* owner, const std::string& dokId, TType& pay) override;
    std::pair<bool, rt::Money> RacunInfo() override;
    bool RacunPlati(rt::Money amount) override;
    // The day's cash, cheque and card sums (65) added up: they grow by a receipt's amount
    // when it closes.
    long long ReceiptMark(const std::string& dokId) override;
    void Tekst(const std::vector<std::string>& lines = {}) override;

    // {accepted, cash in, cash out, drawer} as the device reports them, amounts in units.
    rt::Value Depozit(rt::Money amount) override;
    // Without arguments: true, nothing sent. With {byte, bit}: that bit of the last reply.
    bool Status(const rt::Value& arg = {}) override;
    // Bit `bit` (0 = least significant) of status byte `byte` (from 0) of the last reply.
    using TFpGaleb::Status;
    void ArtikleCitaj(FpArticleScreen& screen) override;
    // True when the device confirmed deleting all its articles; the mirror is left alone.
    rt::Value ArtikleBrisi() override;

protected:
    std::pair<rt::Date, std::string> GetClk() override;
    void SetAdv(const std::vector<std::string>& lines = {}) override;
    bool DstSet(const std::string& mode) override;
    bool OpnDrw() override;
    bool DspOut(const std::string& line1 = "", const std::string& line2 = "") override;
    bool LineFeed(int lines = 1) override;
    bool PluAdd(long long plu, const std::string& naziv, const std::string& jm, int tarifa,
                rt::Money cena) override;
    bool PluPrc(long long plu, rt::Money cena) override;
    bool PluDel(long long plu) override;
    void PluDelAll() override;
    rt::Value PluGet(long long plu) override;
    // Opens the receipt (48) and nothing else: the caller waits for paper first.
    bool TrsHdr() override;
    bool TrsLine(long long plu, double quantity) override;
    rt::Money TrsSub() override;
    bool TrsEnd(rt::Money cash = {}, rt::Money cheque = {}, rt::Money card = {}) override;
    bool InterSec() override;
    bool DayRep() override;
    bool ProvPapir() override;

    // Blanks in place of control characters on the way to the device.
    std::string FormatTxt(const std::string& text, const std::string& from, const std::string& to,
                          const std::string& caseMode = "") override;
    // Empties the send buffer as well before the frame goes out.
    void Send(const std::string& frame) override;
    // One entry per line: the printer takes a line in one command.
    std::vector<FpAckedLine> SoldAs(const std::vector<FpLine>& lines) const override;
    std::vector<FpPaidPart> PaidParts(rt::Money cash, rt::Money cheque,
                                      rt::Money card) const override {
        return PaymentParts(cash, cheque, card);
    }
    std::string PartData(const FpPaidPart& part) const override;
    // Waits while the printer reports no paper.
    void ReadyToPay() override { AwaitPaper(); }

    // Asked when the day's payment sums could not be read: whether the Z report goes on.
    static bool SumsMissingAccepted();
    // The operator's password digit from the settings.
    static std::string Password();
    // A yes/no command of the article list (107): the device's mark, false unless this very
    // exchange brought a reply.
    bool Confirmed(const std::string& data);
    // The parts above 0 in the order they go to the device: card, cheque, cash.
    static std::vector<FpPaidPart> PaymentParts(rt::Money cash, rt::Money cheque, rt::Money card);
    // The payment parts in the order card, cheque, cash and the close, stopping at the first
    // failure; what the device took.
    TrsPaid PayInParts(rt::Money cash, rt::Money cheque, rt::Money card);
    // Waits while the printer reports no paper.
    void AwaitPaper();
    // The receipt opened (recorded in the note before it goes), or the sale's own taken on
    // holding its first `held` lines, and the rest of its lines sold while paper is there;
    // what stopped it. start: the device's receipt state before.
    std::string SellReceipt(const std::string& dokId, const TrsState& start, std::size_t held,
                            TProgBar* bar);
};

}  // namespace vido
