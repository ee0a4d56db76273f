#pragma once
// The database server's access dialog: which hosts the server on this machine admits over
// IPv4, as three rows of the server's pg_hba.conf. Saving rewrites the IPv4 block of the
// file and makes the running server read it again.

#include <array>
#include <string>

#include "platform/gui/dialog.h"
#include "vido/setup/pghba.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace vido {

class TArListBox;
class TEditString;

class TServer : public platform::Dialog {
    Q_OBJECT
public:
    explicit TServer(QWidget* owner = nullptr);

    // Makes the controls, then reads the server's folder and its access file.
    TServer* Create();
    void OnFormLoad();
    // Writes the ticked rows and applies the file; closes with 1.
    void Primeni();

    // The rows as the controls show them now.
    HbaRows Rows() const;
    void SetRows(const HbaRows& rows);

    std::string Path;
    QLabel *LblTip = nullptr, *LblAdresa = nullptr, *LblMaska = nullptr;
    QCheckBox *ChkLok = nullptr, *ChkNet = nullptr, *ChkAll = nullptr;
    TEditString *EdtLokA = nullptr, *EdtLokB = nullptr, *EdtLokC = nullptr, *EdtLokD = nullptr;
    TEditString *EdtNetA = nullptr, *EdtNetB = nullptr, *EdtNetC = nullptr, *EdtNetD = nullptr;
    TEditString *EdtAllA = nullptr, *EdtAllB = nullptr, *EdtAllC = nullptr, *EdtAllD = nullptr;
    TArListBox *LstLokMsk = nullptr, *LstNetMsk = nullptr, *LstAllMsk = nullptr;
    QLabel* StatInfo = nullptr;
    QPushButton *BtnOk = nullptr, *BtnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct RowControls {
        QCheckBox* check;
        std::array<TEditString*, 4> octets;
        TArListBox* mask;
    };
    std::array<RowControls, 3> RowsControls() const;
    void MakeRow(int index, int y, QCheckBox*& check, std::array<TEditString**, 4> octets,
                 TArListBox*& mask);
};

// The login dialog's way in: on a system newer than "5.1" it warns first and goes on only
// on "Da"; then the dialog, centred on the desktop, modal, destroyed afterwards.
void RunServerDialog(QWidget* owner);

}  // namespace vido
