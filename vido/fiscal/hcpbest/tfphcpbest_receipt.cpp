// The receipt document of the local XML service driver: recorded in the note before it is
// sent and as taken once the service took it, each in one round trip; a receipt the service
// holds open is this sale's only when the lines the note sent are the sale's and the
// service's total is theirs.
#include <string>
#include <vector>

#include "runtime/ui.h"
#include "vido/fiscal/fpheldlines.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/fiscal/hcpbest/hcpbestdocument.h"
#include "vido/fiscal/hcpbest/tfphcpbest.h"
#include "vido/shell/fiscalnote_pay.h"

namespace vido {

namespace {

constexpr const char* kLinesChanged =
    "Na fiskalnom uredjaju je otvoren racun sa ranije poslatim stavkama; stavke su u "
    "medjuvremenu promenjene.\r\nRacun je ostao otvoren.";

// A payment went to the sale's receipt before and the service holds none open now.
constexpr const char* kMayBeFinished =
    "Fiskalni uredjaj nema otvoren racun, a naplata ovog racuna mu je vec poslata: racun je "
    "mozda zavrsen.\r\nRacun je ostao otvoren.";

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
    return NoteAckedAll(dokId, 0, sent);
}

std::string TFpHcpBest::OpenReceipt(const std::string& dokId,
                                    const std::vector<FpAckedLine>& sale) {
    // The service's own state tells whether a receipt stands open: this sale's, sent before
    // (this run or another), is paid; a document sent into any open receipt would be refused
    // or its lines added to that receipt. A silent service: the sale's stop tells it.
    const BillState state = ReadBill({0, true});
    if (!state.answered) return fpstop::Silent(dokId);
    if (state.open) return HoldsSent(dokId, sale, state) ? "" : NotThisSale(dokId, sale, state);
    return SendDocument(dokId, sale);
}

std::string TFpHcpBest::NotThisSale(const std::string& dokId, const std::vector<FpAckedLine>& sale,
                                    const BillState& state) {
    if (!state.subtotal || (!dokId.empty() && NotedSent(dokId).empty())) return fpstop::kOtherOpen;
    if (*state.subtotal == AmountOf(sale)) return kLinesChanged;
    return "Na fiskalnom uredjaju je otvoren racun od " + state.subtotal->Text() +
           ", a racun iznosi " + AmountOf(sale).Text() + ".\r\nRacun je ostao otvoren.";
}

std::string TFpHcpBest::SendDocument(const std::string& dokId,
                                     const std::vector<FpAckedLine>& sale) {
    // Recorded before it goes: whatever the service may print is in the note. A payment sent
    // before may have finished the sale's receipt: then nothing goes.
    refusedDok_.clear();
    const DocumentNoted noted = NoteDocumentSent(dokId, sale);
    if (noted == DocumentNoted::Paid) return kMayBeFinished;
    if (noted != DocumentNoted::Written) return fpstop::kNoteFailed;
    std::vector<hcpbest::ReceiptLine> lines;
    for (const FpAckedLine& line : sale) lines.push_back({line.plu, line.cena, line.kol});
    // Taken: its acknowledgement goes with the payment's record. Awaited as long as its
    // lines may take to print; a silence costs that, one short state query and the stop.
    const Awaited awaited{.waitMs = hcpbest::ReceiptWait(sale.size()),
                          .silenceTold = true,
                          .settleMs = hcpbest::SettleWait()};
    if (SendReceipt(dokId, hcpbest::ReceiptDocument(lines), awaited))
        return NoteAckedAll(dokId, 0, sale) ? "" : fpstop::kNoteFailed;
    if (last_ == Sent::Lost) {
        // Its reply lost, the state tells whether the service holds it open.
        const BillState state = ReadBill(Settling());
        if (!state.answered) return fpstop::Silent(dokId);
        if (state.open) return HoldsSent(dokId, sale, state) ? "" : NotThisSale(dokId, sale, state);
    }
    // Refused, the document or an article it needed: the service began no receipt of it.
    if (last_ == Sent::Refused) refusedDok_ = dokId;
    rt::MsgBox("Neuspesno slanje racuna", "Greska");
    return fpstop::kNotOpened;
}

}  // namespace vido
