#pragma once
// One simulated fiscal device of any family as the simulator program runs it: started on
// its own terminal, folder or port, answering on threads of its own until it is stopped.

#include <memory>
#include <string>
#include <vector>

namespace vt {
class FiscalDeviceModel;
}

namespace vt::fpsim {

// Where a device that is not on a terminal waits for the driver.
struct Place {
    std::string folder;  // the exchange folder ("": a temporary one)
    int port = 0;        // the TCP port on 127.0.0.1 (0: one the system picks)
};

class Device {
public:
    virtual ~Device() = default;
    // What the driver is pointed at: a terminal, a folder or "host:port"; "" when the
    // device could not start.
    virtual std::string Endpoint() const = 0;
    // A device whose clock stands still is set to the computer's time again.
    virtual void KeepClock() {}
    // Takes the next `lines` sale lines and then hears nothing, as a program ended while it
    // sent the next one; Hear undoes it. False when the family has no such fault here.
    virtual bool DeafAfterLines(int /*lines*/) { return false; }
    virtual void Hear() {}
    // Ends the program pid with SIGKILL right after the device takes sale line `line` (from
    // 1) of a receipt, before it answers; false when the family keeps no fiscal state here.
    bool KillAtLine(int pid, int line);
    // Every sale line taken from now on holds its reply back ms (0: none); false as above.
    bool SlowLines(int ms);
    // Stops answering; what the device printed, one line each.
    virtual std::vector<std::string> Stop() = 0;
    // What the device has printed so far, one line each, while it answers.
    std::vector<std::string> Printed();
    // The articles programmed into it, one line each, and the same put back: what a
    // restarted simulator starts with.
    virtual std::vector<std::string> Memory();
    virtual void Recall(const std::vector<std::string>& lines);
    // The fiscal state behind the protocol, the single record of what the device took and
    // printed: the open receipt, the day, the counters, the journal.
    FiscalDeviceModel* Model() { return Fiscal(); }
    // The fiscal state that holds its articles; null when the family keeps its own.
    FiscalDeviceModel* ArticleModel() { return Articles(); }

protected:
    // The fiscal state that holds the articles; null when the family keeps its own.
    virtual FiscalDeviceModel* Articles() { return nullptr; }
    // The fiscal state that takes the sale lines; the one holding the articles by default.
    virtual FiscalDeviceModel* Fiscal() { return Articles(); }
};

std::unique_ptr<Device> StartGaleb(const Place& place);
std::unique_ptr<Device> StartGpGaleb(const Place& place);
std::unique_ptr<Device> StartGpGaleb350(const Place& place);
std::unique_ptr<Device> StartDp25(const Place& place);
std::unique_ptr<Device> StartHcp(const Place& place);
std::unique_ptr<Device> StartPosNet(const Place& place);
std::unique_ptr<Device> StartComTrade(const Place& place);
std::unique_ptr<Device> StartColibri(const Place& place);
std::unique_ptr<Device> StartLink(const Place& place);
std::unique_ptr<Device> StartHcpBest(const Place& place);
std::unique_ptr<Device> StartGen200n(const Place& place);

}  // namespace vt::fpsim
