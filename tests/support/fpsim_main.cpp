// The fiscal device simulators as one program, for the end-to-end tests of the real
// executable and the demo:
//   vido_fpsim [--family F] [--folder DIR] [--port N] [--articles FILE] JOURNAL_FILE
// prints one line, what the driver is pointed at (a terminal, an exchange folder or
// 127.0.0.1:PORT), and answers until its standard input closes. What the device prints (its
// journal) is added to JOURNAL_FILE as it prints it, after a line of its own that begins
// the run ("==== FAMILY YYYY-MM-DD HH:MM:SS"): the file keeps every run's printout. Lines
// on its standard input put a fault on:
// "deaf-after-lines N" (the device takes N more sale lines, then hears nothing), "hear" and
// "kill-at-line N PID" (the program PID ended with SIGKILL right after the device takes a
// receipt's sale line N, before its reply).
// With --articles the device starts with the articles FILE holds and keeps FILE up to date
// with its article memory, as a real device keeps it when switched off.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/fpsim.h"
#include "tests/support/fpsim_memory.h"

namespace {

using vt::fpsim::Device;
using vt::fpsim::Place;

const std::map<std::string, std::function<std::unique_ptr<Device>(const Place&)>, std::less<>>
    kFamilies = {
        {"Galeb", vt::fpsim::StartGaleb},
        {"GpGaleb", vt::fpsim::StartGpGaleb},
        {"GpGaleb350", vt::fpsim::StartGpGaleb350},
        {"Dp25", vt::fpsim::StartDp25},
        {"Hcp", vt::fpsim::StartHcp},
        {"PosNet", vt::fpsim::StartPosNet},
        {"ComTrade", vt::fpsim::StartComTrade},
        {"Colibri", vt::fpsim::StartColibri},
        {"Link", vt::fpsim::StartLink},
        {"HcpBest", vt::fpsim::StartHcpBest},
        {"Gen200n", vt::fpsim::StartGen200n},
};

constexpr int kClockEveryMs = 1000;

struct Args {
    std::string family = "Galeb";
    Place place;
    std::string articles;
    std::string journal;
};

bool Parse(int argc, char** argv, Args& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool valued =
            a == "--family" || a == "--folder" || a == "--port" || a == "--articles";
        if (valued && i + 1 >= argc) return false;
        if (a == "--family") args.family = argv[++i];
        else if (a == "--folder") args.place.folder = argv[++i];
        else if (a == "--articles") args.articles = argv[++i];
        else if (a == "--port") {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) return false;
            args.place.port = int(port);
        } else if (a.starts_with("--") || !args.journal.empty()) return false;
        else args.journal = a;
    }
    return !args.journal.empty();
}

// One line of standard input: a fault put on or taken off.
void Control(Device& device, const std::string& line) {
    constexpr std::string_view kDeaf = "deaf-after-lines ";
    constexpr std::string_view kKill = "kill-at-line ";
    if (line.starts_with(kDeaf)) {
        if (!device.DeafAfterLines(std::atoi(line.c_str() + kDeaf.size())))
            std::cerr << "vido_fpsim: no such fault for this family\n";
    } else if (line == "hear") {
        device.Hear();
    } else if (line.starts_with(kKill)) {
        int at = 0, pid = 0;
        if (std::sscanf(line.c_str() + kKill.size(), "%d %d", &at, &pid) != 2 ||
            !device.KillAtLine(pid, at))
            std::cerr << "vido_fpsim: cannot end the program at that line\n";
    }
}

// The article memory written to its file when it changed ("": no file).
class MemoryFile {
public:
    MemoryFile(Device& device, std::string path) : device_(device), path_(std::move(path)) {
        if (path_.empty()) return;
        saved_ = vt::fpsim::ReadLines(path_);
        device_.Recall(saved_);
    }
    void Keep() {
        if (path_.empty()) return;
        std::vector<std::string> now = device_.Memory();
        if (now != saved_ && vt::fpsim::WriteLines(path_, now)) saved_ = std::move(now);
    }

private:
    Device& device_;
    std::string path_;
    std::vector<std::string> saved_;
};

// The journal file, added to as the device prints: a run's printout is there while it runs
// and stays after it, the next run's after it.
class JournalFile {
public:
    JournalFile(const std::string& path, const std::string& family) : out_(path, std::ios::app) {
        const std::time_t now = std::time(nullptr);
        char stamp[32];
        std::tm local{};
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", ::localtime_r(&now, &local));
        out_ << "==== " << family << " " << stamp << "\n" << std::flush;
    }
    void Keep(const std::vector<std::string>& printed) {
        for (; written_ < printed.size(); ++written_) out_ << printed[written_] << "\n";
        out_.flush();
    }
    bool Good() const { return bool(out_); }

private:
    std::ofstream out_;
    std::size_t written_ = 0;
};

// Reads standard input until it closes, keeping the device's clock, its article file and
// its journal meanwhile.
void WaitForInputEnd(Device& device, MemoryFile& memory, JournalFile& journal) {
    char buffer[256];
    std::string pending;
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&in, 1, kClockEveryMs);
        if (ready > 0) {
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) return;
            pending.append(buffer, std::size_t(n));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                Control(device, pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
        device.KeepClock();
        memory.Keep();
        journal.Keep(device.Printed());
    }
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    const bool parsed = Parse(argc, argv, args);
    const auto family = kFamilies.find(args.family);
    if (!parsed || family == kFamilies.end()) {
        std::cerr << "usage: vido_fpsim [--family F] [--folder DIR] [--port N] [--articles FILE] "
                     "JOURNAL_FILE\n"
                     "families:";
        for (const auto& [name, start] : kFamilies) std::cerr << " " << name;
        std::cerr << "\n";
        return 2;
    }
    std::unique_ptr<Device> device = family->second(args.place);
    const std::string endpoint = device->Endpoint();
    if (endpoint.empty()) {
        std::cerr << "vido_fpsim: the " << args.family << " simulator could not start\n";
        return 1;
    }
    MemoryFile memory(*device, args.articles);
    JournalFile journal(args.journal, args.family);
    std::cout << endpoint << std::endl;
    // Whatever else a simulator reports goes with its other messages: the one line stays one.
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    WaitForInputEnd(*device, memory, journal);
    journal.Keep(device->Stop());
    memory.Keep();
    return journal.Good() ? 0 : 1;
}
