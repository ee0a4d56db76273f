// The families whose driver opens a serial port: each simulator behind a pseudo-terminal.
#include <string>
#include <vector>

#include "tests/support/fpsim.h"
#include "tests/support/fpsim_memory.h"
#include "tests/support/hcpprinter.h"
#include "tests/support/posnetmodel.h"
#include "tests/support/ptydp25device.h"
#include "tests/support/ptyframeddevice.h"
#include "tests/support/ptyhcpdevice.h"
#include "tests/support/ptyposnetdevice.h"
#include "vido/fiscal/framed/framedcommands.h"
#include "vido/fiscal/framed/framedsettings.h"

namespace vt::fpsim {
namespace {

constexpr int kSaleLine = 52;  // the sale command of the framed line and the DP 25
constexpr int kHcpSaleLine = 0x30;

template <class Pty>
class OnTerminal : public Device {
public:
    std::string Endpoint() const override { return pty_.IsValid() ? pty_.Path() : ""; }

protected:
    Pty pty_;
};

class Framed : public OnTerminal<PtyFramedDevice> {
public:
    explicit Framed(const FramedFiscalDevice::Profile& profile) {
        pty_.Device().SetProfile(profile);
    }
    bool DeafAfterLines(int lines) override {
        pty_.SetFaults({.silent = true, .onlyCommand = kSaleLine, .times = 1, .after = lines});
        return true;
    }
    void Hear() override { pty_.SetFaults({}); }
    std::vector<std::string> Stop() override {
        pty_.Stop();
        return pty_.Device().Journal();
    }

protected:
    FiscalDeviceModel* Articles() override { return &pty_.Device().Model(); }
};

class Dp25 : public OnTerminal<PtyDp25Device> {
public:
    bool DeafAfterLines(int lines) override {
        pty_.SetFaults({.silent = true, .onlyCommand = kSaleLine, .times = 1, .after = lines});
        return true;
    }
    void Hear() override { pty_.SetFaults({}); }
    std::vector<std::string> Stop() override {
        pty_.Stop();
        return pty_.Model().Journal();
    }

protected:
    FiscalDeviceModel* Articles() override { return &pty_.Model(); }
};

class Hcp : public OnTerminal<PtyHcpDevice> {
public:
    bool DeafAfterLines(int lines) override {
        pty_.SetFaults({.silentFrom = kHcpSaleLine, .after = lines});
        return true;
    }
    void Hear() override { pty_.SetFaults({}); }
    std::vector<std::string> Stop() override {
        pty_.Stop();
        return printer_.Model().Journal();
    }

protected:
    FiscalDeviceModel* Articles() override { return &printer_.Model(); }

private:
    HcpPrinter printer_{pty_.Device()};
};

class PosNet : public OnTerminal<PtyPosNetDevice> {
public:
    PosNet() { KeepClock(); }
    // Its clock stands where it was set; the model's runs with the computer's.
    void KeepClock() override {
        const auto [date, time] = model_.Fiscal().Clock();
        model_.SetClock({date.Year() % 100, date.Month(), date.Day(), std::stoi(time.substr(0, 2)),
                         std::stoi(time.substr(3, 2))});
    }
    bool DeafAfterLines(int lines) override {
        pty_.SetFaults({.silentFrom = "*l", .strikeAfter = lines});
        return true;
    }
    void Hear() override { pty_.SetFaults({}); }
    std::vector<std::string> Stop() override {
        pty_.Stop();
        return model_.Fiscal().Journal();
    }

protected:
    FiscalDeviceModel* Fiscal() override { return &model_.Fiscal(); }

public:
    // Its articles are kept by name: name last, price in hundredths, tax and unit.
    std::vector<std::string> Memory() override {
        std::vector<std::string> out;
        for (const auto& [name, a] : model_.Articles())
            out.push_back(std::to_string(a.price) + "\t" + std::to_string(a.tax) + "\t" +
                          std::to_string(a.unit) + "\t" + name);
        return out;
    }
    void Recall(const std::vector<std::string>& lines) override {
        for (const std::string& line : lines) {
            const std::vector<std::string> f = Fields(line, 4);
            try {
                if (!f.empty())
                    model_.AddArticle(f[3], std::stoll(f[0]), std::stoi(f[1]), std::stoi(f[2]));
            } catch (const std::exception&) {
            }
        }
    }

private:
    PosNetModel model_{pty_.Device()};
};

}  // namespace

std::unique_ptr<Device> StartGaleb(const Place&) {
    return std::make_unique<Framed>(FramedFiscalDevice::GalebProfile());
}

namespace {

// The device opens a receipt only for the operator and password it was set up with: the
// ones the program's settings give.
std::unique_ptr<Device> ForProgramOperator(FramedFiscalDevice::Profile profile) {
    profile.openData =
        vido::framed::OpenReceiptData(vido::framed::FpOperator(), vido::framed::FpPassword());
    return std::make_unique<Framed>(profile);
}

}  // namespace

// Also the Fp600: its day sums and receipts are laid out as the GP Galeb's.
std::unique_ptr<Device> StartGpGaleb(const Place&) {
    return ForProgramOperator(FramedFiscalDevice::GpGalebProfile());
}

// Its day sums keep a zero field before card and cheque.
std::unique_ptr<Device> StartGpGaleb350(const Place&) {
    return ForProgramOperator(FramedFiscalDevice::GpGaleb350Profile());
}

// It takes the password the program's settings give, as the driver sends it.
std::unique_ptr<Device> StartDp25(const Place&) { return std::make_unique<Dp25>(); }
std::unique_ptr<Device> StartHcp(const Place&) { return std::make_unique<Hcp>(); }
std::unique_ptr<Device> StartPosNet(const Place&) { return std::make_unique<PosNet>(); }

}  // namespace vt::fpsim
