/*
 * Defines the busy flag and the quote-doubling literal helper.
 */
#include "relata/globals.h"

#include "runtime/text.h"

rt::Value lPgReady;

namespace rt {

std::string QUOTELITERAL(const std::string& text) { return "'" + StrTran(text, "'", "''") + "'"; }

}  // namespace rt
