/*
 * Reads the lines of one stored receipt through the Stavke statement into FpLine values, and
 * checks the receipt before it goes to a device. Stopped names the first line whose article has no
 * device number. FpTwoPrices reads the DveCene statement and reports an article the receipt has at
 * more than one price. Each function opens a read-only data set, walks it and destroys it before
 * returning.
 */
#include "vido/fiscal/fpreceiptlines.h"

#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "vido/data/tquery.h"
#include "vido/fiscal/fpracunsql.h"

namespace vido {

namespace {

// A value that is not text reads as an empty string, so an empty mirror name can fall back to the
// article's own name.
std::string TextOf(const rt::Value& v) { return v.IsText() ? rt::AllTrim(v.Text()) : ""; }

}  // namespace

FpReceiptLines::FpReceiptLines(const std::string& dokId) {
    auto t = FpRacunTable(FpRacunSql::Stavke, dokId, "");
    for (t->GoTop(); !t->Eof(); t->Skip()) {
        FpLine line;
        line.plu = t->Get("plu").Int();
        line.naziv = TextOf(t->Get("naziv"));
        if (line.naziv.empty()) line.naziv = TextOf(t->Get("anaziv"));
        line.tarifa = int(t->Get("tarifa").Int());
        line.jm = TextOf(t->Get("jm"));
        line.kol = t->Get("kol").Double();
        line.cena = rt::Money::FromValue(t->Get("cena"));
        line.orgsifra = TextOf(t->Get("orgsifra"));
        lines_.push_back(std::move(line));
    }
    t->Destroy();
}

std::string FpReceiptLines::Stopped() const {
    for (const FpLine& line : lines_)
        if (line.plu <= 0) return FpArticleStopped(line.orgsifra, line.naziv);
    return "";
}

std::string FpTwoPrices(const std::string& dokId) {
    auto t = FpRacunTable(FpRacunSql::DveCene, dokId, "");
    std::string stopped;
    t->GoTop();
    if (!t->Eof())
        stopped = "Artikal " + TextOf(t->Get("sifra")) + " " + TextOf(t->Get("naziv")) +
                  " je na racunu po dve cene.";
    t->Destroy();
    return stopped;
}

}  // namespace vido
