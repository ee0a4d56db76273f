#pragma once
// A PosNet driver on the simulated device behind a pseudo-terminal, with its protocol layer
// in reach, a fake clock for its waits, the boxes it showed and a script that answers its
// questions (and closes any it was not told to expect).

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/comports.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalscript.h"
#include "tests/support/ptyposnetdevice.h"
#include "tests/support/registryfile.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/posnet/tfpposnet.h"

namespace vt {

// The driver with its own members and operations made public.
class PosNet : public vido::TFpPosNet {
public:
    using TFpPosNet::AdvBmp;
    using TFpPosNet::aMap;
    using TFpPosNet::Capture;
    using TFpPosNet::Check;
    using TFpPosNet::CheckSum;
    using TFpPosNet::cParity;
    using TFpPosNet::CpCyr;
    using TFpPosNet::DayRep;
    using TFpPosNet::DeviceText;
    using TFpPosNet::DocEnd;
    using TFpPosNet::DocLine;
    using TFpPosNet::DspOut;
    using TFpPosNet::DstSet;
    using TFpPosNet::ErrDisplay;
    using TFpPosNet::ErrMsg;
    using TFpPosNet::Exchange;
    using TFpPosNet::FormatTxt;
    using TFpPosNet::GetAdv;
    using TFpPosNet::GetClk;
    using TFpPosNet::GetTot;
    using TFpPosNet::InterSec;
    using TFpPosNet::lDtr;
    using TFpPosNet::LedReceive;
    using TFpPosNet::LedSend;
    using TFpPosNet::lHs;
    using TFpPosNet::LineFeed;
    using TFpPosNet::lRts;
    using TFpPosNet::lSs;
    using TFpPosNet::MsgPack;
    using TFpPosNet::MsgSndRcv;
    using TFpPosNet::MsgUnPack;
    using TFpPosNet::nBaud;
    using TFpPosNet::nCom;
    using TFpPosNet::nDataBits;
    using TFpPosNet::nError;
    using TFpPosNet::nReportWait;
    using TFpPosNet::nStop;
    using TFpPosNet::OpnDrw;
    using TFpPosNet::PerRep;
    using TFpPosNet::PluAdd;
    using TFpPosNet::PluDefrag;
    using TFpPosNet::PluDel;
    using TFpPosNet::PluDelAll;
    using TFpPosNet::PluFind;
    using TFpPosNet::PluGet;
    using TFpPosNet::PluInfo;
    using TFpPosNet::PluRepLine;
    using TFpPosNet::PluReport;
    using TFpPosNet::QrySts;
    using TFpPosNet::Receive;
    using TFpPosNet::Send;
    using TFpPosNet::SetAdv;
    using TFpPosNet::SetOpt;
    using TFpPosNet::TrsEnd;
    using TFpPosNet::TrsExit;
    using TFpPosNet::TrsHdr;
    using TFpPosNet::TrsInfo;
    using TFpPosNet::TrsLine;
    using TFpPosNet::TrsLineGet;
    using TFpPosNet::TrsLineVoid;
    using TFpPosNet::TrsSub;
};

inline constexpr int kPosNetPort = 11;

class PosNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.IsValid());
        ASSERT_TRUE(platform::serial::SetComPortPath(kPosNetPort, sim.Path()));
        if (!SysApp) SysApp = vido::TType::New();
        fp.Init({{}, {}, kPosNetPort, {}, {}});
        fp.Create();
        fp.SetClock([this] { return fakeNow += step; });
    }
    void TearDown() override {
        if (fp.lConnected) fp.Close();
        EXPECT_EQ(script.Unanswered(), 0);
    }

    // Title and text of the boxes shown since the last call, joined by " || ".
    std::string Boxes() { return messages.Take(); }
    // What the device parsed since the last call.
    std::vector<std::string> Sent() {
        auto all = sim.Requests();
        std::vector<std::string> out(all.begin() + long(seen_), all.end());
        seen_ = all.size();
        return out;
    }
    // Waits until the line has been quiet a while (late bytes have landed).
    void Settle() {
        long long bytes = sim.LineBytes();
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (sim.LineBytes() == bytes) return;
            bytes = sim.LineBytes();
        }
    }

    RegistryFile registry;
    MessageRecorder messages;
    ModalScript script;
    PtyPosNetDevice sim;
    PosNet fp;
    // Fake seconds: every look at the clock moves it on by step (one port read waits
    // 0.1 s of real time), so 30 seconds of silence pass in 15 reads.
    double fakeNow = 0;
    double step = 2;

private:
    std::size_t seen_ = 0;
};

}  // namespace vt
