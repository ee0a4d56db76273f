#pragma once
// "Sifarnik partnera": the register's buyers in partneri, searched by whole code or PIB or a
// part of the name, added, corrected and deleted through the generic edit form.

#include <memory>
#include <string>

#include "platform/gui/dialog.h"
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

class TPartneri : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QSize kSize{640, 480};

    // parent: the desktop (nullptr); owner keeps it on top. The font "8.Arial" is always
    // added to pp. Builds the statement with both parameters "*"; runs nothing.
    explicit TPartneri(QWidget* owner = nullptr, QSize size = kSize, PresParams pp = {});

    QLabel* LblPretraga = nullptr;
    TEditString* EdtPretraga = nullptr;
    TIcon* IcoSearch = nullptr;
    TIcon* IcoAdd = nullptr;
    TIcon* IcoUpd = nullptr;
    TIcon* IcoDel = nullptr;
    TBoxRaised* StatLine = nullptr;
    std::shared_ptr<TQuery> Qry;
    std::shared_ptr<relata::TPgTable> Ds;
    TDsBrowse* Brw = nullptr;

    // Creates the controls in tab order (the grid runs the statement), then OnFormLoad.
    TPartneri* Create();
    void OnFormLoad() {}
    bool Search();
    void ParAdd();
    void ParUpd();
    void ParDel();

private:
    // The form with the seven fields at their initial values.
    TDlgEdt* Form(const char* title, const std::string (&values)[7]);
    // Shows the form over the list; true when confirmed. The form is destroyed.
    bool RunForm(TDlgEdt* form, std::string (&values)[7]);
};

// The sale window's "Baza partnera": the list over owner, modal, the grid focused first.
int OpenPartneri(QWidget* owner);

}  // namespace vido
