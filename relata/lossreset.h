#pragma once
// Which connections reset themselves when a statement finds the connection lost (a server
// restarted): the program's own does; others (a master link, a test's) keep failing.

namespace relata {

class TRelata;

void SetResetOnLoss(const TRelata& conn, bool on);
bool ResetsOnLoss(const TRelata& conn);

}  // namespace relata
