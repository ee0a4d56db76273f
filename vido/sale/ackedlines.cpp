#include "vido/sale/ackedlines.h"

#include <algorithm>
#include <optional>

#include "vido/shell/fiscalnote.h"

namespace vido {

const char* const kLineOnReceipt =
    "Stavka je vec na fiskalnom racunu i ne moze se menjati.\r\n"
    "Zavrsite racun (End), ili ga ponistite na fiskalnom uredjaju ako uredjaj to dozvoljava.";

std::set<long long> AckedLineNumbers(const std::string& kid, const std::string& dokId,
                                     std::vector<long long> numbers) {
    std::set<long long> locked;
    const std::optional<PendingReceipt> note = LoadPending(kid, dokId);
    if (!note) return locked;
    std::sort(numbers.begin(), numbers.end());
    // The note counts the document's lines in entry order; one written before lines were
    // recorded as sent has its acknowledged ones.
    for (const FpAckedLine& line : note->sent.empty() ? note->acked : note->sent)
        if (line.line < numbers.size()) locked.insert(numbers[line.line]);
    return locked;
}

}  // namespace vido
