/*
 * Finds which of a document's lines its pending fiscal note recorded as sent and as acknowledged,
 * and picks the message shown when such a line would change. LinesOnReceipt maps the note's line
 * positions to the document's line numbers; Told and ToldAll choose between the two messages.
 */
#include "vido/sale/ackedlines.h"

#include <algorithm>
#include <optional>

#include "vido/shell/fiscalnote.h"

namespace vido {

const char* const kLineOnReceipt =
    "Stavka je vec na fiskalnom racunu i ne moze se menjati.\r\n"
    "Zavrsite racun (End), ili ga ponistite na fiskalnom uredjaju ako uredjaj to dozvoljava.";
const char* const kLineMayBeOnReceipt =
    "Stavka je poslata fiskalnom uredjaju, ali uredjaj nije potvrdio da ju je primio: mozda je "
    "vec na fiskalnom racunu, pa se ne moze menjati.\r\n"
    "Kada uredjaj ponovo odgovori, zavrsite racun (End): program ce od uredjaja saznati sta je "
    "odstampano.";

namespace {

// line.line is a position in the sorted numbers. With numbers {7, 3, 9}, sorted to {3, 7, 9},
// position 1 gives 7. Positions past the end are skipped.
std::set<long long> Numbered(const std::vector<FpAckedLine>& lines,
                             const std::vector<long long>& numbers) {
    std::set<long long> out;
    for (const FpAckedLine& line : lines)
        if (line.line < numbers.size()) out.insert(numbers[line.line]);
    return out;
}

}  // namespace

const char* ReceiptLines::Told(long long line) const {
    return acked.contains(line) ? kLineOnReceipt : kLineMayBeOnReceipt;
}

const char* ReceiptLines::ToldAll() const {
    // Any acknowledged line means the receipt surely holds some of the sale.
    return acked.empty() ? kLineMayBeOnReceipt : kLineOnReceipt;
}

ReceiptLines LinesOnReceipt(const std::string& kid, const std::string& dokId,
                            std::vector<long long> numbers) {
    ReceiptLines lines;
    const std::optional<PendingReceipt> note = LoadPending(kid, dokId);
    // Without a note both sets stay empty.
    if (!note) return lines;
    std::sort(numbers.begin(), numbers.end());
    // The note counts the document's lines in entry order; one written before lines were
    // recorded as sent has its acknowledged ones.
    lines.sent = Numbered(note->sent.empty() ? note->acked : note->sent, numbers);
    lines.acked = Numbered(note->acked, numbers);
    return lines;
}

}  // namespace vido
