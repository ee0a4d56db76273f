/*
 * Builds and shows the cashier's warning after the device finished a receipt in cash. It lists the
 * refused parts by kind and amount, gives the sum to collect in cash, and adds a card note when
 * any refused part was a card.
 */
#include "vido/fiscal/fppaidincash.h"

#include <algorithm>

#include "runtime/ui.h"

namespace vido {

std::string FpPartsText(const std::vector<FpPaidPart>& parts) {
    std::string text;
    for (const FpPaidPart& p : parts) {
        // Any kind other than card or cheque reads as cash.
        const char* kind = p.kind == FpPaidPart::Card     ? "kartica "
                           : p.kind == FpPaidPart::Cheque ? "cek "
                                                          : "gotovina ";
        // The separator goes only between parts, so an empty list gives empty text.
        text += (text.empty() ? "" : ", ") + std::string(kind) + p.amount.Text();
    }
    return text;
}

std::string FpPaidInCashText(const std::vector<FpPaidPart>& refused, rt::Money cash) {
    const bool card = std::any_of(refused.begin(), refused.end(),
                                  [](const FpPaidPart& p) { return p.kind == FpPaidPart::Card; });
    std::string text = "Fiskalni uredjaj nije prihvatio placanje (" + FpPartsText(refused) +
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
