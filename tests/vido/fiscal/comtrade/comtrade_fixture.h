#pragma once
// An exchange-folder driver on the simulated device program's folder, with a working
// folder and a settings file of the test's own, a short look interval, and the boxes and
// lamps it showed.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "tests/support/comtradedevice.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/registryfile.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/comtrade/tfpcomtrade.h"

namespace vt {

class ExposedComTrade : public vido::TFpComTrade {
public:
    using TFpComTrade::aMap;
    using TFpComTrade::cPath;
    using TFpComTrade::ErrDisplay;
    using TFpComTrade::FormatTxt;
    using TFpComTrade::nAnswerLimit;
    using TFpComTrade::nBaud;
    using TFpComTrade::nCom;
    using TFpComTrade::nSettle;
    using TFpComTrade::nWait;
    using TFpComTrade::ReqAnswer;
    using TFpComTrade::ReqSend;
    using TFpComTrade::Request;
};

// Looks this often in the tests (the driver's own interval is half a second).
inline constexpr double kTestWait = 0.02;

class ComTradeFixture {
public:
    ComTradeFixture() {
        if (!SysApp) SysApp = vido::TType::New();
        if (!SysPos) SysPos = vido::TType::New();
        SysApp->SetNoIVar("Path", work.path().toStdString());
        qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
    }
    ~ComTradeFixture() { qunsetenv("VIDO_SETTINGS"); }

    // New and Create as the start-up routine runs them, on the simulator's folder.
    void Start(ExposedComTrade& d, const vido::FpArgs& args) {
        d.Init(args);
        d.Create();
        d.nWait = kTestWait;
        d.SetTx = [this](bool on) { lamps += on ? "T" : "t"; };
        d.SetRx = [this](bool on) { lamps += on ? "R" : "r"; };
    }
    std::string Boxes() { return boxes.Take(); }
    // The commands taken since the last call, " "-joined.
    std::string Sent() {
        auto all = sim.Commands();
        std::string out;
        for (std::size_t i = seen_; i < all.size(); ++i) out += (out.empty() ? "" : " ") + all[i];
        seen_ = all.size();
        return out;
    }
    // Files left in the staging folder.
    int Staged() const {
        return int(
            QDir(work.path() + "/Temp").entryList(QDir::Files | QDir::NoDotAndDotDot).size());
    }

    RegistryFile registry;
    QTemporaryDir work;
    MessageRecorder boxes;
    ComTradeDevice sim;
    std::string lamps;

private:
    std::size_t seen_ = 0;
};

class ComTradeTest : public ::testing::Test, public ComTradeFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.IsValid());
        Start(fp, {sim.Folder(), {}, 2, 19200, {}});
    }
    ExposedComTrade fp;
};

}  // namespace vt
