#include "vido/sale/tmain.h"

namespace vido {

void TMain::RacunPreuzmi() {}

}  // namespace vido
