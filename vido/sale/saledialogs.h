#pragma once
// The dialogs of other parts of the program that the sale window opens (master data, the
// receipt list, the cash desk, synchronisation, the stock check, the stored daily reports).
// The program registers one opener per dialog class name at start; an opener shows its
// dialog modally over the owner and returns when it is gone. A name without an opener
// opens nothing.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

#include "platform/gui/geometry.h"

namespace vido {

using SaleDialogOpener = std::function<void(QWidget* owner)>;

// Class names the sale window asks for.
inline constexpr const char* kTArtikli = "TArtikli";
inline constexpr const char* kTPartneri = "TPartneri";
inline constexpr const char* kTKorisnik = "TKorisnik";
inline constexpr const char* kTSinhro = "TSinhro";
inline constexpr const char* kTRacuni = "TRacuni";
inline constexpr const char* kTBlagajna = "TBlagajna";
inline constexpr const char* kTStanje = "TStanje";
inline constexpr const char* kTDnevni = "TDnevni";

// An empty opener removes the name's opener.
void SetSaleDialogOpener(const std::string& name, SaleDialogOpener opener);
// Runs the name's opener over owner; false when there is none.
bool OpenSaleDialog(const std::string& name, QWidget* owner);

// The usual opener: the dialog owned by owner, Create, centred, shown modally with the
// member `focus` (a grid, a search field; none: the dialog's own) holding the focus first,
// then destroyed.
template <class Dialog, class Control = QWidget>
void ShowSaleDialog(QWidget* owner, Control* Dialog::*focus = nullptr) {
    QPointer<Dialog> dialog = new Dialog(owner);
    dialog->Create();
    platform::CenterControl(dialog);
    dialog->ShowModal(focus ? static_cast<QWidget*>((*dialog).*focus) : nullptr);
    if constexpr (requires(Dialog & d) { d.Destroy(); }) {
        if (dialog) dialog->Destroy();
    }
    delete dialog.data();
}

}  // namespace vido
