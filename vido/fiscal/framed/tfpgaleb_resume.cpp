// Taking on a receipt an earlier run of the program left open on the device (killed while
// it sold the lines): when the device holds the beginning of the document's sale commands,
// the closing continues the receipt from there instead of selling a line twice.
#include <cstdlib>
#include <string>
#include <vector>

#include "relata/tpgtable.h"
#include "vido/fiscal/fpheldlines.h"
#include "vido/fiscal/fpracunsql.h"
#include "vido/fiscal/framed/framedcommands.h"
#include "vido/fiscal/framed/tfpgaleb.h"

namespace vido {

namespace {

// The quantity of a sale command's data ("S[-]plu[*quantity]").
double CommandQuantity(const std::string& data) {
    const std::size_t star = data.find('*');
    const double quantity = star == std::string::npos ? 1 : std::atof(data.c_str() + star + 1);
    return data.size() > 1 && data[1] == '-' ? -quantity : quantity;
}

}  // namespace

bool TFpGaleb::ResumeReceipt(const std::string& dokId) {
    const TrsState state = ReadTrs();
    if (!state.answered || !state.open || state.lines < 0) return false;
    auto t = FpRacunTable(FpRacunSql::Stavke, dokId, "");
    std::vector<std::string> commands;
    std::vector<rt::Money> amounts;  // what each command comes to
    for (t->GoTop(); !t->Eof() && int(commands.size()) < state.lines; t->Skip()) {
        const long long plu = t->Get("plu").Int();
        if (plu <= 0) break;
        const rt::Money price = rt::Money::FromValue(t->Get("cena"));
        for (std::string& data : profile_.saleLines(plu, t->Get("kol").Double())) {
            if (int(commands.size()) == state.lines) break;
            amounts.push_back(rt::Money::Times(CommandQuantity(data), price));
            commands.push_back(std::move(data));
        }
    }
    t->Destroy();
    // Another sale's receipt, or lines changed since: not this document's beginning.
    if (!FpHeldLines(amounts, state.total, state.lines)) return false;
    openDokId_ = dokId;
    sold_ = std::move(commands);
    return true;
}

}  // namespace vido
