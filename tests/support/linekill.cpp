/*
 * Kills an armed process once, when the device reports the matching step. Set arms or rearms under
 * mu_ and clears sent_. Taken compares the count with the armed line, disarms by zeroing pid_ so
 * later calls do nothing, then sends SIGKILL outside the lock and polls /proc every 2 ms, for two
 * seconds at most, until the process is gone.
 */
#include "tests/support/linekill.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace vt {

namespace {

// Gone: no such process, or one that has died and waits for its parent.
bool Gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    // The state letter comes right after the last ')', because the command name in parentheses may
    // itself hold ')' or spaces; Z and X both count as gone, and so does a missing or unreadable
    // stat file.
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z' ||
           text[close + 2] == 'X';
}

}  // namespace

void LineKill::Set(pid_t pid, int line) {
    std::lock_guard lock(mu_);
    pid_ = pid;
    line_ = line;
    sent_ = false;
}

void LineKill::Taken(int count) {
    pid_t pid = 0;
    {
        std::lock_guard lock(mu_);
        if (pid_ <= 0 || count != line_) return;
        pid = pid_;
        pid_ = 0;
        sent_ = true;
    }
    ::kill(pid, SIGKILL);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!Gone(pid) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool LineKill::Sent() const {
    std::lock_guard lock(mu_);
    return sent_;
}

}  // namespace vt
