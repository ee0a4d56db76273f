#pragma once
// "Sifarnik artikala": the register's articles. The cashier searches them by code, name or
// barcode, adds and corrects one in the generic edit form (which also writes its active
// barcode), opens its barcodes and deletes it with its barcodes. Works on the default
// connection through one data set; the list opens empty.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/dialog.h"
#include "runtime/value.h"
#include "vido/controls/presparams.h"

class QLabel;

namespace relata {
class TPgTable;
}

namespace vido {

class TBoxRaised;
class TDlgEdt;
class TDsBrowse;
class TEditString;
class TIcon;
class TQuery;
class TType;

class TArtikli : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QPoint kPos{305, 118};
    static constexpr QSize kSize{760, 480};

    // parent: the desktop. The font "8.Arial" is always added to pp.
    explicit TArtikli(QWidget* owner = nullptr, QPoint pos = kPos, QSize size = kSize,
                      PresParams pp = {}, bool visible = false);

    QLabel* LblPretraga = nullptr;
    TEditString* EdtPretraga = nullptr;
    TIcon* IcoSearch = nullptr;
    TIcon* IcoAdd = nullptr;
    TIcon* IcoUpd = nullptr;
    TIcon* IcoBcd = nullptr;
    TIcon* IcoDel = nullptr;
    TBoxRaised* StatLine = nullptr;
    std::shared_ptr<TQuery> Qry;
    std::shared_ptr<relata::TPgTable> Ds;
    TDsBrowse* Brw = nullptr;

    TArtikli* Create();
    void OnFormLoad() {}
    void ArtAdd();
    void ArtUpd();
    void ArtBcd();
    void ArtDel();
    bool Search();

private:
    TIcon* Icon(int x, int picture, const char* tip, std::function<void()> action);
    // The edit form with its seven fields, created and centred.
    TDlgEdt* Form(const char* title, const rt::Value& sifra, const rt::Value& naziv,
                  const rt::Value& barkod, const rt::Value& jm, const rt::Value& tarifa,
                  const rt::Value& cena, const rt::Value& status);
    // Shows the form with these values until a save takes it or the cashier cancels; a
    // refused save never loses what was typed: a new form shows it again.
    void EditUntilSaved(const char* title, std::array<rt::Value, 7> values,
                        bool (TArtikli::*save)(const TType&));
    // The form's check on "Ok": 0 when its values may be written, else the row to correct
    // (after the message, or the question about a negative price answered "Ne").
    int Refusal(const TType& form);
    // Writes a confirmed new article; false when nothing was written.
    bool Insert(const TType& form);
    // Writes the corrected row; false when it was refused or not written.
    bool Correct(const TType& form);
    bool DeleteCurrent();
};

// The sale window's "Baza artikala": the list over owner, modal, the grid focused first.
void OpenArtikli(QWidget* owner);

}  // namespace vido
