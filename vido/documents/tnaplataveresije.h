#pragma once
// "Naplata veresije": the cashier finds a buyer, marks that buyer's credit lines still
// unpaid in the chosen year, firm and register, and chooses how they are paid. A line that a
// collection of any register holds is listed with its holder and cannot be marked; it counts
// in Ukupno, which the buyer still owes. The dialog writes nothing: the marks live in DsLista's
// memory, and the closing routine reads OutParam and DsLista after ShowModal, copies the marked
// lines and clears their flags.

#include <memory>
#include <string>

#include "platform/gui/dialog.h"
#include "runtime/money.h"
#include "vido/controls/presparams.h"
#include "vido/data/ttype.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace relata {
class TPgTable;
}

namespace vido {

class TDsBrowse;
class TDsListBox;
class TEditNumber;
class TEditString;
class TIcon;
class TQuery;

class TNaplataVeresije : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QSize kSize{740, 420};

    // parent: the desktop; owner keeps it on top. "8.Arial" is added to pp. Builds the
    // records, the statements and the data sets; runs nothing.
    explicit TNaplataVeresije(QWidget* owner = nullptr, QSize size = kSize, PresParams pp = {});

    // Every control in tab order; the grids run their statements once, then OnFormLoad.
    TNaplataVeresije* Create();
    void OnFormLoad();
    void Trazi();
    void Odaberi();
    void Naplati();
    void KeyProcessLista(int key);

    // The totals as shown: all listed lines, the marked ones, the rest.
    rt::Money Ukupno() const { return uku_; }
    rt::Money Izdvojeno() const { return izd_; }
    rt::Money Ostatak() const { return uku_ - izd_; }
    // The code of the chosen buyer; empty while none is chosen.
    std::string Odabran() const { return odabran_; }
    // The year whose lines DsLista lists ("" when none was valid).
    std::string ListYear() const { return listYear_; }
    // Whether line `row` of DsLista is held by another receipt (its drzi names it).
    bool Held(long row) const;

    std::shared_ptr<TType> OutParam = TType::New();
    QGroupBox* GrpTrazi = nullptr;
    TEditString* EdtTrazi = nullptr;
    TIcon* IcoTrazi = nullptr;
    QGroupBox* GrpKupci = nullptr;
    std::shared_ptr<TQuery> QryKupci;
    std::shared_ptr<relata::TPgTable> DsKupci;
    TDsBrowse* BrwKupci = nullptr;
    QGroupBox* GrpOdabran = nullptr;
    QLabel* LblOdabran = nullptr;
    QGroupBox* GrpParam = nullptr;
    TDsListBox *LstGod = nullptr, *LstKli = nullptr, *LstObj = nullptr;
    QGroupBox* GrpLista = nullptr;
    std::shared_ptr<TQuery> QryLista;
    std::shared_ptr<relata::TPgTable> DsLista;
    TDsBrowse* BrwLista = nullptr;
    QLabel* LblDrzi = nullptr;
    QGroupBox* GrpInfo = nullptr;
    QLabel *LblUku = nullptr, *InfUku = nullptr, *LblIzd = nullptr, *InfIzd = nullptr,
           *LblOst = nullptr, *InfOst = nullptr;
    QGroupBox* GrpTip = nullptr;
    QRadioButton *RbStandard = nullptr, *RbVirman = nullptr;
    QCheckBox* ChkFp = nullptr;
    QGroupBox* GrpNaplata = nullptr;
    QLabel *LblGot = nullptr, *LblCek = nullptr, *LblKre = nullptr;
    TEditNumber *EdtGot = nullptr, *EdtCek = nullptr, *EdtKre = nullptr;
    QCheckBox* ChkStampa = nullptr;
    QLabel* LblIsecak = nullptr;
    TEditString* EdtIsecak = nullptr;
    QPushButton* BtnNaplata = nullptr;

private:
    void CreateLeft();
    void CreateTop();
    void CreateLines();
    void CreateBottom();
    // The lines statement for the chosen year (none runs for a year that is not 4 digits).
    void ListFor(const std::string& year);
    // Shows who holds the line under the cursor; nothing for a free line.
    void ShowHolder();
    // Re-sums the marked lines and shows the three totals.
    void ShowTotals();

    std::string odabran_;
    std::string listYear_;
    rt::Money uku_, izd_;
};

}  // namespace vido
