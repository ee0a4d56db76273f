/*
 * Checks a master document's lines against the local artikli with one statement.
 * LinesWithoutArticle gathers the distinct trimmed ids, KnownIds asks which of them exist, and
 * each line whose id is blank or unknown becomes a message entry. TakeOverArticlesKnown shows at
 * most eight entries and refuses the takeover.
 */
#include "vido/documents/takeoverarticles.h"

#include <set>

#include "relata/dataset.h"
#include "relata/pgquery.h"
#include "relata/tresult.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/data/tquery.h"

namespace vido {

namespace {

// With 11 missing lines, 8 are listed, followed by "... i jos 3".
constexpr std::size_t kShownLines = 8;

// The ids of the lines that the local artikli holds.
std::set<std::string> KnownIds(const std::set<std::string>& ids, bool& ok) {
    std::set<std::string> known;
    ok = true;
    // Without ids no statement runs: ok stays true and known stays empty, so every line is then
    // reported, since every id is blank.
    if (ids.empty()) return known;
    TQuery literal;
    std::string list;
    for (const std::string& id : ids)
        list += (list.empty() ? "" : ",") + literal.ConvertData(rt::Value(id));
    std::shared_ptr<relata::TResult> res =
        relata::PGUSE(nullptr, "select sifra from artikli where sifra in (" + list + ");");
    // A null result or any error message clears ok, which makes the caller report every line.
    if (!res || !res->ResultErrorMessage().empty()) {
        ok = false;
    } else {
        for (res->GoTop(); !res->Eof(); res->Skip())
            known.insert(rt::AllTrim(res->Get("sifra").Text()));
    }
    // The result is closed on the error path as well as the success path.
    relata::PGCLOSE(res);
    return known;
}

}  // namespace

std::vector<std::string> LinesWithoutArticle(relata::DataSet& lines) {
    const long rbroj = lines.ColPos("rbroj"), id = lines.ColPos("id"),
               sifra = lines.ColPos("sifra"), naziv = lines.ColPos("naziv");
    std::set<std::string> ids;
    for (long r = 1; r <= lines.RowCount(); ++r) {
        const std::string v = rt::AllTrim(lines.Cell(r, id).Text());
        if (!v.empty()) ids.insert(v);
    }
    bool ok = true;
    const std::set<std::string> known = KnownIds(ids, ok);
    std::vector<std::string> missing;
    for (long r = 1; r <= lines.RowCount(); ++r) {
        const std::string v = rt::AllTrim(lines.Cell(r, id).Text());
        // A line passes only after a successful look-up and with a known id. A duplicate id is
        // queried once, but each of its lines is checked.
        if (ok && !v.empty() && known.count(v)) continue;
        // The outer trim drops the joining blank when sifra or naziv is empty; with both empty,
        // the entry is just "Stavka <rbroj>".
        const std::string what = rt::AllTrim(rt::AllTrim(lines.Cell(r, sifra).Text()) + " " +
                                             rt::AllTrim(lines.Cell(r, naziv).Text()));
        missing.push_back("Stavka " + rt::AllTrim(lines.Cell(r, rbroj).ToText()) +
                          (what.empty() ? "" : ": " + what));
    }
    return missing;
}

bool TakeOverArticlesKnown(relata::DataSet& lines) {
    const std::vector<std::string> missing = LinesWithoutArticle(lines);
    if (missing.empty()) return true;
    std::string text = "Stavke bez artikla u sifarniku kase:";
    // Each entry is preceded by ";", the separator the whole message uses between its parts.
    for (std::size_t i = 0; i < missing.size() && i < kShownLines; ++i) text += ";" + missing[i];
    if (missing.size() > kShownLines)
        text += ";... i jos " + std::to_string(missing.size() - kShownLines);
    text += ";Dokument nije moguce preuzeti !";
    rt::MsgBox(text, "Paznja");
    return false;
}

}  // namespace vido
