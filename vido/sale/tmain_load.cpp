// The sale window's creation, header texts, options menu, total, mode and logging out.
#include <QCoreApplication>
#include <QGroupBox>

#include "platform/gui/colors.h"
#include "platform/gui/picture.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/controls/timagemenu.h"
#include "vido/data/sysrecords.h"
#include "vido/sale/saledocs.h"
#include "vido/sale/settlement.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tvidobrowse.h"
#include "vido/shell/tfpdriver.h"
#include "vido/shell/update.h"

namespace vido {

namespace {

std::string Pos(const char* name) { return rt::AllTrim(SysPos->Get(name).ToText()); }
// A nil user field gives an empty string, so a missing first or last name leaves only the joining
// space.
std::string Usr(const char* name) {
    const rt::Value v = SysUsr->Get(name);
    return v.IsNil() ? std::string() : rt::AllTrim(v.ToText());
}
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Cashier() { return Usr("Ime") + " " + Usr("Prezime"); }

}  // namespace

// Creates the browse, then fills the header, menu and total, and only then calls RecoverPending,
// so any earlier note is settled with the window already showing this receipt's number and lines.
void TMain::Create() {
    brw->Create();
    OnFormLoad();
    RecoverPending();
}

void TMain::OnFormLoad() {
    anchorTable_ = ANCHORING(Anchor);
    anchored_ = true;
    AddMenuItems();
    // The receipt number is shown through DokIdPicture, the same form the customer display gets
    // below.
    LblRacun->setText(Q(DokIdPicture(DokId)));
    LblFirmaPib->setText(Q(Pos("Kli_Pib")));
    LblFirmaNaziv->setText(Q(Pos("Kli_Naziv")));
    LblFirmaAdresa->setText(Q(Pos("Kli_Adresa")));
    LblFirmaMesto->setText(Q(Pos("Kli_Mesto")));
    LblMagNaziv->setText(Q(Pos("Obj_Sifra") + " " + Pos("Obj_Naziv")));
    LblMagAdresa->setText(Q(Pos("Obj_Adresa")));
    LblMagMesto->setText(Q(Pos("Obj_Mesto")));
    LblPosDriver->setText(Q(Pos("Pos_Sifra") + " " + Pos("Pos_Driver")));
    LblPosIbfm->setText(Q(Pos("Pos_Ibfm")));
    // The login name is lowercased and joined to the host name with "@"; the full name follows on
    // a second line after CRLF.
    LblKorisnik->setText(Q(rt::Lower(Usr("UserName")) + "@" + kHostName + "\r\n" + Usr("Ime") +
                           " " + Usr("Prezime")));
    Display(Cashier(), DokIdPicture(DokId));
    // Setting zero first runs SetIznos's zero branch: the sale-mode title is set and Partner and
    // LnkDokId are cleared. A nonzero stored total alone would skip that.
    SetIznos(rt::Money());
    // Lines an earlier window left under this number are shown and counted at once.
    SetIznos(LinesTotal());
    // The cursor starts on the first stored line.
    Ds->GoTop();
}

// Items are appended to Opcije in call order, and Opcije->Create runs only once all of them are
// added. Master_Present decides whether the menu offers synchronisation or the three local bases.
void TMain::AddMenuItems() {
    auto item = [this](const char* caption, std::function<void()> action) {
        ImageMenuItem it;
        it.caption = std::string(caption);
        it.action = std::move(action);
        Opcije->AddItem(it);
    };
    auto separator = [this] {
        ImageMenuItem it;
        it.style = TImageMenu::kSeparator;
        Opcije->AddItem(it);
    };
    if (SysPos->Get("Master_Present").Bool()) {
        item("Sinhronizacija", [this] { Sinhro(); });
    } else {
        item("Baza artikala", [this] { Artikli(); });
        item("Baza partnera", [this] { Partneri(); });
        item("Baza korisnika", [this] { Korisnici(); });
    }
    separator();
    item("Provera Stanja/Cena\tCtrl A", [this] { Stanje(); });
    separator();
    item("Fp-Presek stanja\tCtrl P", [this] { Operacije("IZV_PRESEK"); });
    item("Fp-Dnevni izvestaj\tCtrl D", [this] { Operacije("IZV_DNEVNI"); });
    item("Fp-Periodicni izvestaj\tCtrl T", [this] { Operacije("IZV_PERIOD"); });
    // Ctrl+A belongs to the stock check, so the article report shows no shortcut.
    item("Fp-Izvestaj artikala", [this] { Operacije("IZV_ARTIKALA"); });
    item("Fp-Izvestaji\tCtrl I", [this] { Operacije("IZV_IZVESTAJI"); });
    separator();
    item("Fp-Letnje vreme +1h", [this] { Operacije("VRE_LETNJE"); });
    item("Fp-Zimsko vreme -1h", [this] { Operacije("VRE_ZIMSKO"); });
    separator();
    item("Fp-Artikli", [this] { Operacije("ARTIKLI"); });
    separator();
    item("Sinhronizuj Vagu (Bizerba)", [this] { Vaga("BIZERBA"); });
    separator();
    item("Rezim rada Prodaja<=>Popis", [this] { Popis(); });
    separator();
    item("Virmanska prodaja\tF8", [this] { Racun("V"); });
    item("Pozovi Ugovor/Predracun\tF9", [this] { Racun("U"); });
    item("Izmena kolicine\tF10", [this] { KolEdit(); });
    separator();
    item("Stanje blagajne\tCtrl B", [this] { Blagajna(); });
    item("Pregled izdatih racuna\tCtrl R", [this] { Racuni(); });
    item("Storno izdatog racun\tCtrl S", [this] { Racun("S"); });
    separator();
    // The numbers match SetFrameState: 1 minimises, 2 maximises, and 3 (like any other value)
    // restores the normal size.
    item("Normal\tAlt O", [this] { SetFrameState(3); });
    item("Minimizuj\tAlt N", [this] { SetFrameState(1); });
    item("Maksimizuj\tAlt M", [this] { SetFrameState(2); });
    separator();
    item("Update", [] { UPDATE(); });
    Opcije->Create();
}

// The stock-count mode is one application-wide flag, SysApp "Popis", not a property of this
// window.
bool TMain::InStockCount() const { return SysApp->Get("Popis").Bool(); }

void TMain::SetModeTitle() {
    if (InStockCount()) {
        platform::SetBackground(LblTitle, platform::CLR_NEUTRAL);
        platform::SetForeground(LblTitle, platform::CLR_BLUE);
        LblTitle->setText("AppMod: Popisni rezim rada");
    } else {
        platform::SetBackground(LblTitle, SysApp->Get("ClrBGround").Int());
        platform::SetForeground(LblTitle, SysApp->Get("ClrText").Int());
        LblTitle->setText("AppMod: Prodajni rezim rada");
    }
}

// Stores the total and shows it through the "99,999,999.99" picture. A zero total resets the mode
// title and drops the buyer and the linked document. A nonzero total with a link shows "Povezani
// dokument" and the link. A nonzero total without a link leaves the title as it was.
rt::Money TMain::SetIznos(rt::Money value) {
    iznos_ = value;
    LblIznos->setText(Q(platform::TransformNumber(iznos_.ToDouble(), "99,999,999.99")));
    // The last transaction belongs to the open receipt: none once it is closed or emptied.
    if (Ds && Ds->Empty()) ClearTransaction();
    if (iznos_.IsZero()) {
        SetModeTitle();
        Partner.clear();
        LnkDokId.clear();
    } else if (!LnkDokId.empty()) {
        platform::SetBackground(LblTitle, SysApp->Get("ClrBGround").Int());
        platform::SetForeground(LblTitle, SysApp->Get("ClrText").Int());
        LblTitle->setText(Q("AppMod: Povezani dokument " + LnkDokId));
    }
    return iznos_;
}

// Switching mode is refused while any line is on the receipt. The flag flips only when the second
// button ("Da") is chosen, and the title is refreshed either way.
void TMain::Popis() {
    if (!Ds->Empty()) {
        rt::MsgBox("Zapoceta transakcija.\r\nOperacija nije dozvoljena !", "Paznja");
        return;
    }
    const char* question =
        InStockCount() ? "Prebaciti kasu u prodajni mod ?" : "Prebaciti kasu u popisni mod ?";
    if (ALERTBOX(this, "Paznja", question, {"Ne", "Da"}, 12) == 2)
        SysApp->SetNoIVar("Popis", !InStockCount());
    SetModeTitle();
}

// Any settlement result other than Free stops the exit. Closing also needs no lines and a zero
// total.
void TMain::Kraj() {
    // A receipt of this sale the device may have printed is settled first.
    if (SettleBefore(*this, SettleRoad::Other).kind != SettleResult::Kind::Free) return;
    if (Ds->Empty() && iznos_.IsZero()) {
        if (ALERTBOX(this, "K R A J", "Kraj rada sa kasom ?", {"Ne", "Da"}, 12) == 2)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    rt::MsgBox("Zapocet racun, izlaz iz programa nije moguc !", "Paznja");
}

// Rx and Tx indicators swap between the on and off pictures.
void TMain::SetRx(bool on) { LedRx->setPixmap(on ? BmpOn : BmpOff); }
void TMain::SetTx(bool on) { LedTx->setPixmap(on ? BmpOn : BmpOff); }

void TMain::SetFrameState(int state) {
    switch (state) {
        case 1: showMinimized(); break;
        case 2: showMaximized(); break;
        default: showNormal(); break;
    }
}

// With no fiscal driver attached, nothing is shown on the customer display.
void TMain::Display(const std::string& line1, const std::string& line2) {
    if (Fp) Fp->Poruka(line1, line2);
}

// Sends a last message to the customer display, releases the options menu, destroys the browse and
// then hides the window, in that order.
void TMain::Destroy() {
    Display();
    Opcije.reset();
    brw->Destroy();
    hide();
}

}  // namespace vido
