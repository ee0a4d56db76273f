#include "vido/sale/linecopy.h"

#include "relata/dataset.h"
#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "runtime/number.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/shell/appsys.h"

namespace vido {

std::vector<SourceLine> SourceLines(relata::DataSet& ds) {
    std::vector<SourceLine> out;
    for (ds.GoTop(); !ds.Empty() && !ds.Eof(); ds.Skip()) {
        SourceLine l;
        l.id = ds.Get("id");
        l.tarifa = ds.Get("tarifa");
        l.stopa = ds.Get("stopa");
        l.naziv = ds.Get("naziv").ToText();
        l.kol = ds.Get("kol").Num();
        l.cena = ds.Get("cena").Num();
        l.iznos = rt::Money::FromValue(ds.Get("iznos"));
        out.push_back(std::move(l));
    }
    ds.GoTop();
    return out;
}

SourceLine Negated(const SourceLine& l) {
    SourceLine n = l;
    n.kol = -l.kol;
    n.iznos = -l.iznos;
    return n;
}

bool AppendLine(relata::TPgTable& lines, const std::string& dokId, const SourceLine& l,
                bool sttRob) {
    const rt::Value names = rt::Value::List({"kid", "dokid", "magacin", "datum", "sifra", "tarifa",
                                             "stopa", "kol", "cena", "iznos", "stt_rob"});
    const rt::Value values = rt::Value::List(
        {SysPos->Get("Kli_Sifra"), rt::Value(dokId), SysPos->Get("Obj_Sifra"), rt::Value(Today()),
         l.id, l.tarifa, l.stopa, rt::Value(rt::Number(rt::Round(l.kol.value(), 3), 3)),
         rt::Value(rt::Number(rt::Round(l.cena.value(), 2), 2)), rt::Value(l.iznos.ToNumber()),
         rt::Value(sttRob)});
    return lines.Append(names, values);
}

bool InTransaction(const std::function<bool()>& work) {
    if (!relata::PGEXEC(nullptr, "begin;")) return false;
    if (work() && relata::PGEXEC(nullptr, "commit;")) return true;
    relata::PGEXEC(nullptr, "rollback;", false);
    return false;
}

}  // namespace vido
