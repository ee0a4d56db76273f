#pragma once
// Where a run of the program begins and ends: the program-wide records, the formats fixed
// for the whole run, the default connection and the exit procedure.

#include <functional>
#include <memory>

#include "relata/globals.h"
#include "runtime/date.h"
#include "vido/data/clock.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"

namespace vido {

// APPSYS reads today's date from Today() (vido/data/clock.h); tests put a fixed clock there.

// Two-digit years read as the hundred years from 1991: 91..99 -> 1991..1999, 00..90 -> 2000..2090.
constexpr int kCenturyStart = 1991;
int CenturyYear(int twoDigitYear);

// Creates SysApp, SysPos and SysUsr, fixes the number format ("." whatever the locale
// says) and fills SysApp. Run it after the QApplication exists: Qt sets the C library's
// locale from the environment when it starts.
void APPSYS();

// Creates the default connection oPg, not connected.
void DBESYS();

// Disconnects oPg when connected; after an installed update (nResult -1) starts the
// update runner with the update script as its only argument, without a shell and without
// waiting. True when the runner was started.
bool APPEXIT();

}  // namespace vido
