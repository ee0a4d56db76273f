#pragma once
// "Odabir kupca" of a cash receipt printed as an invoice: the buyer picked from partneri or
// typed by hand, and the fiscal slip number. Writes nothing and checks nothing; "Štampa"
// hands the six fields back in OutParam (PIB, NAZIV, VLASNIK, ADRESA, MESTO, ISECAK) as
// they hold them.

#include <memory>

#include "platform/gui/dialog.h"
#include "vido/controls/presparams.h"
#include "vido/data/ttype.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace relata {
class TPgTable;
}

namespace vido {

class TBoxGroup;
class TDsBrowse;
class TEditString;
class TIcon;
class TQuery;

class TGotovinski : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QSize kSize{400, 443};

    // parent: the desktop (nullptr); owner keeps it on top. The font "8.Arial" is always
    // added to pp. Builds the statement with both parameters "*"; runs nothing.
    explicit TGotovinski(QWidget* owner = nullptr, QSize size = kSize, PresParams pp = {});

    std::shared_ptr<TType> OutParam = TType::New();
    QCheckBox* ChkTip = nullptr;
    TBoxGroup* GrpLista = nullptr;
    TEditString* EdtTrazi = nullptr;
    TIcon* IcoTrazi = nullptr;
    std::shared_ptr<TQuery> Qry;
    std::shared_ptr<relata::TPgTable> Ds;
    TDsBrowse* Brw = nullptr;
    TBoxGroup* GrpPodaci = nullptr;
    QLabel* LblPib = nullptr;
    QLineEdit* EdtPib = nullptr;
    QLabel* LblNaziv = nullptr;
    QLineEdit* EdtNaziv = nullptr;
    QLabel* LblVlasnik = nullptr;
    QLineEdit* EdtVlasnik = nullptr;
    QLabel* LblAdresa = nullptr;
    QLineEdit* EdtAdresa = nullptr;
    QLabel* LblMesto = nullptr;
    QLineEdit* EdtMesto = nullptr;
    QLabel* LblIsecak = nullptr;
    QLineEdit* EdtIsecak = nullptr;
    QPushButton* BtnPrint = nullptr;
    QPushButton* BtnCancel = nullptr;

    // Creates the controls in tab order (the grid runs the first search), then OnFormLoad.
    TGotovinski* Create();
    void OnFormLoad();
    // True: pick from the list (buyer fields locked); false: type the buyer's data.
    void SetTrazi(bool fromList);
    void Trazi();
    // The chosen row into the five buyer fields (empty texts on an empty list).
    void Detalji();
    void Print();

private:
    // A label and its entry field of `length` characters on row `row` (0 the top).
    QLineEdit* BuyerField(QLabel*& label, const char* caption, int length, int row);
};

}  // namespace vido
