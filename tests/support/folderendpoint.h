#pragma once
// The device end of an exchange folder: a thread of the simulator takes each file a driver
// writes into the folder (removing it), hands its name and bytes to the front-end, and
// writes the front-end's answer files there, each whole at once (written aside, then
// renamed), so a driver never reads half a file.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vt {

class FolderEndpoint {
public:
    using File = std::pair<std::string, std::string>;  // name, bytes
    using FrontEnd = std::function<std::vector<File>(const File& request)>;

    FolderEndpoint(std::string folder, FrontEnd frontEnd, int pollMs = 20);
    ~FolderEndpoint();
    FolderEndpoint(const FolderEndpoint&) = delete;
    FolderEndpoint& operator=(const FolderEndpoint&) = delete;

    const std::string& Folder() const { return folder_; }
    // The names of the files taken so far, in order.
    std::vector<std::string> Taken() const;
    // Answer files are not taken as requests: their names start with this.
    void IgnorePrefix(const std::string& prefix);

private:
    void Run();
    bool Ignored(const std::string& name) const;

    std::string folder_;
    FrontEnd frontEnd_;
    int pollMs_;
    mutable std::mutex mu_;
    std::vector<std::string> taken_;
    std::vector<std::string> ignored_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace vt
