#pragma once
// The payment dialog: a receipt total split into cash, cheque and card, the paid total and
// the change shown, confirmed only when the payment check accepts the mix. The sale window
// opens it to close a receipt ("Naplata racuna"), a fiscal driver to correct a payment to
// the device's total ("Korektura placanja").

#include <QPointer>

#include <memory>
#include <string>

#include "platform/gui/dialog.h"
#include "runtime/money.h"
#include "vido/data/ttype.h"

class QLabel;
class QPushButton;

namespace vido {

class TBoxRaised;
class TEditNumber;
class TIcon;

class TNaplata : public platform::Dialog {
    Q_OBJECT
public:
    explicit TNaplata(QWidget* owner = nullptr);

    std::shared_ptr<TType> InpParam = TType::New();
    std::shared_ptr<TType> OutParam = TType::New();
    std::string Title;

    TIcon* IcoGot = nullptr;
    TIcon* IcoCek = nullptr;
    TIcon* IcoKre = nullptr;
    TEditNumber* EdtGot = nullptr;
    TEditNumber* EdtCek = nullptr;
    TEditNumber* EdtKre = nullptr;
    QLabel* LblGot = nullptr;
    QLabel* LblCek = nullptr;
    QLabel* LblKre = nullptr;
    QLabel* LblIzn = nullptr;
    QLabel* LblUpl = nullptr;
    QLabel* LblPov = nullptr;
    TBoxRaised* Line2 = nullptr;
    TBoxRaised* Line1 = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QLabel* InfIzn = nullptr;
    QLabel* InfUpl = nullptr;
    QLabel* InfPov = nullptr;

    // Creates the controls in their tab order and loads InpParam.
    TNaplata* Create();
    void OnFormLoad();
    // Paid total and change display; never refuses.
    bool Provera();
    // A confirmation attempt: OutParam filled, then the payment check.
    void Kraj();
    // Dialog-level keys: F5, F6, F7 to the fields, End confirms, Esc cancels.
    bool KeyBoard(int key);

    // Runs the dialog for a payment record and copies OutParam back into it, whatever the
    // result: the driver's correction loop and the sale window both work this way.
    static int Run(QWidget* owner, const std::string& title, TType& pay, char focusField = 'G');

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    rt::Money Field(TEditNumber* field) const;
    void ShowAmount(QLabel* label, rt::Money amount);
    // The amount field a refused payment is corrected in.
    TEditNumber* WrongField() const;
    bool inKraj_ = false;
    TEditNumber* lastEdit_ = nullptr;  // the amount field the cashier typed in last
};

}  // namespace vido
