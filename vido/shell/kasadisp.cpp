/*
 * Runs the sale window as the program's main loop around an open fiscal driver. KASADISP asks the
 * installed factory for the window and hands it to a SaleWindowTurn whose destructor undoes the
 * set-up. It wires the driver's Rx and Tx lamp callbacks into the window, starts a 100 ms clock
 * that refreshes the date and time labels, and publishes the window in SysApp "App" through a
 * SaleWindowRef, where SaleWindowApp finds it. The loop then runs, and leaving the function,
 * normally or by an exception, tears everything down.
 */
#include "vido/shell/kasadisp.h"

#include <QLabel>

#include <memory>
#include <string>

#include "platform/gui/app.h"
#include "runtime/object.h"
#include "vido/controls/ttooltip.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appsys.h"
#include "vido/shell/mainloop.h"
#include "vido/shell/tfpdriver.h"
#include "vido/shell/timeofday.h"
#include "vido/shell/tsalewindow.h"
#include "vido/shell/winplace.h"

namespace vido {

namespace {

// What SysApp:App holds while the sale window runs.
class SaleWindowRef : public rt::Object {
public:
    // Holds only a reference, so the window must outlive the ref; SaleWindowTurn's destructor
    // clears App before it destroys the window.
    explicit SaleWindowRef(TSaleWindow& window) : window_(window) {}
    std::string ClassName() const override { return "TMain"; }
    TSaleWindow& Window() const { return window_; }

private:
    TSaleWindow& window_;
};

// Without SysApp nothing is published, and SaleWindowApp then returns null.
void SetApp(rt::Value app) {
    if (SysApp) SysApp->SetNoIVar("App", std::move(app));
}

// Undoes the set-up in the order the window needs, also when the loop throws: the driver
// forgets the lamps, the clock stops, then the window goes, then the tooltips.
class SaleWindowTurn {
public:
    SaleWindowTurn(TFpDriver& fp, std::unique_ptr<TSaleWindow> window)
        : fp_(fp), window_(std::move(window)) {}
    // The lamp callbacks capture the window by reference, so they become no-ops first; left as
    // they were, a driver call after teardown would reach a destroyed window.
    ~SaleWindowTurn() {
        fp_.SetRx = [](bool) {};
        fp_.SetTx = [](bool) {};
        platform::StopTimerEvent(clock_);
        // The app window goes back to the desktop and App is emptied before Destroy, so neither
        // still points at the window being destroyed.
        platform::SetAppWindow(platform::AppDesktop());
        SetApp(rt::Value());
        window_->Destroy();
        window_.reset();
        tip_.Stop();
    }
    SaleWindowTurn(const SaleWindowTurn&) = delete;
    SaleWindowTurn& operator=(const SaleWindowTurn&) = delete;

    TSaleWindow& Window() { return *window_; }
    TToolTip& Tip() { return tip_; }
    void SetClock(int id) { clock_ = id; }

private:
    TFpDriver& fp_;
    TToolTip tip_;
    std::unique_ptr<TSaleWindow> window_;
    // Stays 0 until SetClock records the timer id.
    int clock_ = 0;
};

}  // namespace

void TIMER(TSaleWindow& window) {
    if (QLabel* date = window.LblDatum()) date->setText(QString::fromStdString(Today().ToString()));
    if (QLabel* time = window.LblVreme())
        time->setText(QString::fromStdString(TimeText(TimeOfDay())));
}

TSaleWindow* SaleWindowApp() {
    // Null when SysApp is missing or App holds no SaleWindowRef.
    const auto ref = SysApp ? SysApp->Get("App").As<SaleWindowRef>() : nullptr;
    return ref ? &ref->Window() : nullptr;
}

void KASADISP(TFpDriver& fp) {
    const SaleWindowFactory& factory = GetSaleWindowFactory();
    std::unique_ptr<TSaleWindow> made = factory ? factory(platform::AppDesktop()) : nullptr;
    // With no factory, or when it makes no window, the function returns before touching the
    // driver.
    if (!made) return;
    // The turn takes the window before any wiring, so an exception later in the set-up still runs
    // the teardown.
    SaleWindowTurn turn(fp, std::move(made));
    TSaleWindow& window = turn.Window();

    window.ModalResult = 0;
    window.Fp = &fp;
    window.Create();
    fp.SetRx = [&window](bool on) { window.SetRx(on); };
    fp.SetTx = [&window](bool on) { window.SetTx(on); };
    CENTERTOPARENT(window.Widget());
    window.SetFrameState(2);
    platform::SetAppWindow(window.Widget());
    platform::SetAppFocus(window.Widget());
    // The clock runs on the GUI thread, in every event loop, modal dialogs' included.
    turn.SetClock(platform::SetTimerEvent(100, [&window] { TIMER(window); }));
    turn.Tip().Start();
    // Published last, once the window is fully set up.
    SetApp(rt::Value(std::make_shared<SaleWindowRef>(window)));

    TMainLoop loop(window);
    loop.Run();
}

}  // namespace vido
