#pragma once
// "Stanje blagajne": what the register's documents of a period brought in, one row per
// transaction type and fiscal flag, with the count, the total and its split into cash kept,
// cheques, cards and other payments, and the column totals in the footer.

#include <memory>

#include "platform/gui/dialog.h"
#include "vido/controls/presparams.h"
#include "vido/documents/docfilter.h"

namespace relata {
class TPgTable;
}

namespace vido {

class TDsBrowse;
class TIcon;
class TQuery;

class TBlagajna : public platform::Dialog, public DocFilter {
    Q_OBJECT
public:
    static constexpr QSize kSize{800, 400};

    // parent: the desktop (nullptr); owner keeps it on top. The font "8.Arial" is always
    // added to pp. Builds the statement with the starting filter; runs nothing.
    explicit TBlagajna(QWidget* owner = nullptr, QSize size = kSize, PresParams pp = {});

    TIcon* IcoSearch = nullptr;
    std::shared_ptr<TQuery> Qry;
    std::shared_ptr<relata::TPgTable> Ds;
    TDsBrowse* Brw = nullptr;

    // Creates the controls in tab order (the grid runs the summary), then OnFormLoad.
    TBlagajna* Create();
    void OnFormLoad();
    // The cashier and the period from the controls, the summary again.
    void Primeni();
    // The six column totals into the footer.
    void Suma();
    // Esc closes; Alt+F, Alt+N, Alt+S set the fiscal filter and reload. True: taken.
    bool Key(int key);
};

}  // namespace vido
