#pragma once
// The one way the program waits on its fiscal device, whatever reaches it (a serial line, the
// network, an exchange folder) and whatever waits (a sale, the start, the device check, the
// device's articles). A wait that lasts past kShowAfterMs shows one window: the model as the
// settings dialog lists it, what is awaited and the longest it may take; a quick exchange
// shows nothing (however many follow each other), and a window that came up stays until it
// has been seen, so nothing flashes.
//
// While the program waits, the cashier's keys do nothing: each is kept with the window it was
// typed in (a receipt's progress window passes its keys to the window it is over) and, in a
// sale window, the sale it was typed for (SaleKeys). Once no wait runs they go to that window
// in the order typed, before any key typed later. They are dropped, and the sale window says
// so, when a box or question comes up after them, when their window went, or when the sale
// they were typed for is not the one on screen (a closing that stopped). Clicks during a wait
// are dropped.
//
// The transports call Pulse while they block (and Heard when bytes came); whoever knows what
// is awaited and for how long opens a DeviceWait around it. Waits nest: the window says what
// the innermost wait that names it awaits, and how long that wait may take: its own limit or
// what the waits around it had left as it began, whichever ends first.

#include <string>

class QWidget;

namespace vido {

struct DeviceWaitFrame;

class DeviceWait {
public:
    // The window's object name, for whoever looks for it among the top-level windows.
    static constexpr const char* kName = "DeviceWait";
    // How long a wait goes without a window.
    static constexpr int kShowAfterMs = 200;
    // How long a window that came up stays at least, so that it is seen, not flashed.
    static constexpr int kShownAtLeastMs = 400;
    // What the window names when no wait says what it waits for.
    static constexpr const char* kAnswer = "odgovor uredjaja";

    // A wait for what (a short phrase: "odgovor na stavku racuna", "stanje racuna"; empty:
    // as an enclosing wait says) that ends within limitMs (0: as an enclosing wait says).
    explicit DeviceWait(std::string what = {}, long long limitMs = 0);
    ~DeviceWait();
    DeviceWait(const DeviceWait&) = delete;
    DeviceWait& operator=(const DeviceWait&) = delete;

    // The wait goes on as another from now (a state query after a silent exchange, another
    // round after the cashier chose to wait on): the window says so at once when it is up.
    void Then(std::string what, long long limitMs);
    // Over before its scope is (as at its end). When it was the last wait, its window goes
    // once the program is back in an event loop (the work done, or a box of its own up) and
    // it has been up kShownAtLeastMs; a next wait meanwhile goes on under it.
    void End();
    // Over, and when it was the last wait its window goes at once, however briefly it was
    // up: a box of the caller's own comes next.
    void EndNow();

    // The transport is blocked on the device: at least every ~100 ms while it is. Shows the
    // window once the wait has lasted kShowAfterMs, keeps it painted, keeps the keys.
    static void Pulse();
    // Bytes came from the device: a wait that no DeviceWait frames is over.
    static void Heard();
    // Sleeps ms while pulsing.
    static void Pause(int ms);
    // Lets windows paint while the cashier's keys are kept for later, without starting a
    // wait (a window of the driver's own that must show before it goes on).
    static void Paint();

    // Gives the keyboard to `to` (its window made the active one) and waits, the keys kept,
    // until the window system has done so, at most kHandOverMs. A window about to go (a
    // receipt's progress window) holds the keyboard till then: gone first, it would leave the
    // keyboard with no window for a moment, and a key typed then (a scanner's) would be lost.
    static void HandKeyboardTo(QWidget* to);
    static constexpr int kHandOverMs = 1000;

    // The device the window names: its model as the settings list it and where it is
    // ("Port: COM3"); empty parts are left out. The start sets it for the driver it builds.
    static void SetDevice(std::string model, std::string place);
    // The window is placed clear of this one while it is up (a receipt's progress window).
    static void KeepClearOf(QWidget* window);
    // Keys typed on this window (a receipt's progress window) belong to the one it is over.
    static void KeysToOwner(QWidget* window);

    // Whether keys typed during a wait are still kept (tests wait for them to go).
    static bool KeysKept();
    // The window's "najvise" line for a limit: "Ako uredjaj ne odgovara, ceka se najvise
    // 31 s." for 30 001 to 31 000 ms.
    static std::string LimitText(long long limitMs);

private:
    void Finish(bool atOnce);

    DeviceWaitFrame* frame_ = nullptr;
};

// The model name the settings dialog shows for a driver class ("FpGaleb" or "TFpGaleb"),
// from the models' table; "" when it lists none (or the table cannot be read).
std::string FpModelName(const std::string& driverClass);

}  // namespace vido
