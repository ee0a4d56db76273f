#include "vido/shell/kasainit.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appsys.h"
#include "vido/shell/devicewait.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_pay.h"
#include "vido/shell/hooks.h"
#include "vido/shell/texthelpers.h"
#include "vido/shell/tfpdriver.h"
#include "vido/shell/timeofday.h"

namespace vido {

namespace {

constexpr const char* kTitle = "Paznja !";
// What the start waits for while it reaches the device.
constexpr const char* kChecking = "provera veze sa uredjajem";
constexpr const char* kCrLf = "\r\n";
constexpr const char* kCloseNotNoted =
    "Zatvaranje racuna nije zapisano u bazu podataka, pa racun nije zatvoren.\r\n"
    "Proverite vezu sa bazom i prijavite se ponovo.";
// The largest difference of the two clocks that passes without a warning, in seconds.
constexpr long kClockTolerance = 600;

// Builds the driver the settings name; on failure shows what failed and where.
std::unique_ptr<TFpDriver> BuildDriver() {
    const std::string cls = "T" + rt::AllTrim(SysPos->Get("Pos_Driver").Text());
    std::string operation = cls + "():New()";
    try {
        std::unique_ptr<TFpDriver> fp = NewFpDriver(cls);
        if (!fp) {
            rt::MsgBox("Nepoznata klasa drajvera: " + cls + kCrLf + operation, "");
            return nullptr;
        }
        FpArgs args;
        args.file = SysPos->Get("Pos_File");
        args.ip = SysPos->Get("Pos_Ip");
        args.port = SysPos->Get("Pos_Port");
        args.speed = SysPos->Get("Pos_Speed");
        args.cyr = !SysPos->Get("Pos_Cp_Latin").Bool();
        fp->Init(args);
        operation = cls + ":Create()";
        fp->Create();
        return fp;
    } catch (const std::exception& e) {
        rt::MsgBox(std::string(e.what()) + kCrLf + operation, "");
    } catch (...) {
        rt::MsgBox(std::string("Nepoznata greska") + kCrLf + operation, "");
    }
    return nullptr;
}

std::string DateMessage(const rt::Date& fpDate, const std::string& fpTime, const rt::Date& today,
                        const std::string& now) {
    return std::string("Sistemski datum Vaseg fiskalnog uredjaja i racunara se ne uklapaju !") +
           kCrLf + kCrLf + "Datum u Vasem FP-u " + fpDate.ToString() + " " + fpTime + kCrLf +
           "Datum u Vasem PC-u " + today.ToString() + " " + now + kCrLf + kCrLf +
           "Program obustavlja dalji rad dok se ne u usaglase vremena.";
}

std::string TimeMessage(const std::string& fpTime, const std::string& now) {
    return std::string("Sistemsko vreme Vaseg fiskalnog uredjaja i racunara se ne uklapaju !") +
           kCrLf + "Vreme u Vasem FP-u " + fpTime + kCrLf + "Vreme u Vasem PC-u " + now + kCrLf +
           kCrLf + "Program nastalja rad na Vasu odgovornost.";
}

// Where the settings row says the device is: the folder its device program watches, its
// network address, or its serial port.
std::string DevicePlace(const TFpDriver& fp) {
    const std::string ip = rt::AllTrim(SysPos->Get("Pos_Ip").ToText());
    const long long port = SysPos->Get("Pos_Port").Int();
    const std::string file = rt::AllTrim(SysPos->Get("Pos_File").ToText());
    if (fp.ThroughFolder()) return "Folder: " + file;
    if (!ip.empty()) return "Adresa: " + ip + ":" + std::to_string(port);
    if (port > 0) return "Port: COM" + std::to_string(port);
    return "Folder: " + file;
}

// The model as the settings list it; a driver they do not list goes by its own name.
std::string ModelName(const TFpDriver& fp) {
    const std::string model = FpModelName(fp.ClassName());
    return model.empty() ? fp.ClassName() : model;
}

// The device, where it is and what to do, below what went wrong.
std::string Unreached(const std::string& what, const TFpDriver& fp) {
    return what + kCrLf + kCrLf + "Uredjaj: " + ModelName(fp) + kCrLf + DevicePlace(fp) + kCrLf +
           kCrLf +
           (fp.ThroughFolder()
                ? "Proverite da li je program uredjaja pokrenut i da li prati taj folder, pa "
                  "se prijavite ponovo."
                : "Proverite da li je uredjaj ukljucen i povezan, pa se prijavite ponovo.");
}

std::string SilentMessage(const TFpDriver& fp) {
    return Unreached("Fiskalni uredjaj ne odgovara !", fp);
}

// False when the device's date could not be read or is not today's: work must not start.
bool ClocksAgree(TFpDriver& fp, DeviceWait& check) {
    const rt::Date today = Today();
    const QTime now = TimeOfDay();
    const std::string nowText = TimeText(now);
    auto [fpDate, fpTime] = fp.Vreme(today, nowText);
    // The check's window goes before any box of the start's own.
    // No date read is a device that did not answer, not a clock to set.
    if (fpDate.IsEmpty()) {
        check.EndNow();
        rt::MsgBox(SilentMessage(fp), kTitle);
        return false;
    }
    if (fpDate != today) {
        check.EndNow();
        rt::MsgBox(DateMessage(fpDate, fpTime, today, nowText), kTitle);
        return false;
    }
    // Within the day, no wrap at midnight: the dates are equal.
    if (std::labs(long(now.msecsSinceStartOfDay() / 1000) - STRTOSEC(fpTime)) > kClockTolerance) {
        check.EndNow();
        rt::MsgBox(TimeMessage(fpTime, nowText), kTitle);
    }
    return true;
}

OpenReceiptClaim& Claim() {
    static OpenReceiptClaim claim;
    return claim;
}

// False when a receipt left open on the device was not paid: work must not start. A noted
// sale's receipt stays open for its closing to finish.
bool OpenReceiptSettled(TFpDriver& fp, DeviceWait& check) {
    auto [open, amount] = fp.RacunInfo();
    // Nothing to ask: a window that just came up stays a moment over the sale window.
    if (!open) {
        check.End();
        return true;
    }
    check.EndNow();
    if (Claim() && Claim()(fp)) return true;
    const std::string question = "Postoji otvoren fiskalni isečak !;NEZATVOREN IZNOS " +
                                 NTRIM(amount.ToNumber()) + ";IZVRŠITI ZATVARANJE ?";
    if (ALERTBOX(nullptr, kTitle, question, {"Ne", "Da"}) == 2) {
        // Written ahead: what the close pays is in the noted sale's record before it goes.
        if (!NoteClosingAtStart(amount)) {
            rt::MsgBox(kCloseNotNoted, kTitle);
            return false;
        }
        // The driver reports its own failure; the device's figures then tell what it did.
        fp.RacunPlati(amount);
        return true;
    }
    rt::MsgBox("Zbog nezatvorenog fiskalnog isecka, dalji rad sa programom se obustavlja !",
               kTitle);
    return false;
}

// Closes an opened device and discards the driver, also when the action throws.
class DriverTurn {
public:
    explicit DriverTurn(std::unique_ptr<TFpDriver> fp) : fp_(std::move(fp)) {}
    ~DriverTurn() {
        if (open_) fp_->Close();
        fp_->Destroy();
        DeviceWait::SetDevice({}, {});
    }
    DriverTurn(const DriverTurn&) = delete;
    DriverTurn& operator=(const DriverTurn&) = delete;

    TFpDriver& Fp() { return *fp_; }
    void Opened() { open_ = true; }

private:
    std::unique_ptr<TFpDriver> fp_;
    bool open_ = false;
};

}  // namespace

const HookEntry kOpenReceiptClaimHook("SetOpenReceiptClaim", [] { return bool(Claim()); });

void SetOpenReceiptClaim(OpenReceiptClaim claim) { Claim() = std::move(claim); }

void KASAINIT(const KasaAction& action) {
    std::unique_ptr<TFpDriver> built = BuildDriver();
    if (!built) return;
    DriverTurn turn(std::move(built));
    TFpDriver& fp = turn.Fp();

    DeviceWait::SetDevice(ModelName(fp), DevicePlace(fp));
    // One that does not answer holds the start until its driver gives up; past a moment a
    // window says so.
    DeviceWait check(kChecking, fp.CheckLimitMs());
    if (!fp.Open()) {
        check.EndNow();
        // A device program's folder is named, with what to do; a device of its own tells
        // through its driver's box.
        constexpr const char* kNoCommunication = "Komunikacija sa uredjajem nije moguca !";
        rt::MsgBox(fp.ThroughFolder() ? Unreached(kNoCommunication, fp) : kNoCommunication, kTitle);
        return;
    }
    turn.Opened();
    if (!ClocksAgree(fp, check)) return;
    if (!OpenReceiptSettled(fp, check)) return;
    if (action) action(fp);
}

}  // namespace vido
