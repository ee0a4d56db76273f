/*
 * Runs the device end of an exchange folder. A thread started by the constructor looks through the
 * folder every kLookMs. Each look takes the first regular file whose relative name isRequest_
 * accepts, reads it, removes it unless LeaveTaken is on, hands it to the handler on that thread,
 * and starts the next look from the beginning. Pause waits between looks and also stops them: the
 * destructor sets stop_ and wakes it. idleLooks_ counts looks that took nothing, and Drain waits
 * on that count.
 */
#include "tests/support/folderendpoint.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vt {

namespace fs = std::filesystem;

namespace {

// The pause between looks, so a new request waits about this long before a look finds it.
constexpr int kLookMs = 5;

}  // namespace

FolderEndpoint::FolderEndpoint(std::function<bool(const std::string&)> isRequest, Handler handler,
                               const std::string& folder)
    : isRequest_(std::move(isRequest)), handler_(std::move(handler)) {
    std::error_code ec;
    // With no folder given, the temporary folder is owned here; if it cannot be made, folder_
    // stays empty and IsValid is false.
    if (folder.empty()) {
        temporary_ = std::make_unique<QTemporaryDir>();
        if (temporary_->isValid()) folder_ = temporary_->path().toStdString();
    } else if (fs::create_directories(folder, ec), fs::is_directory(folder, ec)) {
        folder_ = fs::absolute(folder, ec).string();
    }
    // Started last because Run reads folder_ and the callbacks.
    thread_ = std::thread([this] { Run(); });
}

FolderEndpoint::~FolderEndpoint() {
    stop_ = true;
    wake_.notify_all();
    // Waits for any handler still running.
    thread_.join();
}

bool FolderEndpoint::Pause(int ms) {
    std::unique_lock lock(mutex_);
    // The predicate's value comes back: true once stop_ is set, so Pause(5) gives true after 5 ms
    // and false when stopping.
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
}

void FolderEndpoint::Run() {
    while (Pause(kLookMs)) {
        // A held look counts as idle, so Drain returns while held.
        if (held_) {
            ++idleLooks_;
            continue;
        }
        std::error_code ec;
        const fs::path root(Folder());
        bool took = false;
        // A folder it may not read (another account's own) is passed by, as a program does.
        for (auto it = fs::recursive_directory_iterator(
                 root, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            // A "/"-separated name relative to the folder, e.g. "out/1.txt", as isRequest_
            // expects.
            const std::string name = fs::relative(it->path(), root, ec).generic_string();
            if (ec || !isRequest_(name)) continue;
            const std::string bytes = Read(name);
            // Removed before the handler runs, so the next look does not hand the same file twice;
            // with leaveTaken_ on, the handler must Remove it.
            if (!leaveTaken_) Remove(name);
            handler_(name, bytes);
            took = true;
            break;  // the folder changed: look again from the start
        }
        if (!took) ++idleLooks_;
    }
}

void FolderEndpoint::Drain() {
    // The look under way when called may have begun before the request came: two more.
    const long long from = idleLooks_;
    // Waits for two idle looks, checking every 1 ms: from 10, it returns at 12. It gives up after
    // about 2000 ms or on stop.
    for (int i = 0; i < 2000 && idleLooks_ < from + 2 && !stop_; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool FolderEndpoint::Write(const std::string& name, const std::string& bytes, std::size_t split,
                           int pauseMs) {
    const std::string path = PathOf(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (split >= bytes.size()) {
        out << bytes;
        return true;
    }
    out << bytes.substr(0, split);
    // Flushed so a reader sees the part, e.g. split 3 of "ABCDEF": "ABC", the pause, then "DEF".
    out.flush();
    // Stopping leaves the file with only its first part.
    if (!Pause(pauseMs)) return false;
    out << bytes.substr(split);
    return true;
}

std::string FolderEndpoint::Read(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    // A missing file leaves the stream failed, so this gives "".
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FolderEndpoint::Exists(const std::string& name) const {
    std::error_code ec;
    return fs::exists(PathOf(name), ec);
}

void FolderEndpoint::Remove(const std::string& name) const {
    std::error_code ec;
    fs::remove(PathOf(name), ec);
}

}  // namespace vt
