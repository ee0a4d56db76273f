#pragma once
// An HCP driver opened on the simulated device behind a pseudo-terminal, with its
// protocol layer in reach, a short read wait, and the boxes it showed.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/comports.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/ptyhcpdevice.h"
#include "tests/support/registryfile.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/hcp/tfphcp.h"
#include "vido/fiscal/hcp/tfphcpp2ds.h"
#include "vido/fiscal/hcp/tfphcpsecunda.h"

namespace vt {

// A driver class with its internal members and operations made public.
template <class Driver>
class ExposedHcp : public Driver {
public:
    using Driver::aMap;
    using Driver::ByteToDat;
    using Driver::CalcBCC;
    using Driver::cBuffer;
    using Driver::cParity;
    using Driver::CpCyr;
    using Driver::ErrDisplay;
    using Driver::ErrMsg;
    using Driver::Extract;
    using Driver::FormatTxt;
    using Driver::lDtr;
    using Driver::lHs;
    using Driver::lRts;
    using Driver::lSs;
    using Driver::Message;
    using Driver::MsgSndRcv;
    using Driver::nBaud;
    using Driver::nCom;
    using Driver::nDataBits;
    using Driver::nError;
    using Driver::nErrSub;
    using Driver::nReadWait;
    using Driver::nStop;
};
using Hcp = ExposedHcp<vido::TFpHcp>;
using HcpP2DS = ExposedHcp<vido::TFpHcpP2DS>;
using HcpSecunda = ExposedHcp<vido::TFpHcpSecunda>;

inline constexpr int kHcpPort = 9;
// One read waits this long in the tests, so a silent device is given up after 0.4 s.
inline constexpr int kTestReadWait = 20;

class HcpDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.IsValid());
        ASSERT_TRUE(platform::serial::SetComPortPath(kHcpPort, sim.Path()));
        if (!SysApp) SysApp = vido::TType::New();
        // Command 24 answers two bytes; the tests register what else they need.
        sim.Device().On(0x24, [](std::string_view) { return HcpAnswer{"\x11\x22"}; });
        fp.Init({{}, {}, kHcpPort, {}, {}});
        fp.Create();
        fp.SetReadWait(kTestReadWait);
    }
    void TearDown() override {
        if (fp.lConnected) fp.Close();
    }

    // Title and text of the boxes shown since the last call, joined by " || ".
    std::string Boxes() { return messages.Take(); }

    // What the driver wrote since the last call: frames and acknowledgements, " / "-joined.
    std::string DriverSent() {
        std::string out;
        // The simulator reads the driver's last byte on its own thread: wait until the
        // line has been quiet a while.
        auto log = sim.Link().Log();
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            auto again = sim.Link().Log();
            if (again.size() == log.size()) break;
            log = std::move(again);
        }
        for (std::size_t i = seen_; i < log.size(); ++i)
            if (log[i].fromDriver) out += (out.empty() ? "" : " / ") + Hex(log[i].bytes);
        seen_ = log.size();
        return out;
    }

    RegistryFile registry;
    MessageRecorder messages;
    PtyHcpDevice sim;
    Hcp fp;

private:
    std::size_t seen_ = 0;
};

}  // namespace vt
