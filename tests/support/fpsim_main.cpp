// The fiscal device simulators as one program, for the end-to-end tests of the real
// executable and the demo:
//   vido_fpsim [--family F] [--folder DIR] [--port N] [--articles FILE] [--state FILE]
//              JOURNAL_FILE
// prints one line, what the driver is pointed at (a terminal, an exchange folder or
// 127.0.0.1:PORT), and answers until its standard input closes. What the device prints (its
// journal) is added to JOURNAL_FILE as it prints it, after a line of its own that begins
// the run ("==== FAMILY YYYY-MM-DD HH:MM:SS"): the file keeps every run's printout. Lines
// on its standard input put a fault on:
// "deaf-after-lines N" (the device takes N more sale lines, then hears nothing), "hear" and
// "kill-at-line N PID" (the program PID ended with SIGKILL right after the device takes a
// receipt's sale line N, before its reply), "slow-lines MS" (every sale line takes MS before
// its reply; 0 takes it off).
// With --articles the device starts with the articles FILE holds and keeps FILE up to date
// with its article memory, as a real device keeps it when switched off. With --state it
// does the same with its fiscal state: a receipt left open with its lines and payments, the
// day's totals, the receipt and Z counters; the file is replaced whole at every change,
// before the device answers, so a simulator killed at any moment starts again from what it
// had answered.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/fpsim.h"
#include "tests/support/fpsim_files.h"

namespace {

using vt::fpsim::Device;
using vt::fpsim::DeviceFiles;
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
    std::string state;
    std::string journal;
};

bool Parse(int argc, char** argv, Args& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool valued = a == "--family" || a == "--folder" || a == "--port" ||
                            a == "--articles" || a == "--state";
        if (valued && i + 1 >= argc) return false;
        if (a == "--family") args.family = argv[++i];
        else if (a == "--folder") args.place.folder = argv[++i];
        else if (a == "--articles") args.articles = argv[++i];
        else if (a == "--state") args.state = argv[++i];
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
    constexpr std::string_view kSlow = "slow-lines ";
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
    } else if (line.starts_with(kSlow)) {
        if (!device.SlowLines(std::atoi(line.c_str() + kSlow.size())))
            std::cerr << "vido_fpsim: no such fault for this family\n";
    }
}

// Reads standard input until it closes, keeping the device's clock and its files meanwhile.
void WaitForInputEnd(Device& device, DeviceFiles& files) {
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
        files.Keep();
    }
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    const bool parsed = Parse(argc, argv, args);
    const auto family = kFamilies.find(args.family);
    if (!parsed || family == kFamilies.end()) {
        std::cerr << "usage: vido_fpsim [--family F] [--folder DIR] [--port N] [--articles FILE] "
                     "[--state FILE] JOURNAL_FILE\n"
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
    // Kept before the driver can reach the device: nothing it answers is missed.
    DeviceFiles files(*device, {args.articles, args.state, args.journal}, args.family);
    std::cout << endpoint << std::endl;
    // Whatever else a simulator reports goes with its other messages: the one line stays one.
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    WaitForInputEnd(*device, files);
    files.Finish(device->Stop());
    return files.Good() ? 0 : 1;
}
