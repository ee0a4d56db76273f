#pragma once
// The program's main loop: the sale window with the open fiscal driver, its keys, its
// communication lamps and its clock, until the cashier closes it or an installed update
// asks the program to end (nResult -1).

class QObject;

namespace vido {

class TFpDriver;
class TSaleWindow;

// Runs the sale window made by the installed factory with the driver; returns when the
// window has closed (nResult 0) or its ModalResult became -1 (nResult -1), everything
// torn down. Without a factory it returns at once.
void KASADISP(TFpDriver& fp);

// The clock: today's date and the time into the window's date and time labels.
void TIMER(TSaleWindow& window);

// The running sale window as SysApp:App holds it (set when the window opens, NIL again
// when it has closed); null outside KASADISP.
TSaleWindow* SaleWindowApp();

}  // namespace vido
