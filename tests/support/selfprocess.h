#pragma once
// A part of a test run by the test program itself in a process of its own: the same binary
// executed afresh, running one hidden test, never a fork of the test's many threads (a forked
// child can inherit a lock another thread held, the sanitizers' allocator's among them, and
// never start). The child waits for the parent's go before it does anything the parent must
// be ready for.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vt {

class SelfProcess {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    // Starts this program running only `test` (a disabled one, so an ordinary run leaves it
    // out). Its environment is this one's with `env` set, and with this run's own gtest
    // settings (sharding, filter, output file) taken out; its output goes to the file `log`.
    SelfProcess(const std::string& test, const Environment& env, const std::string& log);
    ~SelfProcess();  // a child still running is killed; every child is reaped
    SelfProcess(const SelfProcess&) = delete;
    SelfProcess& operator=(const SelfProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Lets the child past WaitForGo.
    bool Go();
    // Its wait status once it ended; nullopt when `limit` passed first (it is killed then).
    std::optional<int> Wait(std::chrono::milliseconds limit);
    // The end of its output, at most `bytes` of it.
    std::string OutputTail(std::size_t bytes = 3000) const;
    // "exit 3", "signal 9".
    static std::string Describe(int status);

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool reaped_ = false;
    std::string log_;
};

// In the child: waits for the parent's go; false when the parent went without giving it.
// The child is killed when the parent ends.
bool WaitForGo();

}  // namespace vt
