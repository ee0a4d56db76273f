#pragma once
// "Preuzimanje dokumenta": finds one pro-forma invoice (kind 230) or contract (kind 235) on
// the master server by its number, shows its buyer, invoice number, dates and lines, and
// hands it back on "Ok". It only reads: the caller lends it the master connection (Conn,
// set before Create), reads Partner, DokId and Ds after a confirmed ShowModal and then
// calls Destroy.

#include <QSize>

#include <functional>
#include <memory>
#include <string>

#include "platform/gui/dialog.h"
#include "runtime/money.h"
#include "vido/controls/presparams.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace relata {
class DataSet;
class TPgTable;
class TRelata;
}  // namespace relata

namespace vido {

class TBoxRaised;
class TDsBrowse;
class TEditString;
class TQuery;

// The master document id: the shop code as stored (not trimmed), the first three
// characters of the kind entry, the number trimmed and filled with "0" on the left to six.
std::string TakeOverDokId(const std::string& shop, const std::string& kind,
                          const std::string& number);

// The sum of kol x cena over a data set's rows, unrounded per row, to the para.
rt::Money LinesFooterTotal(relata::DataSet& ds);

class TUgovorPredracun : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QSize kSize{357, 339};

    // owner keeps it on top. The font "8.Arial" is always added to pp. Builds the lines
    // statement (Klijent from the settings row, DokId "*") and its data set; runs nothing.
    explicit TUgovorPredracun(QWidget* owner = nullptr, QSize size = kSize, PresParams pp = {});

    bool Ok = false;      // the last "Preuzmi" found the document
    std::string Partner;  // its buyer's code, "" when the buyer is not on the master
    std::string DokId;    // its master id, "" after a failed lookup
    QComboBox* Lst = nullptr;
    QLabel* LblBroj = nullptr;
    TEditString* EdtBroj = nullptr;
    QPushButton* BtnPozovi = nullptr;
    TBoxRaised* StatLine1 = nullptr;
    QLabel* LblKupac = nullptr;
    QLineEdit* InfKupac = nullptr;
    QLabel* LblRacun = nullptr;
    QLineEdit* InfRacun = nullptr;
    QLabel* LblDatum = nullptr;
    QLineEdit* InfDatum = nullptr;
    QLabel* LblValuta = nullptr;
    QLineEdit* InfValuta = nullptr;
    TBoxRaised* StatLine2 = nullptr;
    std::shared_ptr<relata::TRelata> Conn;  // borrowed: never closed here
    std::shared_ptr<TQuery> Qry;
    std::shared_ptr<relata::TPgTable> Ds;  // read-only, over Qry on Conn
    TDsBrowse* Brw = nullptr;
    TBoxRaised* StatLine3 = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

    // The controls in tab order; the lines statement runs once with "*" for the columns.
    TUgovorPredracun* Create();
    // Deletes the window with its controls, then empties Ds. The object is gone after it.
    void Destroy();
    void OnFormLoad();
    // Looks the document up and loads it.
    void Preuzmi();
    // "Ok": ends the dialog with 1 when a document is loaded and every line has an article
    // the register sells it under.
    void Potvrdi();

private:
    void ShowHeader(const rt::Value& naziv, const rt::Value& racun, const rt::Value& datum,
                    const rt::Value& valuta);
    bool LoadLines(const std::string& dokId);
    void Forget();
};

// The closing routine's take-over dialog over owner on the master connection conn: on 1,
// `confirmed` reads the document's partner, id and lines before the dialog is destroyed.
// Returns the modal result.
int RunUgovorPredracun(
    QWidget* owner, const std::shared_ptr<relata::TRelata>& conn,
    const std::function<void(const std::string&, const std::string&, relata::DataSet&)>& confirmed);

}  // namespace vido
