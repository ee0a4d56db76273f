// The receipt document of the local XML service driver: recorded in the note before it is
// sent and as taken once the service took it; a receipt the service holds open is this
// sale's only when the lines the note sent are the sale's and the service's total is theirs.
#include <string>
#include <vector>

#include "runtime/ui.h"
#include "vido/fiscal/fpheldlines.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/fiscal/hcpbest/hcpbestdocument.h"
#include "vido/fiscal/hcpbest/tfphcpbest.h"

namespace vido {

namespace {

// The device's refusal of a receipt document while a receipt stands open.
constexpr int kReceiptStarted = 31;

constexpr const char* kLinesChanged =
    "Na fiskalnom uredjaju je otvoren racun sa ranije poslatim stavkama; stavke su u "
    "medjuvremenu promenjene.\r\nRacun je ostao otvoren.";

}  // namespace

rt::Money TFpHcpBest::AmountOf(const std::vector<FpAckedLine>& lines) {
    rt::Money sum;
    for (const FpAckedLine& line : lines) sum += line.Amount();
    return sum;
}

bool TFpHcpBest::ResumeReceipt(const std::string& dokId) {
    const BillState state = ReadBill();
    return state.answered && state.open &&
           HoldsSent(dokId, FpSaleLines(FpReceiptLines(dokId).Lines()), state);
}

bool TFpHcpBest::HoldsSent(const std::string& dokId, const std::vector<FpAckedLine>& sale,
                           const BillState& state) {
    // The service tells only its receipt's total: the receipt is this sale's when the lines
    // the note recorded as sent are the sale's and the total is theirs. Noted as taken then.
    const std::vector<FpAckedLine> sent = NotedSent(dokId);
    if (sent.empty() || sent != sale || !state.subtotal || *state.subtotal != AmountOf(sent))
        return false;
    for (std::size_t pos = 0; pos < sent.size(); ++pos)
        if (!NoteAcked(dokId, pos, sent[pos])) return false;
    return true;
}

std::string TFpHcpBest::OpenReceipt(const std::string& dokId,
                                    const std::vector<FpAckedLine>& sale) {
    // The service's own state tells whether a receipt stands open: this sale's, sent before
    // (this run or another), is paid; a document sent into any open receipt would be refused
    // or its lines added to that receipt.
    const BillState state = ReadBill();
    if (!state.answered) {
        // Nothing of the sale ever went out: nothing of it can print.
        if (!NotedSent(dokId).empty()) printed_.reset();
        return fpstop::kNoAnswer;
    }
    if (state.open) return HoldsSent(dokId, sale, state) ? "" : NotThisSale(dokId, sale, state);
    return SendDocument(dokId, sale);
}

std::string TFpHcpBest::NotThisSale(const std::string& dokId, const std::vector<FpAckedLine>& sale,
                                    const BillState& state) {
    printed_ = FpPrinted::Open;
    if (!state.subtotal || (!dokId.empty() && NotedSent(dokId).empty())) return fpstop::kOtherOpen;
    if (*state.subtotal == AmountOf(sale)) return kLinesChanged;
    return "Na fiskalnom uredjaju je otvoren racun od " + state.subtotal->Text() +
           ", a racun iznosi " + AmountOf(sale).Text() + ".\r\nRacun je ostao otvoren.";
}

std::string TFpHcpBest::SendDocument(const std::string& dokId,
                                     const std::vector<FpAckedLine>& sale) {
    // Recorded before it goes: whatever the service may print is in the note.
    for (std::size_t pos = 0; pos < sale.size(); ++pos)
        if (!NoteSent(dokId, pos, sale[pos])) return fpstop::kNoteFailed;
    std::vector<hcpbest::ReceiptLine> lines;
    for (const FpAckedLine& line : sale) lines.push_back({line.plu, line.cena, line.kol});
    if (SendReceipt(dokId, hcpbest::ReceiptDocument(lines))) {
        for (std::size_t pos = 0; pos < sale.size(); ++pos) {
            if (NoteAcked(dokId, pos, sale[pos])) continue;
            printed_ = FpPrinted::Open;
            return fpstop::kNoteFailed;
        }
        return "";
    }
    if (last_ == Sent::Lost) {
        // Its reply lost, the state tells whether the service holds it open.
        const BillState state = ReadBill();
        if (!state.answered) {
            printed_.reset();
            return fpstop::kNoAnswer;
        }
        if (state.open) return HoldsSent(dokId, sale, state) ? "" : NotThisSale(dokId, sale, state);
    } else if (last_ == Sent::Refused && nErrFp == kReceiptStarted) {
        // Refused for a receipt standing open: closing that one may print it.
        printed_ = FpPrinted::Open;
    }
    rt::MsgBox("Neuspesno slanje racuna", "Greska");
    return fpstop::kNotOpened;
}

}  // namespace vido
