#pragma once
// Tells the shop what became of a settings store file that could not be read whole: a line
// in the error log at once, and a box once the program's event loop runs (the store reports
// while it is locked, and a box there could call back into it).

#include <string>

namespace vido {

// The box's text for a file kept aside under keptAs ("" when it stayed in place).
std::string RegistryDamageMessage(const std::string& keptAs);

// Makes the registry store report to the error log and the cashier.
void InstallRegistryDamageReport();

}  // namespace vido
