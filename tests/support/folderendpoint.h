#pragma once
// The device end of an exchange folder: a temporary folder (or one given) that a thread of
// its own watches, as a device maker's program watches its folder. A request file that appears
// there is taken (read and removed) and handed to the handler, on that thread; the
// handler answers by writing files back, whole or in pieces.

#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vt {

class FolderEndpoint {
public:
    // Called with the request's file name (relative to the folder) and its bytes.
    using Handler = std::function<void(const std::string& name, const std::string& bytes)>;
    // isRequest tells which file names (relative, "/"-separated) are requests. folder: the
    // one to watch, made when missing and left in place afterwards ("": a temporary one).
    FolderEndpoint(std::function<bool(const std::string&)> isRequest, Handler handler,
                   const std::string& folder = "");
    ~FolderEndpoint();
    FolderEndpoint(const FolderEndpoint&) = delete;
    FolderEndpoint& operator=(const FolderEndpoint&) = delete;

    bool IsValid() const { return !folder_.empty(); }
    std::string Folder() const { return folder_; }
    std::string PathOf(const std::string& name) const { return Folder() + "/" + name; }

    // Writes the file: all at once, or the first `split` bytes, a pause of pauseMs, the
    // rest. False when the endpoint stopped meanwhile.
    bool Write(const std::string& name, const std::string& bytes,
               std::size_t split = std::string::npos, int pauseMs = 0);
    // The file's bytes; "" when it is missing.
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    void Remove(const std::string& name) const;
    // While held the program is not running: requests stay in the folder untaken.
    void Hold(bool held) { held_ = held; }
    // A request read is left in the folder for the handler to remove (Remove) when it has
    // done it, as a program does that keeps the file until it has printed.
    void LeaveTaken(bool leave) { leaveTaken_ = leave; }
    // Waits ms unless the endpoint is stopping; false when it is.
    bool Pause(int ms);
    // Returns once every request that was in the folder when called has been handled: a
    // look begun after the call found none. Bounded, so a handler that hangs cannot.
    void Drain();

private:
    void Run();

    std::unique_ptr<QTemporaryDir> temporary_;
    std::string folder_;
    std::function<bool(const std::string&)> isRequest_;
    Handler handler_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> held_{false};
    std::atomic<bool> leaveTaken_{false};
    std::atomic<long long> idleLooks_{0};  // looks that found no request
    std::thread thread_;
};

}  // namespace vt
