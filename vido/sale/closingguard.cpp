/*
 * Decides whether the open receipt may be closed by a given mode while a fiscal note stands for
 * it, and returns the text the cashier reads, or an empty string when the closing may go on.
 */
#include "vido/sale/closingguard.h"

#include <optional>

#include "vido/data/sysrecords.h"
#include "vido/sale/tmain.h"
#include "vido/shell/fiscalnote.h"

namespace vido {

const char* const kReceiptHeld =
    "Fiskalni racun ove prodaje je otvoren na fiskalnom uredjaju ili je mozda vec odstampan.\r\n"
    "Zavrsite racun sa End: drugacije se ne moze zatvoriti.";
const char* const kReceiptNotStored =
    "Fiskalni racun ove prodaje je odstampan, a racun jos nije upisan u bazu.\r\n"
    "Zavrsite racun sa End: bice upisan bez ponovne stampe.";

std::string FiscalNoteBar(const TMain& w, const std::string& mode) {
    // The window's own note is asked for first; only when it has none and the receipt has a number
    // is this register's stored note loaded.
    std::optional<PendingReceipt> note = w.Fiscalised(w.DokId);
    if (!note && !w.DokId.empty()) note = LoadPending(SysPos->Get("Kli_Sifra").ToText(), w.DokId);
    if (!note) return "";
    // The closings that go through the fiscal receipt; a wire transfer only as the one begun.
    const bool fiscal =
        mode == "G" || mode == "C" || mode == "K" || (mode == "V" && note->tip == "V");
    if (fiscal) return "";
    // A completed note means only the document is still unstored; otherwise the device may still
    // hold the receipt open.
    return note->zavrsen ? kReceiptNotStored : kReceiptHeld;
}

}  // namespace vido
