#pragma once
// The screens above the shell are reached through hooks that the program installs at start
// (vido/app/main.cpp: SetSaleWindowFactory, SetLoginDialog, ...). Each hook names itself
// here beside its setter, so the start can write every hook left empty to the debug log
// instead of leaving a menu item or a key silently inert.

#include <string>
#include <vector>

namespace vido {

// One at namespace scope beside each hook's setter: its name and whether it is set.
class HookEntry {
public:
    using Check = bool (*)();
    HookEntry(const char* name, Check installed);
};

// The names of the hooks nobody installed, in the order of their entries.
std::vector<std::string> EmptyHooks();

// One debug-log line for each empty hook; returns their number.
int ReportEmptyHooks();

}  // namespace vido
