#pragma once
// "Pregled racuna": the register's documents of a period, cashier, type and fiscal state,
// newest first, with their payment totals and the lines of the current one; prints the
// takings summary of the listed documents and reprints the current document.

#include <memory>
#include <string>

#include "platform/gui/dialog.h"
#include "vido/controls/presparams.h"
#include "vido/documents/docfilter.h"

class QCheckBox;

namespace relata {
class TPgTable;
}

namespace vido {

class TDsBrowse;
class TDsListBox;
class TIcon;
class TQuery;

class TRacuni : public platform::Dialog, public DocFilter {
    Q_OBJECT
public:
    static constexpr QSize kSize{800, 500};

    // parent: the desktop (nullptr); owner keeps it on top. The font "8.Arial" is always
    // added to pp. Builds both statements with their first parameters; runs nothing.
    explicit TRacuni(QWidget* owner = nullptr, QSize size = kSize, PresParams pp = {});

    QCheckBox* ChkTip = nullptr;
    TDsListBox* LstTip = nullptr;
    TIcon* IcoSearch = nullptr;
    TIcon* IcoRekap = nullptr;
    TIcon* IcoPrint = nullptr;
    std::shared_ptr<TQuery> QryDok;
    std::shared_ptr<relata::TPgTable> DsDok;
    TDsBrowse* BrwDok = nullptr;
    std::shared_ptr<TQuery> QryStv;
    std::shared_ptr<relata::TPgTable> DsStv;
    TDsBrowse* BrwStv = nullptr;

    // Creates the controls in tab order (each grid runs its statement), then OnFormLoad.
    TRacuni* Create();
    void OnFormLoad();
    // The filter controls into the statement, the list reloaded.
    void Search();
    // The takings summary of every listed document.
    void Rekap();
    // The current document by its transaction letter.
    void Print();
    // The current document's lines and their total.
    void Detalji();
    // The five payment totals into the footers.
    void Suma();
    // Esc closes; Alt+F, Alt+N, Alt+S set the fiscal filter and reload. True: taken.
    bool Key(int key);
    // Marks: Space, Ctrl+A, Ctrl+D, Ctrl+I.
    void KeyBrw(int key);

private:
    // The list again with the parameters as they stand, totals, lines.
    void Reload();
    // The ids of the listed rows (marked only, or all) quoted and joined by commas.
    std::string IdList(bool markedOnly);
    // The cash receipt printed as an invoice with the buyer asked for.
    void PrintInvoice();
    void BuildGrids();
};

}  // namespace vido
