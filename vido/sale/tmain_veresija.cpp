#include "vido/sale/tmain.h"

namespace vido {

void TMain::RacunVeresija() {}

}  // namespace vido
