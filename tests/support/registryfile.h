#pragma once
// A registry file of the test's own in a fresh temporary folder: the registry store uses it
// while the object lives, so tests never see or touch the user's real settings. Tests using
// it link vido_platform.

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include <QTemporaryDir>

namespace vt {

class RegistryFile {
public:
    RegistryFile();   // points the store at the file
    ~RegistryFile();  // and back at the default file
    RegistryFile(const RegistryFile&) = delete;
    RegistryFile& operator=(const RegistryFile&) = delete;

    bool IsValid() const { return dir_.isValid(); }
    const std::string& Path() const { return path_; }
    QString Folder() const { return dir_.path(); }
    // Replaces the file's text; the store reads it on its next call, as another writer's.
    void Write(const std::string& text) const;
    // Makes the store drop the tree it holds and read the file again.
    void Reload() const;

private:
    QTemporaryDir dir_;
    std::string path_;
};

// {result code, type, bytes} of a value read through a fresh read-only handle.
std::tuple<long, std::uint32_t, std::string> ReadRegistryValue(std::uint32_t root,
                                                               std::string_view path,
                                                               std::string_view name);

}  // namespace vt
