#pragma once
// The DP 25 driver with its commands in reach, opened on the simulated printer behind a
// pseudo-terminal, and the requests the printer received.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/serial/comports.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/ptydp25device.h"
#include "tests/support/registryfile.h"
#include "tests/vido/fiscal/framed/framed_fixture.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/dp25/tfpdp25.h"

namespace vt {

class Dp25 : public Exposed<vido::TFpDp25> {
public:
    using TFpDp25::Confirmed;
    using TFpDp25::Pack;
    using TFpDp25::Status;
    using TFpGaleb::aTar;
    using TFpGaleb::lHs;
};

inline constexpr int kDp25Port = 9;

// "title | text" of each box, joined by " || "; the recorder is cleared.
inline std::string Boxes(MessageRecorder& messages) {
    std::string out;
    for (const auto& m : messages.Messages())
        out += (out.empty() ? "" : " || ") + m.title + " | " + m.text;
    messages.Clear();
    return out;
}

class Dp25Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.IsValid());
        qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
        ASSERT_TRUE(platform::serial::SetComPortPath(kDp25Port, sim.Path()));
        if (!SysApp) SysApp = vido::TType::New();
        fp.Init({{}, {}, kDp25Port, {}, {}});
        fp.Create();
        fp.SetReplyTime(50);  // half a second
    }
    void TearDown() override {
        if (fp.lConnected) fp.Close();
        qunsetenv("VIDO_SETTINGS");
    }

    // The requests' "command:data" since the last call, joined by " ".
    std::string Sent() {
        auto all = sim.Device().Requests();
        std::string out;
        for (std::size_t i = seen_; i < all.size(); ++i) out += (out.empty() ? "" : " ") + all[i];
        seen_ = all.size();
        return out;
    }

    RegistryFile registry;
    MessageRecorder messages;
    PtyDp25Device sim;
    Dp25 fp;

private:
    std::size_t seen_ = 0;
};

}  // namespace vt
