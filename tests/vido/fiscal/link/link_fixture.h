#pragma once
// The request-file driver on the simulated device program's folder, with a working folder
// and a settings file of the test's own, and the boxes and lamps it showed.

#include <QDir>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "tests/support/linkdevice.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/registryfile.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/link/tfplink.h"

namespace vt {

class ExposedLink : public vido::TFpLink {
public:
    using TFpLink::cPath;
    using TFpLink::Message;
    using TFpLink::nSettle;
};

class LinkFixture {
public:
    LinkFixture() {
        if (!SysApp) SysApp = vido::TType::New();
        if (!SysPos) SysPos = vido::TType::New();
        SysApp->SetNoIVar("Path", work.path().toStdString());
        qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
    }
    ~LinkFixture() { qunsetenv("VIDO_SETTINGS"); }

    // New and Create as the start-up routine runs them, on the simulator's folder.
    void Start(ExposedLink& d) {
        d.Init({" " + sim.Folder() + " ", {}, 2, 19200, {}});
        d.Create();
        d.SetTx = [this](bool on) { lamps += on ? "T" : "t"; };
        d.SetRx = [this](bool on) { lamps += on ? "R" : "r"; };
    }
    std::string Boxes() { return boxes.Take(); }
    // The request texts taken since the last call, " "-joined ("FDT EKR;;").
    std::string Sent() {
        auto all = sim.Commands();
        std::string out;
        for (std::size_t i = seen_; i < all.size(); ++i) out += (out.empty() ? "" : " ") + all[i];
        seen_ = all.size();
        return out;
    }
    LinkDevice::Request Last() {
        auto all = sim.Requests();
        return all.empty() ? LinkDevice::Request{} : all.back();
    }
    // Files left in a folder below the exchange folder ("Odgovor") or the staging folder.
    static int Files(const std::string& folder) {
        return int(QDir(QString::fromStdString(folder))
                       .entryList(QDir::Files | QDir::NoDotAndDotDot)
                       .size());
    }
    int Staged() const { return Files(work.path().toStdString() + "/Temp"); }
    int Answers() const { return Files(sim.Folder() + "/Odgovor"); }

    RegistryFile registry;
    QTemporaryDir work;
    MessageRecorder boxes;
    LinkDevice sim;
    std::string lamps;

private:
    std::size_t seen_ = 0;
};

}  // namespace vt
