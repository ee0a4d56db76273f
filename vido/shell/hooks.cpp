/*
 * Keeps a registry of named hook checks, filled by each HookEntry's constructor. EmptyHooks walks
 * it to list the hooks whose check says they are unset, and ReportEmptyHooks logs that list.
 */
#include "vido/shell/hooks.h"

#include <QDebug>

#include <utility>

namespace vido {

namespace {

// A function-local static, so entries built at namespace scope in other files find the vector
// ready, whatever order the static initializers run in.
std::vector<std::pair<const char*, HookEntry::Check>>& Entries() {
    static std::vector<std::pair<const char*, HookEntry::Check>> entries;
    return entries;
}

}  // namespace

// Only the pointer is kept, so name must outlive the registry, as a string literal does.
HookEntry::HookEntry(const char* name, Check installed) { Entries().emplace_back(name, installed); }

std::vector<std::string> EmptyHooks() {
    std::vector<std::string> names;
    for (const auto& [name, installed] : Entries())
        if (!installed()) names.emplace_back(name);
    return names;
}

int ReportEmptyHooks() {
    const std::vector<std::string> empty = EmptyHooks();
    for (const std::string& name : empty)
        qDebug().noquote() << "hook not installed:" << QString::fromStdString(name)
                           << "(what it opens does nothing)";
    return int(empty.size());
}

}  // namespace vido
