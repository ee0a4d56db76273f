#pragma once
// A framed-protocol driver opened on the simulated device behind a pseudo-terminal, with
// its commands in reach, and the data of the requests the device received.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/serial/comports.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/ptyframeddevice.h"
#include "tests/support/registryfile.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/framed/tfpgaleb.h"
#include "vido/fiscal/framed/tfpgen200.h"

namespace vt {

// A driver class with its protected members and commands made public.
template <class Driver>
class Exposed : public Driver {
public:
    using Driver::aMap;
    using Driver::ArticleRecord;
    using Driver::aTar;
    using Driver::cBuffer;
    using Driver::CpCyr;
    using Driver::cReg;
    using Driver::cRet;
    using Driver::DayRep;
    using Driver::DspOut;
    using Driver::DstSet;
    using Driver::ErrDisplay;
    using Driver::ErrMsg;
    using Driver::Extract;
    using Driver::FormatTxt;
    using Driver::GetClk;
    using Driver::GetStatus;
    using Driver::InterSec;
    using Driver::lHs;
    using Driver::LineFeed;
    using Driver::Message;
    using Driver::nBaud;
    using Driver::nCom;
    using Driver::nError;
    using Driver::nErrSub;
    using Driver::nSEQ;
    using Driver::OpnDrw;
    using Driver::PerRep;
    using Driver::PluAdd;
    using Driver::PluDel;
    using Driver::PluDelAll;
    using Driver::PluGet;
    using Driver::PluPrc;
    using Driver::ProvDisplej;
    using Driver::ProvPapir;
    using Driver::SetAdv;
    using Driver::Status;
    using Driver::TrsEnd;
    using Driver::TrsHdr;
    using Driver::TrsInfo;
    using Driver::TrsLine;
    using Driver::TrsSub;
};
using Galeb = Exposed<vido::TFpGaleb>;
using Gen200 = Exposed<vido::TFpGen200>;

inline constexpr int kFramedPort = 7;

// The data of a request frame (between CMD and 05), with its command number in front:
// "52:S12".
inline std::string RequestData(const std::string& frame) {
    return std::to_string(static_cast<unsigned char>(frame[3])) + ":" +
           frame.substr(4, frame.size() - 10);
}

// The commands of the frames from `from` on that follow the second sale line (52), joined by
// " ": what a driver sent once line 2 had gone out.
inline std::string CommandsAfterLine2(const std::vector<std::string>& frames, std::size_t from) {
    std::string after;
    int lines = 0;
    for (std::size_t i = from; i < frames.size(); ++i) {
        const std::string command = std::to_string(static_cast<unsigned char>(frames[i][3]));
        if (lines >= 2) after += (after.empty() ? "" : " ") + command;
        lines += command == "52" && lines < 2;
    }
    return after;
}

// Opens a driver of the class on the simulator and fails fast on a silent device.
template <class Driver>
class FramedDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.IsValid());
        ASSERT_TRUE(platform::serial::SetComPortPath(kFramedPort, sim.Path()));
        if (!SysApp) SysApp = vido::TType::New();
        fp.Init({{}, {}, kFramedPort, {}, {}});
        fp.Create();
        fp.SetReplyTime(50);  // half a second
    }
    void TearDown() override {
        if (fp.lConnected) fp.Close();
    }

    // The requests' data since the last call, joined by " ".
    std::string Sent() {
        auto all = sim.Requests();
        std::string out;
        for (std::size_t i = seen_; i < all.size(); ++i)
            out += (out.empty() ? "" : " ") + RequestData(all[i]);
        seen_ = all.size();
        return out;
    }

    // Title and text of the boxes shown since the last call, joined by " || ".
    std::string Boxes() {
        std::string out;
        for (const auto& m : messages.Messages())
            out += (out.empty() ? "" : " || ") + m.title + " | " + m.text;
        messages.Clear();
        return out;
    }

    RegistryFile registry;
    MessageRecorder messages;
    PtyFramedDevice sim;
    Driver fp;

private:
    std::size_t seen_ = 0;
};

}  // namespace vt
