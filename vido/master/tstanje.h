#pragma once
// "Provera stanja i cena artikala": an article looked up by code, name, barcode or scale
// label without ringing it up, with its price, the stock the master server holds for this
// shop, the quantity sold here and not yet sent, and the potential quantity. Holds a
// connection of its own to the master while it is open; changes nothing in either database.

#include <QPointer>

#include <memory>

#include "platform/gui/dialog.h"
#include "vido/controls/presparams.h"

class QLabel;
class QLineEdit;

namespace relata {
class TRelata;
}

namespace vido {

class SearchField;
class TBoxRaised;
class TIcon;
class TType;

class TStanje : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr QSize kSize{586, 98};

    // parent: the desktop (nullptr); owner keeps it on top. The font "8.Arial" is always
    // added to pp. Makes the unconnected master connection; runs nothing.
    explicit TStanje(QWidget* owner = nullptr, QSize size = kSize, PresParams pp = {});
    ~TStanje() override;

    // The dialog's own master connection (apart from the program's default connection).
    std::shared_ptr<relata::TRelata> oMaster;
    SearchField* EdtSearch = nullptr;
    TIcon* IcoSearch = nullptr;
    QLabel* InfCena = nullptr;
    QLabel* LblPotenc = nullptr;
    QLabel* LblServer = nullptr;
    QLabel* LblNeSinh = nullptr;
    TBoxRaised* StatLine = nullptr;
    QLineEdit* InfArtikal = nullptr;
    QLineEdit* InfPotenc = nullptr;
    QLineEdit* InfServer = nullptr;
    QLineEdit* InfNeSinh = nullptr;

    // Creates the controls in tab order, then OnFormLoad.
    TStanje* Create();
    // Closes the master connection when it is connected.
    void Destroy();
    // With a master server: its connection; search locked, silently, when it is refused.
    void OnFormLoad();
    // Enter (13) with a text searches; any other key or a blank field does nothing. True
    // when the key was used up.
    bool Pretraga(int key);

private:
    QLabel* Caption(const char* text, int x);
    QLineEdit* Figure(int x, int width, Qt::Alignment align);
    void ShowArticle(const TType& art);
    void ShowNone();
};

}  // namespace vido
