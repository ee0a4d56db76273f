// The reports and the device-article operations of the exchange-folder driver.
#include "relata/pgquery.h"
#include "runtime/number.h"
#include "runtime/ui.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/sysrecords.h"
#include "vido/data/thash.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/comtrade/deviceartikli.h"
#include "vido/fiscal/comtrade/tfpcomtrade.h"
#include "vido/fiscal/exchangefolder.h"
#include "vido/shell/filehelpers.h"

namespace vido {

namespace {

// True only when a system position record exists and its "Kli_Obveznik" field is true; it picks
// the VAT-payer form of the test articles and of the listed rows.
bool VatPayer() { return SysPos && SysPos->Get("Kli_Obveznik").Bool(); }

}  // namespace

// "D" sends "3" and then "p" only if the first succeeds, "P" sends "4", "R" sends a period command
// built from both dates; "A" shows a message and, like any unknown type, yields false.
bool TFpComTrade::Izvestaj(QWidget*, const std::string& tip, const rt::Date& od,
                           const rt::Date& to) {
    if (tip == "D") return Request("3") && Request("p");
    if (tip == "P") return Request("4");
    if (tip == "R") return Request(comtrade::PeriodCommand(od, to));
    if (tip == "A") rt::MsgBox("Izvodjenje 'Izvestaja pordatih artikala' nije podrzano.", "Paznja");
    return false;
}

bool TFpComTrade::ArtikalTest() {
    if (!Ready()) return false;
    // The test articles must be placed in the exchange folder first; "8" is requested only after
    // "1" succeeds.
    if (!ReqSend(comtrade::kArticlesFile, comtrade::TestArticlesXml(VatPayer()))) {
        rt::MsgBox(NotPlaced(kFixAndRetry), "Greska");
        return false;
    }
    return Request("1") && Request("8");
}

void TFpComTrade::ArtikleCitaj(FpArticleScreen& screen) {
    THash& hs = screen.Hs();
    // Cleared first, so a failed read leaves an empty list rather than the earlier one.
    hs.Zap();
    if (!Request("r")) {
        screen.Unfinished();
        return;
    }
    const std::string path = ExchangeFile(comtrade::kReadFile);
    std::string refused;
    // A refused answer is reported, but whatever bytes came are still parsed; no file at all
    // parses as an empty string.
    const std::optional<std::string> bytes = SettledFile(path, nSettle, kListBytes, &refused);
    if (!refused.empty()) rt::MsgBox(RefusedAnswerText(path, refused), "Greska");
    const auto articles = comtrade::ReadDeviceArticles(bytes.value_or(""));
    // Unparsable data marks the screen unfinished; a valid but empty list just returns with the
    // list empty.
    if (!articles) screen.Unfinished();
    if (!articles || articles->empty()) return;
    TProgBar* bar = screen.ProgBar();
    if (bar) {
        bar->SetMin(0);
        bar->SetMax(long(articles->size()));
        bar->SetData(0);
        bar->show();
    }
    const bool payer = VatPayer();
    long done = 0;
    for (const auto& a : *articles) {
        if (bar) bar->SetData(++done);
        // A row that cannot be listed is reported by its PLU and name and skipped, while the bar
        // still counts it.
        const std::optional<comtrade::ArticleRow> row = comtrade::ListRow(a, payer);
        if (!row) {
            screen.Unlisted(a.plu, a.des);
            continue;
        }
        hs.Append(
            rt::Value::List({"sifra", "naziv", "tarifa", "cena"}),
            rt::Value::List({row->sifra, row->naziv, row->tarifa, rt::Value::Num(row->cena, 2)}));
    }
    if (bar) bar->hide();
}

rt::Value TFpComTrade::ArtikleBrisi() {
    const bool ok = Request("7");
    // The local mirror is emptied only after the device confirms the deletion.
    if (ok) relata::PGEXEC(nullptr, "delete from fp_artikli;");
    return ok;
}

}  // namespace vido
