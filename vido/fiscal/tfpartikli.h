#pragma once
// "FP Artikli": the articles programmed into the fiscal device. Reads them into a list,
// deletes one or all of them from the device and from the mirror fp_artikli, programs the
// test article, and copies the list into the local article tables, replacing them. It
// reaches the device only through the driver it is given (Fp, borrowed).

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/dialog.h"
#include "vido/controls/presparams.h"
#include "vido/fiscal/articlelistgaps.h"
#include "vido/shell/tfpdriver.h"

class QPushButton;

namespace vido {

class TBoxRaised;
class TDsBrowse;

class TFpArtikli : public platform::Dialog, public FpArticleScreen {
    Q_OBJECT
public:
    static constexpr QPoint kPos{274, 139};
    static constexpr QSize kSize{640, 480};

    // parent: the desktop (nullptr). The font "8.Arial" is always added to pp.
    explicit TFpArtikli(QWidget* owner = nullptr, QPoint pos = kPos, QSize size = kSize,
                        PresParams pp = {}, bool visible = false);

    TFpDriver* Fp = nullptr;
    QPushButton* BtnUcitaj = nullptr;
    QPushButton* BtnBrisi = nullptr;
    QPushButton* BtnBrisiSve = nullptr;
    QPushButton* BtnTest = nullptr;
    QPushButton* BtnIzvezi = nullptr;
    TBoxRaised* StatLine = nullptr;
    TDsBrowse* Brw = nullptr;

    TFpArtikli* Create();

    // FpArticleScreen: SIFRA (the PLU), NAZIV (30, padded), TARIFA, CENA, STT.
    THash& Hs() override { return *hs_; }
    TProgBar* ProgBar() override { return progBar_; }
    // Told once the reading is over, in one box.
    void Unlisted(const std::string& number, const std::string& name) override {
        gaps_.LeftOff({number, name});
    }
    void Unfinished() override { gaps_.Short(); }

    void Ucitaj();
    void Brisi();
    void BrisiSve();
    void Test();
    void Kopiraj();

private:
    QPushButton* Button(const char* caption, int x, void (TFpArtikli::*action)());
    // Asks a yes/no question over the dialog; true for "Da".
    bool Ask(const std::string& question);
    // Deletes one article from the device; on success its mirror rows too.
    bool DeleteArticle(long long plu, const rt::Value& naziv);
    // Copies the list into fp_artikli and artikli; false at the first failed statement.
    bool CopyRows();

    std::shared_ptr<THash> hs_;
    TProgBar* progBar_ = nullptr;
    // What the last reading could not list.
    ArticleListGaps gaps_;
};

// The sale window's "Fp-Artikli": the screen over owner with the running driver, modal,
// the grid holding the focus first. Returns the modal result (2 after Esc).
int ShowFpArtikli(QWidget* owner, TFpDriver* fp);

}  // namespace vido
