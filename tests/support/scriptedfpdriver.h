#pragma once
// A fiscal driver double for the device start and the main loop: answers from a script
// and logs every call, in order, into the script ("New;Create;Open;..."). Register it
// with Register() under "TFpScript" (Pos_Driver "FpScript").

#include <QTime>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/date.h"
#include "runtime/money.h"
#include "vido/shell/tfpdriver.h"

namespace vt {

struct FpScript {
    std::string log;
    bool openOk = true;
    bool clockFails = false;               // Vreme answers the empty date and "__:__:__"
    int dayOffset = 0;                     // the device's date against the one asked with
    int secondOffset = 0;                  // the device's clock against the time asked with
    std::optional<std::string> fixedTime;  // the device's clock, when set
    bool receiptOpen = false;
    rt::Money unpaid;
    rt::Money paid;
    vido::FpArgs args;
    std::function<void()> onOpen;   // runs inside Open
    std::function<void()> onClock;  // runs inside Vreme
    std::function<void()> onInfo;   // runs inside RacunInfo
};

class ScriptedFpDriver : public vido::TFpDriver {
public:
    explicit ScriptedFpDriver(FpScript& s) : s_(s) {}

    static void Register(FpScript& s) {
        vido::RegisterFpDriver("TFpScript", [&s] { return std::make_unique<ScriptedFpDriver>(s); });
    }

    std::string ClassName() const override { return "TFpScript"; }
    void Init(const vido::FpArgs& args) override {
        s_.log += "New;";
        s_.args = args;
    }
    void Create(const vido::FpArgs&) override { s_.log += "Create;"; }
    bool Open() override {
        s_.log += "Open;";
        if (s_.onOpen) s_.onOpen();
        lConnected = s_.openOk;
        return s_.openOk;
    }
    bool Close() override {
        s_.log += "Close;";
        lConnected = false;
        return true;
    }
    void Destroy() override { s_.log += "Destroy;"; }
    std::pair<rt::Date, std::string> Vreme(const rt::Date& date, const std::string& time) override {
        s_.log += "Vreme;";
        if (s_.onClock) s_.onClock();
        if (s_.clockFails) return {rt::Date(), "__:__:__"};
        std::string t =
            s_.fixedTime.value_or(QTime::fromString(QString::fromStdString(time), "HH:mm:ss")
                                      .addSecs(s_.secondOffset)
                                      .toString("HH:mm:ss")
                                      .toStdString());
        return {date + s_.dayOffset, t};
    }
    std::pair<bool, rt::Money> RacunInfo() override {
        s_.log += "RacunInfo;";
        if (s_.onInfo) s_.onInfo();
        return {s_.receiptOpen, s_.unpaid};
    }
    bool RacunPlati(rt::Money amount) override {
        s_.log += "RacunPlati;";
        s_.paid = amount;
        return true;
    }
    bool Fioka() override {
        s_.log += "Fioka;";
        return true;
    }
    rt::Value Racun(QWidget*, const std::string&, vido::TType&) override { return {}; }

private:
    FpScript& s_;
};

}  // namespace vt
