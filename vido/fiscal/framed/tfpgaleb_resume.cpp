// Taking on a receipt an earlier run of the program left open on the device (killed while
// it sold the lines or paid): when the note recorded its opening, the device's amount picks a
// beginning of the sale commands the note recorded as sent, the document still begins with
// them and what it holds paid is a beginning of the recorded payment parts, the closing
// continues the receipt from there instead of selling a line or paying a part twice.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "vido/fiscal/fpopenreceipt.h"
#include "vido/fiscal/fpreceiptlines.h"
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

std::vector<TFpGaleb::SaleCommand> TFpGaleb::SaleCommands(const std::vector<FpLine>& lines) const {
    std::vector<SaleCommand> commands;
    for (std::size_t row = 0; row < lines.size(); ++row)
        for (std::string& data : profile_.saleLines(lines[row].plu, lines[row].kol)) {
            const FpAckedLine acked{lines[row].plu, CommandQuantity(data), lines[row].cena, row};
            commands.push_back({std::move(data), acked});
        }
    return commands;
}

std::vector<FpAckedLine> TFpGaleb::SoldAs(const std::vector<FpLine>& lines) const {
    std::vector<FpAckedLine> sale;
    for (const SaleCommand& c : SaleCommands(lines)) sale.push_back(c.acked);
    return sale;
}

std::optional<FpOwnReceipt> TFpGaleb::OwnReceipt(const std::string& dokId, const TrsState& state) {
    // Lines up to the first without a device number: none after it can have been sold.
    std::vector<FpLine> lines = FpReceiptLines(dokId).Lines();
    const auto unnumbered =
        std::find_if(lines.begin(), lines.end(), [](const FpLine& line) { return line.plu <= 0; });
    lines.erase(unnumbered, lines.end());
    return FpOwnOpenReceipt(dokId, SoldAs(lines), state.total, -1, state.paid);
}

bool TFpGaleb::ResumeReceipt(const std::string& dokId) {
    const TrsState state = ReadTrs();
    return state.answered && state.open && OwnReceipt(dokId, state);
}

}  // namespace vido
