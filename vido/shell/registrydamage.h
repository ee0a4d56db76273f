#pragma once
// Tells the shop what became of a settings store file that could not be read whole: a line
// in the error log at once, and a box once the program's event loop runs (the store reports
// while it is locked, and a box there could call back into it).

#include <string>
#include <vector>

namespace vido {

// The box's text for a file kept aside under keptAs ("" when it stayed in place), naming
// the entries left out because their names could not be read as written.
std::string RegistryDamageMessage(const std::string& keptAs,
                                  const std::vector<std::string>& leftOut = {});

// Makes the registry store report to the error log and the cashier.
void InstallRegistryDamageReport();

}  // namespace vido
