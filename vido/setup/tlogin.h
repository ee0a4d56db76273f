#pragma once
// The login dialog "Prijava": the working year, the user name and the password, checked
// against table korisnik; a match fills SysUsr and ends the dialog with 1. Before anybody
// logs in it also opens the settings dialog and runs operations on the fiscal device.

#include <QPixmap>

#include <string>

#include "platform/gui/dialog.h"

class QFrame;
class QLabel;
class QMenu;
class QPushButton;

namespace vido {

class TArListBox;
class TEditString;
class TFpDriver;
class TIcon;

class TLogIn : public platform::Dialog {
    Q_OBJECT
public:
    // Drawing area of the 302 x 292 window.
    static constexpr QSize kClientSize{296, 260};

    // Builds the window and its parts; parent null is the desktop.
    explicit TLogIn(QWidget* parent = nullptr);

    // Places the logo, fills the menu and the year list.
    TLogIn* Create();
    void OnFormLoad();
    // Checks the typed user and password; a match fills SysUsr and ends with 1.
    void Provera();
    // The settings dialog, modal over this one.
    void Postavka();
    // The database server's access dialog.
    void BaseConfig();
    // One device operation ("DNEVNI", "PRESEK", "PERIODICNI", "LETNJE", "ZIMSKO") on the
    // configured device, opened and closed around it by the device start routine.
    void FpOperacije(const std::string& tip);
    // The operation's question and the operation itself on the open device.
    void FpIzvrsi(TFpDriver& fp, const std::string& tip);

    QMenu* Opcije = nullptr;
    QPixmap Bmp;
    QLabel* BmpLogo = nullptr;
    TIcon* IcoDb = nullptr;
    QLabel* LblGodina = nullptr;
    TArListBox* LstGodina = nullptr;
    QLabel* LblKorisnik = nullptr;
    TEditString* EdtUserName = nullptr;
    QLabel* LblLozinka = nullptr;
    TEditString* EdtPassWord = nullptr;
    TIcon* IcoFp = nullptr;
    QFrame* StatLine = nullptr;
    TIcon* IcoConfig = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FillMenu();
    void FillYears();
    // The periodic report's dates, asked in a dialog of their own.
    void Periodicni(TFpDriver& fp);
    // A question with "Ne" and "Da"; true for "Da".
    bool Pitaj(const std::string& title, const std::string& text);
};

}  // namespace vido
