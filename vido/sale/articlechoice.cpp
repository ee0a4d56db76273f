#include "vido/sale/articlechoice.h"

#include <QLineEdit>
#include <QPointer>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "vido/controls/pselect.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"
#include "vido/sale/searchtext.h"
#include "vido/sale/tvidostop.h"

namespace vido {

std::shared_ptr<TType> ChooseArticle(QWidget* owner, QLineEdit* field, const SearchRequest& req) {
    auto art = TType::New();
    art->SetNoIVar("Ok", false);
    std::shared_ptr<relata::TResult> res;
    if (req.hasCode) res = relata::PGUSE(nullptr, rt::Value(ArtSearchQuery(req)));
    // A search the server did not answer was shown as such: the article is not invalid.
    using Kind = relata::PgFailure::Kind;
    const Kind failure = oPg ? oPg->LastFailure().kind : Kind::None;
    if (req.hasCode && (failure == Kind::Connection || failure == Kind::Server)) {
        relata::PGCLOSE(res);
        return art;
    }
    if (!res || !res->Exist()) {
        KASASTOP(owner);
    } else if (res->rows > 1) {
        QPointer<QLineEdit> guard(field);
        field->setEnabled(false);
        // Prices with the two decimals an article's price has; headings in words, not the
        // search's column names.
        art = PSELECT(owner, field, res, 12, field->width(),
                      rt::Value::List({6, 30, 3, "999,999.99", 6, "9", "99"}),
                      rt::Value::List({"Šifra", "Naziv", "JM", "Cena", "ID", "Tarifa", "Stopa"}));
        if (guard) field->setEnabled(true);
    } else {
        art->SetData(res->GetData());
        art->SetNoIVar("Ok", true);
    }
    relata::PGCLOSE(res);
    return art;
}

}  // namespace vido
