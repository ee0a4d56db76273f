#pragma once
// What a simulated device keeps between runs, in files of its own, as a device keeps it when
// switched off: its articles, its fiscal state (the open receipt with its lines and payments,
// the day's totals and counters) and the journal of what it printed, every run's printout
// after a line "==== FAMILY YYYY-MM-DD HH:MM:SS" of its own. The fiscal state and the
// journal are written as the device changes, before it answers, the state file replaced
// whole (a temporary file renamed): a run ended at any moment leaves what a restart reads,
// and nothing the device answered is missing from it. So are the articles where the fiscal
// state holds them; a family that keeps its own (under locks of its own) has them written
// by Keep.

#include <memory>
#include <string>
#include <vector>

namespace vt::fpsim {

class Device;

class DeviceFiles {
public:
    struct Paths {
        std::string articles;  // "": not kept
        std::string state;     // "": not kept
        std::string journal;   // "": not kept
    };

    // Puts the files' articles and state back into the device, begins the journal's run and
    // from now on keeps the state and the journal as the device changes.
    DeviceFiles(Device& device, Paths paths, const std::string& family);
    ~DeviceFiles();
    DeviceFiles(const DeviceFiles&) = delete;
    DeviceFiles& operator=(const DeviceFiles&) = delete;

    // Writes what changed: the articles, the state, the journal's new lines. On the thread
    // that owns the device (the articles may need its families' locks).
    void Keep();
    // The journal's lines as the device gave them when it stopped, and everything else.
    void Finish(const std::vector<std::string>& printed);
    // Whether the journal could be written.
    bool Good() const;

private:
    struct Fiscal;

    Device& device_;
    std::string ownArticlesPath_;  // a family's own articles, written by Keep
    std::vector<std::string> ownArticles_;
    // Shared with the device's change callback, which may run on its threads until it stops.
    std::shared_ptr<Fiscal> fiscal_;
};

}  // namespace vt::fpsim
