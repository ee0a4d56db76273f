/*
 * Storage for the program-wide records, null until set, and nResult, starting at 0.
 */
#include "vido/data/sysrecords.h"

std::shared_ptr<vido::TType> SysApp;
std::shared_ptr<vido::TType> SysPos;
std::shared_ptr<vido::TType> SysUsr;
int nResult = 0;
