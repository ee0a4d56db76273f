#pragma once
// The program-wide records every layer above the data classes reads: the application
// record (identity, working folder and year, colours, change limits), the register's
// settings row and the logged-in user's row. APPSYS creates them.

#include <memory>

#include "vido/data/ttype.h"

extern std::shared_ptr<vido::TType> SysApp;
extern std::shared_ptr<vido::TType> SysPos;
extern std::shared_ptr<vido::TType> SysUsr;

// The sale window's last result: 0 (log in again) or -1 (an update was installed: end,
// then run the update).
extern int nResult;
