// The device's article list of the request-file driver: read, and deleted all at once.
#include "relata/pgquery.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/thash.h"
#include "vido/fiscal/link/linkprotocol.h"
#include "vido/fiscal/link/tfplink.h"

namespace vido {

// Zap runs on the screen's hash first, so after a reading it holds only this listing's articles.
// Each article becomes one row: sifra, naziv, tarifa, and cena as a number with two decimals.
void TFpLink::ArtikleCitaj(FpArticleScreen& screen) {
    const link::ArticleListing listing =
        link::ArticleList(Command(link::kArticleListCommand, "", true));
    THash& hs = screen.Hs();
    hs.Zap();
    TProgBar* bar = screen.ProgBar();
    // The bar runs from 0 to the article count and moves one step per row. For 3 articles it shows
    // 1, 2 and 3, and it is hidden after the loop.
    if (bar) {
        bar->SetMin(0);
        bar->SetMax(long(listing.articles.size()));
        bar->SetData(0);
        bar->show();
    }
    long done = 0;
    for (const link::DeviceArticle& a : listing.articles) {
        if (bar) bar->SetData(++done);
        hs.Append(rt::Value::List({"sifra", "naziv", "tarifa", "cena"}),
                  rt::Value::List({a.sifra, a.naziv, a.tarifa, rt::Value::Num(a.cena, 2)}));
    }
    // Records that the listing reports outside its article list are handed to the screen by number
    // and name. Unfinished is called when the listing says it is not whole.
    for (const DeviceRecord& r : listing.unlisted) screen.Unlisted(r.number, r.name);
    if (!listing.whole) screen.Unfinished();
    if (bar) bar->hide();
}

// The local table is emptied before the "ABS" command goes out, and the delete stands whatever the
// command answers. The command's answer is what the method returns.
rt::Value TFpLink::ArtikleBrisi() {
    relata::PGEXEC(nullptr, "delete from fp_artikli;");
    return Command("ABS", "", true);
}

}  // namespace vido
