// The families whose driver writes files into a folder the device's program watches.
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/colibriregister.h"
#include "tests/support/comtradedevice.h"
#include "tests/support/fpsim.h"
#include "tests/support/linkdevice.h"

namespace vt::fpsim {
namespace {

template <class Program>
class InFolder : public Device {
public:
    explicit InFolder(const Place& place) : program_(place.folder) {}
    std::string Endpoint() const override { return program_.IsValid() ? program_.Folder() : ""; }
    // The watching thread ends with the program; the model may be read while it looks on. A
    // register answers nothing, so whoever stops it may not know it took every file yet: it
    // takes those lying there first.
    std::vector<std::string> Stop() override {
        if constexpr (std::is_same_v<Program, ColibriRegister>) program_.Drain();
        return ModelOf(program_).Journal();
    }

protected:
    FiscalDeviceModel* Articles() override { return &ModelOf(program_); }

private:
    static FiscalDeviceModel& ModelOf(ComTradeDevice& p) { return p.Device(); }
    static FiscalDeviceModel& ModelOf(ColibriRegister& p) { return p.Device(); }
    static FiscalDeviceModel& ModelOf(LinkDevice& p) { return p.Model(); }

    Program program_;
};

}  // namespace

std::unique_ptr<Device> StartComTrade(const Place& place) {
    return std::make_unique<InFolder<ComTradeDevice>>(place);
}
std::unique_ptr<Device> StartColibri(const Place& place) {
    return std::make_unique<InFolder<ColibriRegister>>(place);
}
std::unique_ptr<Device> StartLink(const Place& place) {
    return std::make_unique<InFolder<LinkDevice>>(place);
}

}  // namespace vt::fpsim
