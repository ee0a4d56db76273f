#pragma once
// "Odabir kupca" of wire-transfer ("V") and credit ("E") sales: the cashier finds the buyer
// in partneri, highlights it, types the fiscal coupon number (required for "V") and
// chooses whether the invoice is printed. OutParam gets SIFRA, ISECAK and STAMPA on
// "Odaberi" only; the closing routine stores the document.

#include <memory>
#include <string>

#include "platform/gui/dialog.h"
#include "vido/controls/presparams.h"
#include "vido/data/ttype.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace relata {
class TPgTable;
}

namespace vido {

class TDsBrowse;
class TEditString;
class TIcon;
class TQuery;

class TVirmanski : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QSize kSize{400, 237};

    // parent: the desktop (nullptr); owner keeps it on top. The font "8.Arial" is always
    // added to pp. Builds the records and the statement; runs nothing.
    explicit TVirmanski(QWidget* owner = nullptr, QSize size = kSize, PresParams pp = {});

    std::shared_ptr<TType> InpParam = TType::New();  // TIP: "V" or "E", set before Create
    std::shared_ptr<TType> OutParam = TType::New();
    TEditString* EdtTrazi = nullptr;
    TIcon* IcoTrazi = nullptr;
    QCheckBox* ChkRacun = nullptr;
    std::shared_ptr<TQuery> Qry;
    std::shared_ptr<relata::TPgTable> Ds;
    TDsBrowse* Brw = nullptr;
    QLabel* LblIsecak = nullptr;
    TEditString* EdtIsecak = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

    // Creates the controls in tab order; the grid runs the statement with "*".
    TVirmanski* Create();
    void Trazi();
    void Odaberi();
};

// The closing routine's buyer dialog: over owner, kind "V" or "E"; `out` gets the
// OutParam pairs. Returns the modal result (1 chosen, 2 cancelled).
int RunVirmanski(QWidget* owner, const std::string& tip, TType& out);

}  // namespace vido
