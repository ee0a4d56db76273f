#pragma once
// The GpGaleb drivers opened on the simulated device with this family's profile, their
// commands in reach.

#include "tests/vido/fiscal/framed/framed_db_fixture.h"
#include "tests/vido/fiscal/framed/framed_fixture.h"
#include "vido/fiscal/gpgaleb/tfp600.h"
#include "vido/fiscal/gpgaleb/tgpgaleb.h"
#include "vido/fiscal/gpgaleb/tgpgaleb350.h"
#include "vido/fiscal/gpgaleb/tgpgaleb550.h"

namespace vt {

using GpGaleb = Exposed<vido::TGpGaleb>;
using GpGaleb550 = Exposed<vido::TGpGaleb550>;
using GpGaleb350 = Exposed<vido::TGpGaleb350>;
using Fp600 = Exposed<vido::TFp600>;

// The simulator's profile for a driver class of the family.
template <class Driver>
FramedFiscalDevice::Profile DeviceProfileOf() {
    if constexpr (std::is_same_v<Driver, GpGaleb350>)
        return FramedFiscalDevice::GpGaleb350Profile();
    return FramedFiscalDevice::GpGalebProfile();
}

template <class Driver>
class GpGalebTest : public FramedDriverTest<Driver> {
protected:
    void SetUp() override {
        FramedDriverTest<Driver>::SetUp();
        this->sim.Device().SetProfile(DeviceProfileOf<Driver>());
    }
    // Title and text of the one box shown since the last call.
    std::string Box() {
        auto shown = this->messages.Messages();
        this->messages.Clear();
        if (shown.size() != 1) return "boxes: " + std::to_string(shown.size());
        return shown[0].title + " | " + shown[0].text;
    }
};

template <class Driver>
class GpGalebDbTest : public FramedDbTest<Driver> {
protected:
    void SetUp() override {
        FramedDbTest<Driver>::SetUp();
        this->sim.Device().SetProfile(DeviceProfileOf<Driver>());
    }
};

}  // namespace vt
