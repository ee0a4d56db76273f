#pragma once
// One fiscal device class on its simulator, for the fault matrix: the real driver, the
// kit's simulator with its device model (the single record of what the device printed),
// and how each fault is put on. Each family's rig registers itself from its own file.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fiscaldevicemodel.h"
#include "vido/shell/tfpdriver.h"

namespace vt {

// The faults every class is tried with. The matrix's table says which a class cannot have.
enum class MatrixFault {
    None,
    Refusal,            // a line refused: NAK, resend request or the device's error code
    Silence,            // the device stops answering mid-receipt
    CorruptChecksum,    // a reply with a wrong checksum
    DelayedReply,       // a reply late, but within the driver's limit
    DropMidReceipt,     // the link goes away mid-receipt (line hung up, connection reset,
                        // the device program gone)
    CloseReplyDropped,  // the device closed the receipt, its reply is lost
    DbRefusesHeader,    // the database refuses the header insert (put on by the runner)
    CrashMidReceipt,    // the program ends mid-receipt and starts again (runner)
    LateReply,          // the reply to line 2 comes after the driver stopped waiting for it
};

class FaultRig {
public:
    virtual ~FaultRig() = default;
    // The class name the registry knows the driver by ("TFpHcp").
    virtual std::string ClassName() const = 0;
    // Starts the simulator (pty, 127.0.0.1 or folder) and maps what the driver opens to it;
    // false when it cannot start here.
    virtual bool Start() = 0;
    // The settings row's device fields (SysPos: Pos_Driver, Pos_Port, Pos_Ip, Pos_File,
    // Pos_Speed...) the start-up builds its own driver from. By default the class and its
    // five arguments.
    virtual void Settings();
    // The five arguments a driver of this class is initialised with on the simulator.
    virtual vido::FpArgs Args() const = 0;
    // A new driver of the class, not initialised, its time limits short or on a fake clock so
    // no cell waits for a real device limit. The start-up's registry uses it too.
    virtual std::unique_ptr<vido::TFpDriver> NewDriver() = 0;
    virtual FiscalDeviceModel& Device() = 0;
    // Puts the fault on for the next receipt; false when the class cannot have it.
    // DbRefusesHeader is the runner's alone (Arm is not called for it). For
    // CrashMidReceipt, Arm makes the device stop hearing where the program ends; the runner
    // then throws the window and the driver away and starts again.
    virtual bool Arm(MatrixFault fault) = 0;
    // The device sound again (also clears paper or refusal states).
    virtual void Disarm() = 0;
    // The device refuses every payment until Disarm, so the receipt stays open with all its
    // lines; false when the class's simulator cannot.
    virtual bool RefusePayment() { return false; }
    // The device programs the next new article and its reply is lost, once; false when the
    // class programs no articles on its device or its simulator cannot.
    virtual bool LoseArticleReply() { return false; }
    // The device refuses the commands that void a receipt or a line of it, from now until
    // Disarm; false when the class's protocol gives the driver none.
    virtual bool RefuseVoid() { return false; }
    // The device refuses to open a receipt and to tell its day's takings, from now until
    // Disarm: its figures cannot tell whether a receipt printed; false when the class's
    // simulator cannot.
    virtual bool RefuseOpening() { return false; }
    // The device refuses to tell its day's takings, from now until Disarm: its figures cannot
    // tell afterwards what it printed; false when the class's device tells none or its
    // simulator cannot refuse it.
    virtual bool RefuseTakings() { return false; }
    // The device takes the first `parts` payment parts of the next receipt and then hears
    // nothing until Disarm; the last part's reply is lost with it when replyLost. False when
    // the class's simulator cannot.
    virtual bool SilentAfterPayment(int parts, bool replyLost) {
        (void)parts;
        (void)replyLost;
        return false;
    }
    // The device takes the receipt's first payment command and hears nothing from then on
    // until Disarm (where the class pays in one command, its reply is cut off mid-way); false
    // when the class's simulator cannot.
    virtual bool SilentAfterFirstPayment() { return false; }
    // The device takes the next receipt's first `parts` payment parts and refuses the one
    // after them with its own error reply, once; false when the class's simulator cannot.
    virtual bool RefusePaymentPart(int parts) {
        (void)parts;
        return false;
    }
    // From now on the device's receipt state reports the receipt's total while it is being
    // paid, not what is still due (on), or what is due (off); false when the class's
    // simulator cannot.
    virtual bool StateShowsTotal(bool on) {
        (void)on;
        return false;
    }
    // The device takes the sale lines before `line` and hears nothing from line `line` on
    // (its sale command sent into the silence) until Disarm, holding the receipt open with
    // the lines it took; false when the class's simulator cannot.
    virtual bool SilentFromLine(int line) {
        (void)line;
        return false;
    }
    // The device hears nothing from the receipt's first sale command on (where the class
    // sends the receipt whole, its document) until Disarm; false when its simulator cannot.
    virtual bool SilentFromReceipt() { return SilentFromLine(1); }
    // The device takes every sale line and hears nothing from then on until Disarm: no
    // payment goes to it, and none is recorded. False when the class's simulator cannot.
    virtual bool SilentBeforePayment() { return false; }
    // The device closes the receipt (with the payment, where one command pays and closes),
    // its reply lost, and hears nothing from then on until Disarm; false when the class's
    // simulator cannot.
    virtual bool SilentAfterClose() { return false; }
    // The device refuses every card payment until Disarm and takes the others; false when
    // the class's simulator cannot.
    virtual bool RefuseCard() { return false; }
    // Once the receipt holds its first line the device forgets the articles of these names
    // (as the device keeps them; none given: every article), and it programs none while a
    // receipt is open; false where the class's device learns no articles or its simulator
    // cannot.
    virtual bool ForgetArticlesMidReceipt(const std::vector<std::string>& names) {
        (void)names;
        return false;
    }
    // The device carries out the next receipt's sale commands (where the class sends the
    // receipt whole, its document) and hears nothing from then on until Disarm, its reply
    // never sent: the program ends before it learns that the device took them. False when the
    // class's simulator cannot.
    virtual bool HeardNothingAfterLines() { return false; }
    // The cashier pays the receipt the device holds open on the device's own keys (what is due,
    // in cash) and the device closes it, the program hearing nothing of it. False when the
    // class's simulator cannot or no receipt was open.
    virtual bool PayOnKeys() { return false; }
    // Returns once the device has carried out what it began: a document it takes whole goes
    // on after the program that sent it was ended in the middle of it. False when it did not
    // within the test's bound.
    virtual bool Carried() { return true; }
    // Every request frame that reached the device, in order, also those a fault kept it from
    // hearing; empty where the class's simulator does not keep them.
    virtual std::vector<std::string> Heard() const { return {}; }
};

using RigFactory = std::function<std::unique_ptr<FaultRig>()>;
using DriverFactory = std::function<std::unique_ptr<vido::TFpDriver>()>;

// Class name -> its rig.
inline std::map<std::string, RigFactory>& Rigs() {
    static std::map<std::string, RigFactory> rigs;
    return rigs;
}

// Class name -> its driver as the rig's NewDriver makes it, without the rig: for the program
// run in a process of its own, the rig's simulator staying with the test. Given by the
// classes that send their sale lines one by one.
inline std::map<std::string, DriverFactory>& RigDrivers() {
    static std::map<std::string, DriverFactory> drivers;
    return drivers;
}

// A rig's file registers it with a static RigRegistration.
struct RigRegistration {
    RigRegistration(const std::string& className, RigFactory factory, DriverFactory driver = {}) {
        Rigs()[className] = std::move(factory);
        if (driver) RigDrivers()[className] = std::move(driver);
    }
};

}  // namespace vt
