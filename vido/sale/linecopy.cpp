/*
 * Reads document lines from a data set into SourceLine values and appends them as copies to the
 * receipt's lines table; a helper wraps such work in one transaction. Rows are 1-based, and each
 * column is looked up by name on every read.
 */
#include "vido/sale/linecopy.h"

#include "relata/dataset.h"
#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "runtime/number.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/shell/appsys.h"

namespace vido {

SourceLine LineAt(const relata::DataSet& ds, long row) {
    // Cells are found by column name, so the data set's column order does not matter.
    auto cell = [&](const char* name) -> const rt::Value& { return ds.Cell(row, ds.ColPos(name)); };
    SourceLine l;
    l.id = cell("id");
    l.tarifa = cell("tarifa");
    l.stopa = cell("stopa");
    l.naziv = cell("naziv").ToText();
    l.kol = cell("kol").Num();
    l.cena = cell("cena").Num();
    l.iznos = rt::Money::FromValue(cell("iznos"));
    return l;
}

std::vector<SourceLine> SourceLines(relata::DataSet& ds) {
    std::vector<SourceLine> out;
    // An empty data set gives no rows, whatever RowCount would report.
    const long n = ds.Empty() ? 0 : ds.RowCount();
    for (long r = 1; r <= n; ++r) out.push_back(LineAt(ds, r));
    // The rows are read by position without moving the cursor; GoTop then leaves it on the first
    // row.
    ds.GoTop();
    return out;
}

SourceLine Negated(const SourceLine& l) {
    SourceLine n = l;
    n.kol = -l.kol;
    n.iznos = -l.iznos;
    return n;
}

// The values follow the order of the names in AppendLine; kol 1.23456 goes in as 1.235 and cena
// 9.999 as 10.00.
rt::Value CopyValues(const std::string& dokId, const SourceLine& l, bool sttRob) {
    return rt::Value::List({SysPos->Get("Kli_Sifra"), rt::Value(dokId), SysPos->Get("Obj_Sifra"),
                            rt::Value(Today()), l.id, l.tarifa, l.stopa,
                            rt::Value(rt::Number(rt::Round(l.kol.value(), 3), 3)),
                            rt::Value(rt::Number(rt::Round(l.cena.value(), 2), 2)),
                            rt::Value(l.iznos.ToNumber()), rt::Value(sttRob)});
}

bool AppendLine(relata::TPgTable& lines, const std::string& dokId, const SourceLine& l,
                bool sttRob) {
    const rt::Value names = rt::Value::List({"kid", "dokid", "magacin", "datum", "sifra", "tarifa",
                                             "stopa", "kol", "cena", "iznos", "stt_rob"});
    return lines.Append(names, CopyValues(dokId, l, sttRob));
}

bool InTransaction(const std::function<bool()>& work) {
    if (!relata::PGEXEC(nullptr, "begin;")) return false;
    if (work() && relata::PGEXEC(nullptr, "commit;")) return true;
    // Reached when work or the commit failed; when begin failed, the function returned before
    // anything was sent.
    relata::PGEXEC(nullptr, "rollback;", false);
    return false;
}

}  // namespace vido
