#pragma once
// A folder made read-only, or a small disk, for as long as the object lives: the real file
// system refuses the writes, as a share mounted read-only or a full USB disk does. Mounting
// needs the superuser; elsewhere the object is not valid and Why says why, for the skip.

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vt {

class TestMount {
public:
    // folder shown read-only over itself (what is in it stays readable).
    static TestMount ReadOnly(const std::string& folder) {
        TestMount m(folder);
        if (!m.Allowed()) return m;
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return m.Failed("bind");
        m.mounted_ = true;
        if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
            0)
            return m.Failed("remount read-only");
        return m;
    }
    // An empty disk of kib KiB at folder (an existing folder, hidden while it lives).
    static TestMount Small(const std::string& folder, int kib) {
        TestMount m(folder);
        if (!m.Allowed()) return m;
        const std::string options = "size=" + std::to_string(kib) + "k,mode=0777";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return m.Failed("tmpfs");
        m.mounted_ = true;
        return m;
    }

    TestMount(TestMount&& o) noexcept
        : folder_(std::move(o.folder_)), why_(std::move(o.why_)), mounted_(o.mounted_) {
        o.mounted_ = false;
    }
    TestMount& operator=(TestMount&&) = delete;
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;
    ~TestMount() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }

    bool IsValid() const { return mounted_ && why_.empty(); }
    std::string Why() const { return why_; }

private:
    explicit TestMount(std::string folder) : folder_(std::move(folder)) {}
    bool Allowed() {
        if (::geteuid() == 0) return true;
        why_ = "mounting a test disk needs the superuser";
        return false;
    }
    TestMount Failed(const char* step) {
        why_ = std::string("cannot mount (") + step + "): " + std::strerror(errno);
        return std::move(*this);
    }

    std::string folder_;
    std::string why_;
    bool mounted_ = false;
};

}  // namespace vt
