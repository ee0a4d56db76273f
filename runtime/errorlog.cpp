/*
 * Keeps one process-wide error-log path behind a mutex and appends timestamped lines to the file
 * it names. SetErrorLogPath sets an override, and ErrorLogPath falls back to the environment
 * variable and then a fixed name while no override is set. ErrorLog opens the file in append mode
 * for each line, so no handle stays open between calls.
 */
#include "runtime/errorlog.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace rt {

namespace {
std::mutex g_mutex;
std::string g_path;  // empty: the default
}  // namespace

void SetErrorLogPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_path = path;
}

std::string ErrorLogPath() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_path.empty()) return g_path;
    const char* env = std::getenv("VIDO_ERROR_LOG");
    return env && *env ? env : "vido-error.log";
}

void ErrorLog(const std::string& text) {
    // The path is read before the lock is taken because ErrorLogPath locks the same non-recursive
    // mutex, which would otherwise be locked twice by this thread.
    const std::string path = ErrorLogPath();
    std::lock_guard<std::mutex> lock(g_mutex);
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        // If the file cannot be opened, the line still goes to stderr, without a stamp.
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    // The stamp stays empty if localtime_r fails, and the line then starts with a single space.
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (localtime_r(&now, &tm)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::fprintf(f, "%s %s\n", stamp, text.c_str());
    std::fclose(f);
}

}  // namespace rt
