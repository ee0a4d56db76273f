// The families whose driver reaches the device over TCP: the service on this machine, and
// the framed printer on the network.
#include <string>
#include <vector>

#include "tests/support/fpsim.h"
#include "tests/support/hcpbestservice.h"
#include "tests/support/tcpframeddevice.h"

namespace vt::fpsim {
namespace {

class HcpBest : public Device {
public:
    explicit HcpBest(const Place& place) : service_(place.port) { KeepClock(); }
    std::string Endpoint() const override {
        if (!service_.IsValid()) return "";
        return std::string(HcpBestService::kHost) + ":" + std::to_string(service_.Port());
    }
    // The service gives the clock it was set to; the model's runs with the computer's.
    void KeepClock() override {
        const auto [date, time] = service_.Device().Clock();
        service_.SetClock(date.ToIso() + " " + time);
    }
    std::vector<std::string> Stop() override { return service_.Device().Journal(); }

protected:
    FiscalDeviceModel* Articles() override { return &service_.Device(); }

private:
    HcpBestService service_;
};

// Its day sums and receipts are laid out as the serial Galeb's.
class Gen200n : public Device {
public:
    explicit Gen200n(const Place& place) : device_(place.port) {}
    std::string Endpoint() const override {
        if (!device_.IsValid()) return "";
        return std::string(TcpFramedDevice::kHost) + ":" + std::to_string(device_.Port());
    }
    std::vector<std::string> Stop() override {
        device_.Stop();
        return device_.Device().Journal();
    }

protected:
    FiscalDeviceModel* Articles() override { return &device_.Device().Model(); }

private:
    TcpFramedDevice device_;
};

}  // namespace

std::unique_ptr<Device> StartHcpBest(const Place& place) {
    return std::make_unique<HcpBest>(place);
}

std::unique_ptr<Device> StartGen200n(const Place& place) {
    return std::make_unique<Gen200n>(place);
}

}  // namespace vt::fpsim
