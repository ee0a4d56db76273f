#pragma once
// The lines of one stored receipt as a driver sells them: in entry order, each with the
// device number of its article's mirror row (one mirror row per name, a numbered one
// first, so no line is sold twice). A line whose article has no device number is not sold
// at all, not as number 0: it stops the receipt (Stopped).

#include <string>
#include <vector>

#include "runtime/money.h"

namespace vido {

struct FpLine {
    long long plu = 0;  // 0: the article has no device number
    std::string naziv;  // the mirror's name, trimmed (the article's when it has no row)
    int tarifa = 0;     // device tax group
    std::string jm;
    double kol = 0;
    rt::Money cena;        // the price the mirror holds for the device
    std::string orgsifra;  // the article's own code, trimmed
};

class FpReceiptLines {
public:
    // The lines of dokId of the settings' firm.
    explicit FpReceiptLines(const std::string& dokId);

    const std::vector<FpLine>& Lines() const { return lines_; }
    // What stops the receipt: the first line without a device number; empty when none.
    std::string Stopped() const;

private:
    std::vector<FpLine> lines_;
};

// What keeps dokId of the settings' firm from the device: an article (by name, as the
// mirror keeps it) on lines at two prices, which the device would all sell at one price,
// printing another total than the lines'. Empty when every article has one price.
std::string FpTwoPrices(const std::string& dokId);

}  // namespace vido
