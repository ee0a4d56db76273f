#pragma once
// The settings dialog "Postavka": the editor of the register's settings row in seven
// groups (general, firm, shop, master server, fiscal device, its communication and the
// non-fiscal printer). It has no confirm or cancel button: closing the window saves the
// row, and Ok tells whether a complete row was stored (SysPos then holds it).

#include <QPoint>

#include <string>
#include <vector>

#include "platform/gui/dialog.h"
#include "vido/setup/postavkarow.h"
#include "vido/setup/postavkasinhro.h"

class QCheckBox;
class QFrame;
class QPushButton;
class QSpinBox;

namespace vido {

enum class PostavkaImg;
class TArListBox;
class TBoxGroup;
class TDsListBox;
class TEditString;
class TType;

class TPostavka : public platform::Dialog {
    Q_OBJECT
public:
    // Drawing area of the 800 x 310 window.
    static constexpr QSize kClientSize{792, 278};

    // Makes the window and every group and control (Init); owner may be null (the desktop).
    explicit TPostavka(QWidget* owner = nullptr);

    // Loads the row into the controls and applies the master rule.
    TPostavka* Create();
    void OnFormLoad();
    // "Matična baza" ticked: the master group and "Stalna veza" take input, "Firma" and
    // "Objekat" do not; not ticked the other way round.
    void SetPosMb();
    // Saves every control into the row; a complete row reloads SysPos and sets Ok.
    void Kraj();
    // "Sinhronizuj": the firm's and the shop's data from the master server, stored at once.
    void Sinhro();
    // "Logo" and "Pecat": load the picture from a bitmap file or clear it, stored at once.
    void LoadLogo();
    void LoadPecat();

    bool Ok = false;

    // Groups.
    TBoxGroup* GrpOpste = nullptr;
    TBoxGroup* GrpFirma = nullptr;
    TBoxGroup* GrpObjekat = nullptr;
    TBoxGroup* GrpMb = nullptr;
    TBoxGroup* GrpFp = nullptr;
    TBoxGroup* GrpFpComm = nullptr;
    TBoxGroup* GrpNf = nullptr;
    // "Opšte".
    TEditString* EdtPosKli = nullptr;
    TEditString* EdtPosId = nullptr;
    QCheckBox* ChkPosMb = nullptr;
    QCheckBox* ChkPosTrazi = nullptr;
    QCheckBox* ChkPosPers = nullptr;
    // "Firma".
    TEditString* EdtFrmPib = nullptr;
    TEditString* EdtFrmNaziv = nullptr;
    TEditString* EdtFrmAdresa = nullptr;
    TEditString* EdtFrmMesto = nullptr;
    TEditString* EdtFrmMb = nullptr;
    TEditString* EdtFrmSd = nullptr;
    QCheckBox* ChkFrmPdv = nullptr;
    // "Objekat".
    TEditString* EdtObjId = nullptr;
    TEditString* EdtObjNaziv = nullptr;
    TEditString* EdtObjAdresa = nullptr;
    TEditString* EdtObjMesto = nullptr;
    TEditString* EdtObjSifarnik = nullptr;
    TEditString* EdtObjTekuci = nullptr;
    QPushButton* BtnObjLogo = nullptr;
    QPushButton* BtnObjPotpis = nullptr;
    // "Matična baza".
    TEditString* EdtMbHost = nullptr;
    TEditString* EdtMbDb = nullptr;
    QFrame* StatMb1 = nullptr;
    TEditString* EdtMbUser = nullptr;
    TEditString* EdtMbPass = nullptr;
    QFrame* StatMb2 = nullptr;
    TArListBox* LstMbVerzija = nullptr;
    QFrame* StatMb3 = nullptr;
    QPushButton* BtnMbSinhro = nullptr;
    // "Fiskalni uređaj".
    TEditString* EdtFpIbfm = nullptr;
    TDsListBox* LstFpDriver = nullptr;
    QCheckBox* ChkFpCp = nullptr;
    // "Fiskalni uređaj - Komunikacija".
    TDsListBox* LstFpType = nullptr;
    TEditString* EdtFpFile = nullptr;
    TEditString* EdtFpIp = nullptr;
    QSpinBox* EdtFpPort = nullptr;
    TDsListBox* LstFpSpeed = nullptr;
    // "Nefiskalni uređaj".
    TDsListBox* LstNfDriver = nullptr;
    TDsListBox* LstNfType = nullptr;
    QSpinBox* EdtNfPort = nullptr;
    TDsListBox* LstNfSpeed = nullptr;

    // The save parameters as the controls give them now, in statement order.
    PostavkaParams Params() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // A control, the column it shows and the save parameter it gives.
    struct Field {
        const char* column;
        const char* param;
        QWidget* control;
    };
    // A check box whose caption names its state.
    struct StateCaption {
        QCheckBox* box;
        const char* ticked;
        const char* clear;
    };

    void MakeOpste();
    void MakeFirma();
    void MakeObjekat();
    void MakeMb();
    void MakeFp();
    void MakeFpComm();
    void MakeNf();
    void Bind(const char* column, const char* param, QWidget* control);
    QCheckBox* StateBox(TBoxGroup* group, const char* name, const char* ticked, const char* clear);
    void ApplyCaption(QCheckBox* box);
    // The user chose a fiscal model: its communication settings fill the group below.
    void FpModelChosen();
    // The fiscal device the controls point at: model, file or folder, address and port.
    std::string FpDevice() const;
    // Asks whether to empty the device-article mirror when the saved device is another.
    void OfferEmptyMirror();
    void LoadPicture(PostavkaImg which);
    // The transferred firm and shop into the "Firma" and "Objekat" fields.
    void ShowTransferred(const TType& row);
    // The master's values as typed, the password as it may be sent or saved.
    SinhroInput TypedMaster() const;

    std::vector<Field> fields_;
    // The master's values of the loaded row: its password is never put into a field.
    SinhroInput stored_;
    // FpDevice() as the row was loaded (or last saved).
    std::string loadedDevice_;
    std::vector<StateCaption> captions_;
};

}  // namespace vido
