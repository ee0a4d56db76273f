/*
 * Sorts each record the device hands over into listed, left off or given again, keeping the
 * highest number read.
 */
#include "vido/fiscal/articlewalk.h"

#include <optional>

#include "vido/fiscal/devicenumbers.h"

namespace vido {

ArticleWalk::Step ArticleWalk::Take(std::string_view written, std::string_view record) {
    // A record seen before returns Again at once, leaving Last and Plu untouched.
    if (!seen_.emplace(record).second) return Step::Again;
    const std::optional<long long> plu = ListedPlu(written);
    if (!plu || (rising_ && *plu <= last_)) return Step::Unread;
    plu_ = *plu;
    if (*plu > last_) last_ = *plu;
    return Step::Listed;
}

}  // namespace vido
