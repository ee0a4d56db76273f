// Article search and the receipt lines: appending, quantity changes and storno. Every change
// goes to the database through the lines data set first; the total is then taken from the
// lines as stored, so a refused change leaves the total equal to the stored lines.
#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <cmath>

#include "platform/gui/app.h"
#include "platform/gui/dialog.h"
#include "platform/gui/keys.h"
#include "platform/gui/picture.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/controls/teditstring.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"
#include "vido/sale/ackedlines.h"
#include "vido/sale/articlechoice.h"
#include "vido/sale/quantityrule.h"
#include "vido/sale/searchtext.h"
#include "vido/sale/settlement.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tvidobrowse.h"
#include "vido/sale/tvidostop.h"
#include "vido/shell/appsys.h"
#include "vido/shell/texthelpers.h"

namespace vido {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

rt::Number Qty3(double q) { return rt::Number(rt::Round(q, 3), 3); }

// Characters the quantity editor takes: more than any quantity the rule allows, so a longer
// one is seen whole and refused as too large.
constexpr long kQuantityEditorLength = 16;
constexpr const char* kQuantityTooLarge = "Vrednost je prevelika.";

// The line's quantity and price as "2.000 X 120.00" for the customer display.
std::string QtyTimesPrice(const rt::Number& kol, const rt::Value& cena) {
    return NTRIM(kol) + " X " + NTRIM(cena.Num());
}

}  // namespace

rt::Money TMain::LinesTotal() const {
    rt::Money sum;
    const long col = Ds->ColPos("iznos");
    if (col < 1) return sum;
    for (long r = 1; r <= Ds->RowCount(); ++r) sum += rt::Money::FromValue(Ds->Cell(r, col));
    return sum;
}

void TMain::ShowTransaction(const std::string& sifra, const std::string& naziv,
                            const rt::Number& kol, const rt::Value& cena, rt::Money iznos) {
    LblTrsSifra->setText(Q(rt::AllTrim(sifra)));
    LblTrsNaziv->setText(Q(rt::RTrim(naziv)));
    LblTrsKol->setText(Q(platform::TransformNumber(kol.value(), "999,999.999")));
    LblTrsCena->setText(Q(platform::TransformNumber(cena.Double(), "99,999.99")));
    LblTrsIznos->setText(Q(platform::TransformNumber(iznos.ToDouble(), "99,999,999.99")));
}

void TMain::ClearTransaction() {
    for (QLabel* l : {LblTrsSifra, LblTrsNaziv, LblTrsKol, LblTrsCena, LblTrsIznos}) l->clear();
}

void TMain::ShowCurrentTransaction() {
    ShowTransaction(Ds->Get("sifra").ToText(), Ds->Get("naziv").ToText(), Ds->Get("kol").Num(),
                    Ds->Get("cena"), rt::Money::FromValue(Ds->Get("iznos")));
}

void TMain::ShowCurrentLine() {
    ShowCurrentTransaction();
    Display(rt::RTrim(Ds->Get("naziv").ToText()),
            QtyTimesPrice(Ds->Get("kol").Num(), Ds->Get("cena")));
}

void TMain::PretragaKeyClick(int key) {
    if (key != platform::K_ENTER) return;
    const std::string text = edtPretraga->text().toStdString();
    if (rt::AllTrim(text).empty()) return;

    const SearchRequest req = ParseSearchText(text, SysPos->Get("Master_Search").Bool());
    const TypedQuantity typed = ReadTypedQuantity(req.quantityText);
    if (QuantityRefused(typed)) {
        edtPretraga->clear();
        edtPretraga->setFocus();
        return;
    }
    const rt::Number kol = typed.value;
    std::shared_ptr<TType> art = ChooseArticle(this, edtPretraga, req);
    if (art->Get("Ok").Bool() && FractionRefused(kol, art->Get("Jm").ToText())) {
        // Whole pieces are never sold in fractions.
        art->SetNoIVar("Ok", false);
        KASASTOP(this);
    }
    if (art->Get("Ok").Bool()) AppendArticle(*art, kol);
    edtPretraga->clear();
    edtPretraga->setFocus();
}

bool TMain::QuantityRefused(const TypedQuantity& typed) {
    // Not a quantity a line may have (0, a sign, an exponent, below the thousandth a line
    // stores): the alert; too large: a message. Nothing typed is rewritten into another.
    if (typed.verdict == QtyVerdict::Invalid) {
        KASASTOP(this);
        return true;
    }
    if (typed.verdict == QtyVerdict::TooLarge) {
        rt::MsgBox(kQuantityTooLarge, "Greska");
        return true;
    }
    return false;
}

void TMain::AppendArticle(const TType& art, const rt::Number& kol) {
    if (DokId.empty()) {
        rt::MsgBox("Racun nema broj, stavka nije upisana !", "Greska");
        return;
    }
    const rt::Value cena = art.Get("Cena");
    const rt::Money price = rt::Money::FromValue(cena);
    const rt::Money amount = rt::Money::Times(kol.value(), price);
    const rt::Value names = rt::Value::List({"kid", "dokid", "magacin", "datum", "sifra", "tarifa",
                                             "stopa", "kol", "cena", "iznos", "stt_rob"});
    const rt::Value values = rt::Value::List(
        {SysPos->Get("Kli_Sifra"), rt::Value(DokId), SysPos->Get("Obj_Sifra"), rt::Value(Today()),
         art.Get("Id"), art.Get("Tarifa"), art.Get("Stopa"), rt::Value(Qty3(kol.value())),
         rt::Value(price.ToNumber()), rt::Value(amount.ToNumber()), rt::Value(!InStockCount())});
    if (!Ds->Append(names, values)) return;
    SetIznos(LinesTotal());
    ShowTransaction(art.Get("Sifra").ToText(), art.Get("Naziv").ToText(), kol, cena, amount);
    Display(rt::RTrim(art.Get("Naziv").ToText()), QtyTimesPrice(kol, cena));
}

bool TMain::ChangeQuantity(const rt::Number& kol) {
    const rt::Money price = rt::Money::FromValue(Ds->Get("cena"));
    const bool ok =
        Ds->Update(rt::Value::List({"kol", "iznos"}),
                   rt::Value::List({rt::Value(Qty3(kol.value())),
                                    rt::Value(rt::Money::Times(kol.value(), price).ToNumber())}));
    SetIznos(LinesTotal());
    if (ok) ShowCurrentLine();
    return ok;
}

bool TMain::LineOnReceipt(bool all) {
    if (Ds->Empty()) return false;
    std::vector<long long> numbers;
    const long col = Ds->ColPos("rbroj");
    for (long r = 1; col >= 1 && r <= Ds->RowCount(); ++r)
        numbers.push_back(Ds->Cell(r, col).Int());
    const ReceiptLines onReceipt =
        LinesOnReceipt(SysPos->Get("Kli_Sifra").ToText(), DokId, std::move(numbers));
    const long long line = Ds->Get("rbroj").Int();
    if (onReceipt.sent.empty() || (!all && !onReceipt.sent.contains(line))) return false;
    rt::MsgBox(all ? onReceipt.ToldAll() : onReceipt.Told(line), "Paznja");
    return true;
}

void TMain::IncrPlus() {
    if (Ds->Empty() || LineOnReceipt()) return;
    const rt::Number kol = Ds->Get("kol").Num() + rt::Number(1);
    // The same limit as a typed quantity, with its message.
    if (rt::Round(kol.value(), 3) > kMaxQuantity) {
        rt::MsgBox(kQuantityTooLarge, "Greska");
        return;
    }
    ChangeQuantity(kol);
}

void TMain::IncrMinus() {
    if (Ds->Empty() || LineOnReceipt()) return;
    const rt::Number kol = Ds->Get("kol").Num();
    if (kol.value() > 1) ChangeQuantity(kol - rt::Number(1));
}

void TMain::KolEdit() {
    if (Ds->Empty() || LineOnReceipt()) return;
    const QRect cell = brw->CurrentCellRect(5);
    if (cell.isEmpty()) return;
    platform::Dialog editor(this, Qt::Dialog | Qt::FramelessWindowHint);
    editor.setGeometry(QRect(brw->viewport()->mapToGlobal(cell.topLeft()), cell.size()));
    // A plain text field: it shows exactly what the quantity rule then judges ("1e9", "100000"
    // stay as typed), never a number cut to a picture.
    auto* field = new TEditString(&editor, {0, 0}, cell.size());
    field->setGeometry(0, 0, cell.width(), cell.height());
    field->Length = kQuantityEditorLength;
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFont(brw->FntDa);
    field->KeyBoard = [&editor](int key, QWidget*) {
        if (key == platform::K_ESC) editor.SetModalResult(platform::MRESULT_CANCEL);
        if (key == platform::K_F10) editor.SetModalResult(platform::MRESULT_OK);
    };
    field->Create();
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const rt::Number kol = Ds->Get("kol").Num();
    field->SetData(rt::Value(NTRIM(kol)));
    QObject::connect(&editor, &platform::Dialog::displayFocus, field,
                     [field] { field->setFocus(); });
    if (editor.ShowModal(field) != platform::MRESULT_OK) return;
    // The same rule as a quantity typed in the search field, read from what was typed.
    const TypedQuantity typed = ReadTypedQuantity(field->text().toStdString());
    if (QuantityRefused(typed)) return;
    if (FractionRefused(typed.value, Ds->Get("jm").ToText())) {
        KASASTOP(this);
        return;
    }
    if (typed.value.value() != rt::Round(kol.value(), 3)) ChangeQuantity(typed.value);
}

void TMain::Storno() {
    if (LineOnReceipt()) return;
    if (!Ds->Empty()) {
        const std::string naziv = rt::RTrim(Ds->Get("naziv").ToText());
        const std::string shown = QtyTimesPrice(-Ds->Get("kol").Num(), Ds->Get("cena"));
        if (Ds->Delete()) Display(naziv, shown);
    }
    SetIznos(LinesTotal());
}

void TMain::StornoSve() {
    if (Ds->Empty() && iznos_.IsZero()) {
        SetIznos(rt::Money());
        return;
    }
    // A receipt of this sale the device may have printed is settled first.
    if (SettleBefore(*this, SettleRoad::Other).kind != SettleResult::Kind::Free) return;
    if (LineOnReceipt(true)) return;
    if (ALERTBOX(this, "Paznja", "Ponistiti racun ?", {"Ne", "Da"}, 12) != 2) return;
    const bool gone = Ds->Empty() || Ds->Zap();
    SetIznos(LinesTotal());
    if (gone) Display("Storno", "Racuna");
}

}  // namespace vido
