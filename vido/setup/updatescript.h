#pragma once
// The script that installs downloaded update files: it gives each file the date and time
// of the maker's list and copies the program's libraries and programs from the update
// folder over the installed ones. The script host runs it after the program has ended.

#include <QStringList>

#include <string>
#include <vector>

#include "runtime/date.h"
#include "vido/shell/updatelist.h"

namespace vido {

// "YYYY/MM/DD hh:mm:ss AM|PM" as the script sets it. Hours from 12 on lose 12 and get PM,
// so 12:30:00 is "00:30:00 PM"; earlier hours stay as they are with AM.
std::string UpdateDateTime(const rt::Date& date, const std::string& time);

// The script's lines, each ended by CR LF. programFolder ends with its separator. Beside the
// libraries' and programs' masks, each listed file that one of the patterns names (the
// program's own files, which have no extension here) gets a copy line of its own.
std::string UpdateScriptText(const std::string& programFolder, const std::vector<UpdateRow>& rows,
                             const QStringList& ownFiles = {});

}  // namespace vido
