#include "vido/fiscal/fppaidincash.h"

#include "runtime/ui.h"

namespace vido {

std::string FpPaidInCashText(const std::vector<FpPaidPart>& refused, rt::Money cash) {
    std::string parts;
    bool card = false;
    for (const FpPaidPart& p : refused) {
        card = card || p.kind == FpPaidPart::Card;
        const char* kind = p.kind == FpPaidPart::Card     ? "kartica "
                           : p.kind == FpPaidPart::Cheque ? "cek "
                                                          : "gotovina ";
        parts += (parts.empty() ? "" : ", ") + std::string(kind) + p.amount.Text();
    }
    std::string text = "Fiskalni uredjaj nije prihvatio placanje (" + parts +
                       "); racun je zavrsen placanjem u gotovini.\r\nNaplatite od kupca ukupno " +
                       cash.Text() + " u gotovini.";
    // The terminal may have charged the card already: only the cashier can undo that.
    if (card) text += " Ako je kartica vec zaduzena na terminalu, ponistite to zaduzenje.";
    return text;
}

void FpTellPaidInCash(const std::vector<FpPaidPart>& refused, rt::Money cash) {
    rt::MsgBox(FpPaidInCashText(refused, cash), "Paznja");
}

}  // namespace vido
