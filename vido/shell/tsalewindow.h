#pragma once
// What the main event loop needs of the sale window. The window itself belongs to the
// sales screen, above the shell; the program installs a factory for it at start, and
// tests install a double.

#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace vido {

class TFpDriver;

class TSaleWindow {
public:
    virtual ~TSaleWindow() = default;

    // The top-level window (for focus, frame state and the close event).
    virtual QWidget* Widget() = 0;
    // Builds the controls; Fp and ModalResult are set before it runs.
    virtual void Create() = 0;
    virtual void Destroy() = 0;

    // 0 keeps the loop running, -1 ends the program (an update was installed).
    int ModalResult = 0;
    // The open driver, borrowed from the start-up routine.
    TFpDriver* Fp = nullptr;

    // Communication lamps.
    virtual void SetRx(bool on) = 0;
    virtual void SetTx(bool on) = 0;
    // 1 minimised, 2 maximised, 3 normal size.
    virtual void SetFrameState(int state) = 0;

    // The article search field and the receipt-lines grid, as the hotkeys reach them.
    virtual QWidget* EdtPretraga() = 0;
    virtual void ClearSearch() = 0;  // EdtPretraga:SetData("")
    virtual QWidget* Brw() = 0;
    // The clock labels.
    virtual QLabel* LblDatum() = 0;
    virtual QLabel* LblVreme() = 0;

    // The operations of the hotkey table; results are ignored by the loop.
    virtual void Racun(const std::string& mode) = 0;
    virtual void Storno() = 0;
    virtual void StornoSve() = 0;
    virtual void IncrPlus() = 0;
    virtual void IncrMinus() = 0;
    virtual void KolEdit() = 0;
    virtual void Stanje() = 0;
    virtual void Blagajna() = 0;
    virtual void Racuni() = 0;
    virtual void Operacije(const std::string& code) = 0;
    virtual void Popust() = 0;
};

// Makes the sale window with the desktop as parent (not yet created).
using SaleWindowFactory = std::function<std::unique_ptr<TSaleWindow>(QWidget* parent)>;
void SetSaleWindowFactory(SaleWindowFactory factory);
const SaleWindowFactory& GetSaleWindowFactory();

}  // namespace vido
