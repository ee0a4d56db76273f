/*
 * Watches a folder tree with inotify for created or moved-in names and records them relative to
 * the root, from a background thread, until Stop. Each watch descriptor maps to its folder's
 * relative prefix. The constructor seeds the root and the existing subfolders, and the thread adds
 * a watch for each new folder it sees. The mutex guards the prefix map and the name list, which
 * both threads use.
 */
#include "tests/support/namewatch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>

namespace vt {

namespace fs = std::filesystem;

NameWatch::NameWatch(const std::string& root) : root_(root) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;
    Add(root, "");
    // The watch is valid only if the root itself got a watch.
    valid_ = !prefix_.empty();
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec))
            Add(it->path().string(), fs::relative(it->path(), root, ec).generic_string() + "/");
    thread_ = std::thread([this] { Run(); });
}

NameWatch::~NameWatch() {
    Stop();
    if (fd_ >= 0) ::close(fd_);
}

std::vector<std::string> NameWatch::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    return names_;
}

void NameWatch::Add(const std::string& path, const std::string& prefix) {
    const int wd = ::inotify_add_watch(fd_, path.c_str(), IN_CREATE | IN_MOVED_TO);
    std::lock_guard lock(mutex_);
    if (wd >= 0) prefix_[wd] = prefix;
}

void NameWatch::Run() {
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        // The stop flag is read before polling, so the pass that sees it drains the queue without
        // waiting.
        const bool last = stop_;  // one more read after the stop: nothing queued is lost
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, last ? 0 : 2) > 0) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                // Events with no name concern the watched folder itself and are skipped.
                if (e->len == 0) continue;
                std::string name;
                {
                    std::lock_guard lock(mutex_);
                    name = prefix_[e->wd] + e->name;
                    names_.push_back(name);
                }
                if (e->mask & IN_ISDIR) Add(root_ + "/" + name, name + "/");
            }
            if (n > 0) continue;
        }
        if (last) return;
    }
}

}  // namespace vt
