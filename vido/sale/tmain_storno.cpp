#include "vido/sale/tmain.h"

namespace vido {

void TMain::RacunStorno() {}

}  // namespace vido
