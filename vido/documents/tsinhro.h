#pragma once
// "Sinhronizacija": the exchange with the master server started by hand. Shows when the
// local database last received articles, partners and users and last sent documents, and
// runs, for each ticked kind, the database's replication function, showing the new stamp on
// cyan or "Neuspesno" on pink. The functions reach the master themselves; the dialog opens
// no connection of its own and writes nothing.

#include "platform/gui/dialog.h"
#include "vido/controls/presparams.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace vido {

class TBoxGroup;

class TSinhro : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QSize kSize{245, 273};

    // parent: the desktop (nullptr); owner keeps it on top. The font "8.Arial" is always
    // added to pp. Runs nothing.
    explicit TSinhro(QWidget* owner = nullptr, QSize size = kSize, PresParams pp = {});

    TBoxGroup* GrpPrijem = nullptr;
    QCheckBox* LblArtCene = nullptr;
    QLabel* InfArtCene = nullptr;
    QCheckBox* LblKupDoz = nullptr;
    QLabel* InfKupDoz = nullptr;
    QCheckBox* LblAkcUsl = nullptr;  // shown, but no step reads it
    QLabel* InfAkcUsl = nullptr;
    QCheckBox* LblKorisnika = nullptr;
    QLabel* InfKorisnika = nullptr;
    TBoxGroup* GrpSlanje = nullptr;
    QCheckBox* LblPazar = nullptr;
    QLabel* InfPazar = nullptr;
    QPushButton* BtnSinhro = nullptr;

    // Creates the controls in tab order, then OnFormLoad.
    TSinhro* Create();
    // The four stamps into the labels; the send box off and locked while the register
    // keeps a persistent link to the master.
    void OnFormLoad();
    // Runs the steps ticked now, in their fixed order, each whatever the previous gave.
    void Sinhro();

private:
    // A check box and its information label on one row of a frame (0 the top row).
    QCheckBox* Row(TBoxGroup* group, const char* caption, int y, QLabel*& info);

    QSize rowWidths_;  // a row's check box and label
};

}  // namespace vido
