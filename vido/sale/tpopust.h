#pragma once
// "Popust na racun": a percentage discount given on the open receipt's lines, or withdrawn.
// A discount lives in the lines themselves: cena and iznos take the discounted values and
// pop_cena keeps the price before the first discount (0: no discount). Every button writes
// at once; closing the dialog undoes nothing.

#include <QLabel>
#include <QPushButton>

#include <memory>
#include <string>

#include "platform/gui/dialog.h"
#include "relata/tpgtable.h"
#include "runtime/money.h"
#include "vido/data/tquery.h"

namespace vido {

class TDsBrowse;
class TEditNumber;

class TPopust : public platform::Dialog {
    Q_OBJECT
public:
    explicit TPopust(QWidget* owner = nullptr);

    std::string DokId = "*";
    rt::Money nIzn, nPop, nUpl;
    std::shared_ptr<TQuery> Qry = TQuery::New();
    std::shared_ptr<relata::TPgTable> Ds;
    TDsBrowse* Brw = nullptr;
    QLabel* LblUkupno = nullptr;
    QLabel* InfUkupno = nullptr;
    QLabel* LblPopust = nullptr;
    QLabel* InfPopust = nullptr;
    QLabel* LblZaUplatu = nullptr;
    QLabel* InfZaUplatu = nullptr;
    QLabel* LblPop = nullptr;
    TEditNumber* EdtPop = nullptr;
    QLabel* LblPopPrc = nullptr;
    QPushButton* BtnNaStavku = nullptr;
    QPushButton* BtnNaSve = nullptr;
    QPushButton* BtnUkiniNaStavku = nullptr;
    QPushButton* BtnUkiniNaSve = nullptr;

    TPopust* Create();
    void OnFormLoad();
    void NaStav();
    void NaSve();
    void UkiniStav();
    void UkiniSve();
    void Rekalk();

private:
    // The percentage when it lies in 0..100; otherwise the field goes back to 0 and a
    // warning is shown.
    bool Percentage(rt::Value& percent);
    // The article id of the grid's current line ("" when the lookup found none).
    std::string CurrentArticle();
    // Runs a change; on success re-reads, totals and, when keepRow, returns to the row.
    void Apply(const std::string& sql, bool keepRow);
    TQuery Statement(const char* text) const;
};

}  // namespace vido
