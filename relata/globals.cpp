#include "relata/globals.h"

#include "relata/text.h"

rt::Value lPgReady;

namespace rt {

std::string QUOTELITERAL(const std::string& text) {
    return "'" + StrTran(text, "'", "''") + "'";
}

}  // namespace rt
