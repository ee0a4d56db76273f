#pragma once
// The local XML service driver on the simulated service (127.0.0.1), with its internals
// in reach, its own settings file and the boxes it shows.

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/hcpbestservice.h"
#include "tests/support/messagerecorder.h"
#include "vido/fiscal/hcpbest/hcpbestsettings.h"
#include "vido/fiscal/hcpbest/tfphcpbest.h"

namespace vt {

class Best : public vido::TFpHcpBest {
public:
    using TFpHcpBest::aErrFp;
    using TFpHcpBest::aError;
    using TFpHcpBest::aErrSub;
    using TFpHcpBest::cBuffer;
    using TFpHcpBest::cHost;
    using TFpHcpBest::ErrDisplay;
    using TFpHcpBest::iClose;
    using TFpHcpBest::iOpen;
    using TFpHcpBest::Message;
    using TFpHcpBest::nErrFp;
    using TFpHcpBest::nError;
    using TFpHcpBest::nErrSub;
    using TFpHcpBest::nPort;
    using TFpHcpBest::ReadTagAttr;
    using TFpHcpBest::ReadTagAttr2;
    using TFpHcpBest::Receive;
    using TFpHcpBest::Send;
};

class HcpBestTest : public ::testing::Test {
protected:
    HcpBestTest() { qputenv("VIDO_SETTINGS", (dir.path() + "/vido.ini").toUtf8()); }
    ~HcpBestTest() override { qunsetenv("VIDO_SETTINGS"); }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(sim.IsValid());
        SetWaits(2000, 5000);
        fp.Init({{}, HcpBestService::kHost, sim.Port(), {}, {}});
        fp.Create();
    }

    void SetWaits(int connectMs, int readMs) {
        QSettings ini(dir.path() + "/vido.ini", QSettings::IniFormat);
        ini.setValue(vido::hcpbest::kConnectWaitKey, connectMs);
        ini.setValue(vido::hcpbest::kReadWaitKey, readMs);
    }

    // "title | text" of the boxes shown since the last call, joined by " || ".
    std::string Boxes() { return messages.Take(); }

    QTemporaryDir dir;
    MessageRecorder messages;
    HcpBestService sim;
    Best fp;
};

}  // namespace vt
