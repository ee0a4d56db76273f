/*
 * Runs TFpGaleb's daily report with the Gen200 day-sum field positions.
 */
#include "vido/fiscal/framed/tfpgen200.h"

namespace vido {

bool TFpGen200::DayRep() { return DayReport(framed::kGen200DaySums); }

}  // namespace vido
