/*
 * Starts a fresh copy of the running test binary with posix_spawn, limited to one gtest test, and
 * holds it at a gate until the parent calls Go. The constructor makes a close-on-exec pipe, clears
 * that flag on the read end only, and passes the read end's number to the child in an environment
 * variable. WaitForGo, running in the child, blocks on that read end for one byte. Wait polls the
 * child and kills it on timeout; the destructor kills and reaps any child Wait has not reaped. The
 * child's stdout and stderr both go to the log file that OutputTail reads back.
 */
#include "tests/support/selfprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace vt {

namespace {

// When this is unset, WaitForGo returns false at once, so an ordinary run never blocks on it.
constexpr const char* kGoVariable = "VIDO_SELF_GO";

std::string OwnProgram() {
    char path[4096];
    // readlink adds no terminating null, so the length comes from n; on failure the result is
    // empty.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

// This process's environment without this run's gtest settings and without the names
// `env` sets, then `env`.
std::vector<std::string> ChildEnvironment(const SelfProcess::Environment& env) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // An entry without '=' makes find return npos, so the whole entry is taken as the name.
        const std::string name = entry.substr(0, entry.find('='));
        // Dropping GTEST_FILTER, GTEST_SHARD_INDEX and the like keeps the child from running the
        // parent's filter or shard instead of the filter on its own command line.
        bool replaced = name.rfind("GTEST_", 0) == 0 || name == "XML_OUTPUT_FILE";
        // A name that env sets drops the inherited entry, so the child never gets two values for
        // one name.
        for (const auto& [key, value] : env) replaced = replaced || key == name;
        if (!replaced) out.push_back(entry);
    }
    for (const auto& [key, value] : env) out.push_back(key + "=" + value);
    return out;
}

// The pointers point into the buffers of texts, which must outlive the result and stay unchanged;
// the trailing null ends the list, as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

SelfProcess::SelfProcess(const std::string& test, const Environment& env, const std::string& log)
    : log_(log) {
    int go[2];
    // On failure pid_ stays -1 and Started returns false.
    if (::pipe2(go, O_CLOEXEC) != 0) return;
    // Only the read end goes to the child; the write end stays here.
    ::fcntl(go[0], F_SETFD, 0);
    Environment withGo = env;
    withGo.emplace_back(kGoVariable, std::to_string(go[0]));
    // The test is a disabled one, so the child's filter can only select it with the
    // also-run-disabled flag.
    std::vector<std::string> args = {OwnProgram(), "--gtest_filter=" + test,
                                     "--gtest_also_run_disabled_tests"};
    std::vector<std::string> vars = ChildEnvironment(withGo);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(vars);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The log is opened in the child before exec, and the dup2 then makes stderr share stdout's
    // file.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(go[0]);
    if (failed != 0) {
        ::close(go[1]);
        return;
    }
    pid_ = pid;
    go_ = go[1];
}

SelfProcess::~SelfProcess() {
    // Closing the write end without sending a byte makes a waiting child's read return 0, so
    // WaitForGo returns false.
    if (go_ >= 0) ::close(go_);
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

bool SelfProcess::Go() {
    if (go_ < 0) return false;
    // The end is closed after one byte, so a later call finds go_ at -1 and returns false.
    const bool sent = ::write(go_, "g", 1) == 1;
    ::close(go_);
    go_ = -1;
    return sent;
}

std::optional<int> SelfProcess::Wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0 || reaped_) return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // waitpid returns 0 while the child still runs; any other result ends the loop.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            reaped_ = true;
            return std::nullopt;
        }
        // With a 100 ms limit, the child is checked about five times before it is killed.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reaped_ = true;
    return status;
}

std::string SelfProcess::OutputTail(std::size_t bytes) const {
    std::ifstream in(log_, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Example: with a 5000-byte log and bytes 3000, the result is "..." plus the last 3000 bytes;
    // a missing log gives an empty string.
    return text.size() > bytes ? "..." + text.substr(text.size() - bytes) : text;
}

std::string SelfProcess::Describe(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

bool WaitForGo() {
    const char* fd = std::getenv(kGoVariable);
    if (!fd) return false;
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) return false;
    const int go = std::atoi(fd);
    char byte = 0;
    // The read blocks until the parent writes a byte, or returns 0 once every write end is closed.
    const bool given = ::read(go, &byte, 1) == 1;
    ::close(go);
    return given;
}

}  // namespace vt
