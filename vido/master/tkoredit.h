#pragma once
// The user editor: one row of korisnik entered ("U") or corrected (any other mode, the
// list's row in InpParam). Gives a new user the next free code, refuses an empty or taken
// user name and writes the row with one statement. The stored password is never shown:
// in a correction an empty password field keeps it as it is.

#include <QPoint>
#include <QSize>

#include <memory>
#include <optional>
#include <string>

#include "platform/gui/dialog.h"
#include "runtime/value.h"
#include "vido/controls/presparams.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vido {

class TBoxGroup;
class TBoxRaised;
class TDatePicker;
class TEditNumber;
class TEditString;
class TType;

class TKorEdit : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QPoint kPos{278, 196};
    static constexpr QSize kSize{640, 260};

    // parent: the desktop. The font "8.Arial" is always added to pp.
    explicit TKorEdit(QWidget* owner = nullptr, QPoint pos = kPos, QSize size = kSize,
                      PresParams pp = {}, bool visible = false);

    std::shared_ptr<TType> InpParam;
    std::shared_ptr<TType> OutParam;

    TBoxGroup* GrpOpste = nullptr;
    QLabel* LblId = nullptr;
    QLineEdit* EdtId = nullptr;
    QLabel* LblKorIme = nullptr;
    TEditString* EdtKorIme = nullptr;
    QLabel* LblLoz = nullptr;
    TEditString* EdtLoz = nullptr;
    QLabel* LblUuid = nullptr;
    TEditNumber* EdtUuid = nullptr;
    QLabel* LblStatus = nullptr;
    QCheckBox* ChkStatus = nullptr;
    TBoxGroup* GrpLicno = nullptr;
    QLabel* LblIme = nullptr;
    TEditString* EdtIme = nullptr;
    QLabel* LblPrez = nullptr;
    TEditString* EdtPrez = nullptr;
    QLabel* LblDatum = nullptr;
    TDatePicker* EdtDatum = nullptr;
    QLabel* LblJmbg = nullptr;
    TEditString* EdtJmbg = nullptr;
    QLabel* LblLkBr = nullptr;
    TEditString* EdtLkBr = nullptr;
    TBoxRaised* StatLine = nullptr;
    QLabel* LblInfo = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

    // Creates the controls (their order is the Tab order) and fills them.
    TKorEdit* Create();
    void OnFormLoad();
    // The user-name field's check: false keeps the focus in the field.
    bool pUserName(const rt::Value& value, QWidget* field);
    // Saves; ends the dialog with 1 once the row is written.
    void Kraj();

    bool NewUser() const;
    // A new user was asked for but every code is taken: the dialog ends with 2 at once.
    bool NoFreeCode() const { return noFreeCode_; }

    // Shows the dialog modally with the first focus in the user name (or ends it at once
    // when there is no free code).
    int Run();

private:
    QLabel* Label(QWidget* parent, const char* text, int row);
    TEditString* Text(QWidget* parent, int row, long length);
    void LoadNew();
    void LoadRow();
    // The row's statement with its values; nullopt when a field refuses.
    bool Write();

    // The last user name the check refused, so a save pressed with it refuses silently.
    std::optional<std::string> refused_;
    bool noFreeCode_ = false;
};

}  // namespace vido
