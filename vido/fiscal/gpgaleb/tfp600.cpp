/*
 * Pays the Fp600's rest as command 53 with a sign and the size, then sends the close (56).
 */
#include "vido/fiscal/gpgaleb/tfp600.h"

namespace vido {

bool TFp600::RacunPlati(rt::Money amount) {
    const rt::Money size = amount < rt::Money() ? -amount : amount;
    Message("53", std::string("P") + (amount < rt::Money() ? "-" : "") + size.Text());
    return Message("56");
}

}  // namespace vido
