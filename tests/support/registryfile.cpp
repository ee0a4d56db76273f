/*
 * Gives the registry store a file in a temporary folder for the object's lifetime and reads single
 * values back through the store's own calls.
 */
#include "tests/support/registryfile.h"

#include <fstream>

#include "platform/registry/registry.h"

namespace vt {
namespace reg = platform::registry;

RegistryFile::RegistryFile() {
    // With no folder, path_ stays empty and the store is left as it was.
    if (!dir_.isValid()) return;
    path_ = dir_.filePath("registry.ini").toStdString();
    reg::SetRegistryFile(path_);
}

RegistryFile::~RegistryFile() { reg::SetRegistryFile(""); }

// The ofstream replaces the whole file; it is closed at the end of the statement.
void RegistryFile::Write(const std::string& text) const { std::ofstream(path_) << text; }

void RegistryFile::Reload() const { reg::SetRegistryFile(path_); }

std::tuple<long, std::uint32_t, std::string> ReadRegistryValue(std::uint32_t root,
                                                               std::string_view path,
                                                               std::string_view name) {
    reg::HKey k = 0;
    long rc = reg::RegOpenKeyEx(root, path, reg::KEY_READ, &k);
    if (rc != reg::kSuccess) return {rc, 0, ""};
    std::uint32_t type = 0;
    std::string data;
    rc = reg::RegQueryValueEx(k, name, &type, &data, 1 << 20);
    // The key is closed whatever the query returned.
    reg::RegCloseKey(k);
    return {rc, type, data};
}

}  // namespace vt
