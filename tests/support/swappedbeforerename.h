#pragma once
// While it lives, another account acts in the moment between the writing of a file in the
// driver's own subfolder and its rename into place, as it could in a folder open to it: it
// puts a file of its own under the written file's name. Counts the files written and those
// it replaced, and keeps the folder each was written in as it was then.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/anotheraccount.h"
#include "vido/fiscal/exchangefolder.h"

namespace vt {

class SwappedBeforeRename {
public:
    // The other account's bytes.
    static constexpr const char* kTheirs = "THEIRS";

    explicit SwappedBeforeRename(const AnotherAccount& account) : account_(account) {
        current_ = this;
        vido::SetBeforeRename(&Swap);
    }
    ~SwappedBeforeRename() {
        vido::SetBeforeRename(nullptr);
        current_ = nullptr;
    }
    SwappedBeforeRename(const SwappedBeforeRename&) = delete;
    SwappedBeforeRename& operator=(const SwappedBeforeRename&) = delete;

    int Written() const { return int(folders_.size()); }
    int Swapped() const { return swapped_; }
    const std::vector<struct stat>& Folders() const { return folders_; }

private:
    static void Swap(const std::string& path) {
        SwappedBeforeRename& self = *current_;
        struct stat folder {};
        ::lstat(std::filesystem::path(path).parent_path().c_str(), &folder);
        self.folders_.push_back(folder);
        const QString command = QString(R"(rm -f -- "$1" && printf )") + kTheirs + R"( > "$1")";
        if (self.account_.Shell(command, QString::fromStdString(path)) == 0) ++self.swapped_;
    }

    static inline SwappedBeforeRename* current_ = nullptr;
    const AnotherAccount& account_;
    std::vector<struct stat> folders_;
    int swapped_ = 0;
};

}  // namespace vt
