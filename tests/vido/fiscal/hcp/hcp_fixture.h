#pragma once
// An HCP driver opened on the simulated device behind a pseudo-terminal, with its
// protocol layer in reach, a short read wait, and the boxes it showed.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/comports.h"
#include "tests/support/hcpprinter.h"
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

    using Driver::DocEnd;
    using Driver::DocLine;
    using Driver::DspOut;
    using Driver::DstSet;
    using Driver::GetClk;
    using Driver::GetOpt;
    using Driver::InterSec;
    using Driver::LineFeed;
    using Driver::OpnDrw;
    using Driver::PerRep;
    using Driver::PluAdd;
    using Driver::PluDel;
    using Driver::PluDelAll;
    using Driver::PluGet;
    using Driver::PluPrc;
    using Driver::ReadTrs;
    using Driver::SetAdv;
    using Driver::SetOpt;
    using Driver::TrsEnd;
    using Driver::TrsHdr;
    using Driver::TrsInfo;
    using Driver::TrsLine;
    using Driver::TrsLineVoid;
    using Driver::TrsSub;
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

// The printer model answering on the line, and the driver opened on it.
class HcpPrinterTest : public HcpDriverTest {
protected:
    void SetUp() override {
        HcpDriverTest::SetUp();
        printer = std::make_unique<HcpPrinter>(sim.Device());
        ASSERT_TRUE(fp.Open());
    }
    void TearDown() override {
        HcpDriverTest::TearDown();
        sim.Stop();  // no answer may reach the printer once it is gone
    }
    // The parameters of each request of the command, as hex.
    std::vector<std::string> Sent(int command) const {
        std::vector<std::string> out;
        for (const auto& p : printer->Params(command)) out.push_back(Hex(p));
        return out;
    }
    // A driver of another class on the same line, for a test that closed fp.
    template <class Driver>
    void OpenOther(Driver& d) {
        if (fp.lConnected) {
            ASSERT_TRUE(fp.Close());
        }
        d.Init({{}, {}, kHcpPort, {}, {}});
        d.Create();
        d.SetReadWait(kTestReadWait);
        ASSERT_TRUE(d.Open());
    }

    std::unique_ptr<HcpPrinter> printer;
};

}  // namespace vt
