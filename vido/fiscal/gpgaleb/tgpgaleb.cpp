/*
 * TGpGaleb's payment passes the rest to TrsEnd and returns its result.
 */
#include "vido/fiscal/gpgaleb/tgpgaleb.h"

namespace vido {

bool TGpGaleb::RacunPlati(rt::Money amount) { return TrsEnd(amount); }

}  // namespace vido
