#pragma once
// The program's main procedure, run after APPSYS and DBESYS: prepares the session on the
// register's own database, loads the settings row and runs the login loop. Each login
// starts the fiscal device and the sale window; closing the sale window logs out;
// cancelling the login, or an installed update, ends the program.

namespace vido {

void MAIN();

}  // namespace vido
