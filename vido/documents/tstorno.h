#pragma once
// "Storno dokumenta": the cashier picks an issued receipt of this register to refund. It
// lists the register's sales (S) and wire-transfer sales (V) that no refund (T) names yet,
// filtered by cashier and period, shows the lines of the receipt under the cursor and
// offers two options for the refund. It only reads; the caller stores the refund.
// OutParam (DOKID, PARTNER, IZN, GOT, CEK, KRE, OST as stored, NFCOPY, NFDOK) is filled
// only by "Ok" with lines listed; the caller then reads DsStv before destroying the dialog.

#include <memory>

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

class TDatePicker;
class TDsBrowse;
class TDsListBox;
class TIcon;
class TQuery;

class TStorno : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QSize kSize{800, 500};

    // parent: the desktop; owner keeps it on top. The font "8.Arial" is always added to pp.
    // Builds the records and both statements (own receipts of today); runs nothing.
    explicit TStorno(QWidget* owner = nullptr, QSize size = kSize, PresParams pp = {});

    std::shared_ptr<TType> OutParam = TType::New();
    QCheckBox* ChkMoji = nullptr;
    TDsListBox* LstKasiri = nullptr;
    QCheckBox* ChkDanasnji = nullptr;
    TDatePicker *EdtDatumOd = nullptr, *EdtVremeOd = nullptr;
    TDatePicker *EdtDatumDo = nullptr, *EdtVremeDo = nullptr;
    TIcon* IcoSearch = nullptr;
    std::shared_ptr<TQuery> QryDok;
    std::shared_ptr<relata::TPgTable> DsDok;
    TDsBrowse* BrwDok = nullptr;
    std::shared_ptr<TQuery> QryStv;
    std::shared_ptr<relata::TPgTable> DsStv;
    TDsBrowse* BrwStv = nullptr;
    QCheckBox* ChkCopy = nullptr;
    QLabel* Inf1 = nullptr;
    QCheckBox* ChkNfDok = nullptr;
    QLabel* Inf2 = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

    // Creates the controls, data sets and grids in tab order, then OnFormLoad.
    TStorno* Create();
    void OnFormLoad();
    void SamoMoji(bool on);
    void SamoDanasnji(bool on);
    void Search();
    // The lines of the receipt under the cursor and their total in the footer.
    void Detalji();
    void Odaberi();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void CreateFilters();
    void CreateGrids();
    void CreateOptions();
};

}  // namespace vido
