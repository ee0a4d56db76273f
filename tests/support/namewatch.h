#pragma once
// Every name that appears below a folder (a file or folder made there or moved in),
// relative to it, seen with inotify from a thread of its own while the watch lives, so a
// name that stands only for a moment is seen too. Subfolders made meanwhile are watched.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vt {

class NameWatch {
public:
    explicit NameWatch(const std::string& root);
    ~NameWatch();
    NameWatch(const NameWatch&) = delete;
    NameWatch& operator=(const NameWatch&) = delete;

    bool IsValid() const { return fd_ >= 0 && valid_; }
    // Stops watching once every event so far is read: the names seen, in order
    // ("Bon/00123.bon").
    std::vector<std::string> Stop();

private:
    void Add(const std::string& path, const std::string& prefix);
    void Run();

    std::string root_;
    int fd_ = -1;
    bool valid_ = false;
    std::mutex mutex_;
    std::map<int, std::string> prefix_;
    std::vector<std::string> names_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace vt
