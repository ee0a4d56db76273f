#pragma once
// The sale window: where a cashier works between logging in and logging out. It shows the
// firm, the shop, the register, the user, the clock, the lamps, the open receipt's number,
// its lines, the last changed line and the running total, and offers the article search,
// the payment and option icons and the options menu. The open receipt is the set of
// vido_stav rows under the next document number; every change goes straight to the
// database through the lines data set, and the total always equals the stored lines.

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/money.h"
#include "runtime/number.h"
#include "vido/sale/searchfield.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/salekeys.h"
#include "vido/shell/tsalewindow.h"
#include "vido/shell/winplace.h"

class QGroupBox;

namespace relata {
class TPgTable;
}

namespace vido {

class TIcon;
class TImageMenu;
class TQuery;
class TType;
class TVidoBrowse;
struct TypedQuantity;

class TMain : public QWidget, public TSaleWindow, public SaleKeys {
    Q_OBJECT
public:
    // New + Init: the window and every control, laid out at 800 x 600, not yet loaded.
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    // --- TSaleWindow ------------------------------------------------------------------
    QWidget* Widget() override { return this; }
    void Create() override;
    void Destroy() override;
    void SetRx(bool on) override;
    void SetTx(bool on) override;
    void SetFrameState(int state) override;
    QWidget* EdtPretraga() override;
    void ClearSearch() override;
    QWidget* Brw() override;
    QLabel* LblDatum() override { return lblDatum; }
    QLabel* LblVreme() override { return lblVreme; }
    void Racun(const std::string& mode) override;
    void Storno() override;
    void StornoSve() override;
    void IncrPlus() override;
    void IncrMinus() override;
    void KolEdit() override;
    void Stanje() override;
    void Blagajna() override;
    void Racuni() override;
    // The fiscal device's reports, summer and winter time and its articles screen.
    void Operacije(const std::string& code) override;
    // The discount dialog over the open receipt, then the total rebuilt from the lines.
    void Popust() override;

    // --- SaleKeys: keys typed ahead go to the sale they were typed for ---------------------
    long long SaleOnScreen() const override { return sale_; }
    bool SaleClosing() const override { return closingSale_ == sale_; }
    // Shown in the status line until another sale comes on screen.
    void KeysDropped(const std::string& typed) override;
    // Another document number on screen: another sale.
    void SaleChanged();
    // The sale on screen goes to the device: keys typed meanwhile are for the next one.
    void Closing(bool on) { closingSale_ = on ? sale_ : -1; }

    // --- the window's own operations ----------------------------------------------------
    void OnFormLoad();
    rt::Money GetIznos() const { return iznos_; }
    rt::Money SetIznos(rt::Money value);
    // The sum of the stored lines' amounts.
    rt::Money LinesTotal() const;
    // Documents left half closed by a crash: stored once the device shows their receipt
    // printed (or the cashier says so); the others come back as the open receipt.
    void RecoverPending();
    // The receipt of that document the device completed while its document is not stored.
    std::optional<PendingReceipt> Fiscalised(const std::string& dokId) const;
    // Keeps that completion in memory; a note without a document number forgets it.
    void KeepFiscalised(const PendingReceipt& p);
    // True, with the box shown, when the current line (every line: all) is already on the
    // fiscal receipt the device holds for the document.
    bool LineOnReceipt(bool all = false);
    void Popis();
    void Kraj();
    void PretragaKeyClick(int key);
    // Dialogs of other parts of the program (vido/sale/saledialogs.h).
    void Artikli();
    void Partneri();
    void Korisnici();
    void Sinhro();
    // Writes the label scale's article file and runs its loader.
    void Vaga(const std::string& type);
    // Closing an empty receipt: a refund of a stored one (tmain_storno.cpp), the take-over
    // of a master document (tmain_preuzmi.cpp), the collection of credit sales
    // (tmain_veresija.cpp).
    void RacunStorno();
    void RacunPreuzmi();
    void RacunVeresija();

    // --- members ------------------------------------------------------------------------
    std::string DokId;
    std::string Partner;
    std::string LnkDokId;
    std::shared_ptr<TQuery> Qry;
    std::shared_ptr<relata::TPgTable> Ds;
    AnchorList Anchor;
    std::unique_ptr<TImageMenu> Opcije;
    QPixmap BmpOn, BmpOff;

    TVidoBrowse* brw = nullptr;
    SearchField* edtPretraga = nullptr;
    QLabel* LblTitle = nullptr;
    QLabel* LblStatus = nullptr;  // at the right of the title: what the cashier should know
    QGroupBox *GrpDatum = nullptr, *GrpVreme = nullptr, *GrpKomunikacija = nullptr;
    QLabel *lblDatum = nullptr, *lblVreme = nullptr, *LedRx = nullptr, *LedTx = nullptr;
    QGroupBox* GrpKlijent = nullptr;
    QLabel *LblFirmaPib = nullptr, *LblFirmaNaziv = nullptr, *LblFirmaAdresa = nullptr,
           *LblFirmaMesto = nullptr;
    QGroupBox* GrpObjekat = nullptr;
    QLabel *LblMagNaziv = nullptr, *LblMagAdresa = nullptr, *LblMagMesto = nullptr;
    QGroupBox* GrpKorisnik = nullptr;
    QLabel* LblKorisnik = nullptr;
    QGroupBox* GrpArt = nullptr;
    TIcon* BtnTrazi = nullptr;
    QGroupBox* GrpZadTrans = nullptr;
    QLabel *LblTrsSifra = nullptr, *LblTrsNaziv = nullptr, *LblTrsKol = nullptr, *LblTrs1 = nullptr,
           *LblTrsCena = nullptr, *LblTrs2 = nullptr, *LblTrsIznos = nullptr;
    QGroupBox* GrpPos = nullptr;
    QLabel *LblPosDriver = nullptr, *LblPosIbfm = nullptr;
    QGroupBox* GrpIznos = nullptr;
    QLabel* LblIznos = nullptr;
    QGroupBox* GrpRacun = nullptr;
    QLabel* LblRacun = nullptr;
    QGroupBox* GrpNaplata = nullptr;
    TIcon *BtnGot = nullptr, *BtnCek = nullptr, *BtnKar = nullptr, *IcoNaplati = nullptr;
    QGroupBox* GrpOpcije = nullptr;
    TIcon *IcoOpcije = nullptr, *IcoPresek = nullptr, *IcoDnevni = nullptr, *IcoKraj = nullptr;
    QGroupBox* GrpStav = nullptr;
    TIcon *IcoStorno = nullptr, *IcoStornoSve = nullptr;

    // The fixed host name shown after the login name.
    static constexpr const char* kHostName = "kasa";

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    std::shared_ptr<PendingReceipt> fiscalised_;  // see Fiscalised
    // Init, by parts.
    void BuildStatus();
    void BuildHeader();
    void BuildSearch();
    void BuildSide();
    void BuildBottom();
    void OpenLines();
    void AddMenuItems();
    QGroupBox* Group(const char* caption, QPoint pos, QSize size);
    QLabel* Label(QWidget* parent, QPoint pos, QSize size, const char* font, Qt::Alignment align,
                  long fg, long bg = -999);
    TIcon* Icon(QWidget* parent, QPoint pos, QSize size, int picture, const char* tip,
                std::function<void()> action);
    void Anchored(QWidget* control, const char* x, const char* y, const char* w, const char* h);

    // Lines.
    void ShowTransaction(const std::string& sifra, const std::string& naziv, const rt::Number& kol,
                         const rt::Value& cena, rt::Money iznos);
    void ShowCurrentLine();
    void ShowCurrentTransaction();  // the labels only, from the current line
    void ClearTransaction();
    bool ChangeQuantity(const rt::Number& kol);
    void AppendArticle(const TType& art, const rt::Number& kol);
    // True (after the alert or the message) for a quantity no line may have.
    bool QuantityRefused(const TypedQuantity& typed);
    void Display(const std::string& line1 = "", const std::string& line2 = "");
    void SetModeTitle();
    bool InStockCount() const;
    // A yes/no question over the window: true for "Da".
    bool Ask(const std::string& title, const std::string& text);
    void PeriodReport();

    rt::Money iznos_;
    long long sale_ = 0;
    long long closingSale_ = -1;
    AnchorTable anchorTable_;
    bool anchored_ = false;
};

// Installs TMain as the sale window the main loop creates, and the start-up's claim of a
// noted sale's receipt left open on the device (ClaimOpenReceipt).
void InstallSaleWindow();

}  // namespace vido
