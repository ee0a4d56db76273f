#pragma once
// How the closing routine takes over a pro-forma invoice or contract from the master
// server. The take-over dialog belongs to the sale-mode dialogs; the program installs it at
// start.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace relata {
class DataSet;
class TRelata;
}  // namespace relata

namespace vido {

// Reads a confirmed document: its buyer's code, its master id and its lines (columns
// rbroj, id, sifra, naziv, tarifa, stopa, kol, cena, iznos), before the dialog goes.
using TakeOverConfirmed =
    std::function<void(const std::string& partner, const std::string& dokId, relata::DataSet&)>;
// Shows the dialog over owner on the master connection conn (borrowed); calls `confirmed`
// on 1 and returns the modal result.
using TakeOverDialog = std::function<int(QWidget* owner, const std::shared_ptr<relata::TRelata>&,
                                         const TakeOverConfirmed& confirmed)>;

void SetTakeOverDialog(TakeOverDialog dialog);
// Not installed: every call is cancelled.
int RunTakeOverDialog(QWidget* owner, const std::shared_ptr<relata::TRelata>& conn,
                      const TakeOverConfirmed& confirmed);

}  // namespace vido
