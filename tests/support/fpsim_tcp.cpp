// The family whose driver reaches the device's service on this machine over TCP.
#include <string>
#include <vector>

#include "tests/support/fpsim.h"
#include "tests/support/hcpbestservice.h"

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

private:
    HcpBestService service_;
};

}  // namespace

std::unique_ptr<Device> StartHcpBest(const Place& place) {
    return std::make_unique<HcpBest>(place);
}

}  // namespace vt::fpsim
