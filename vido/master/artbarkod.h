#pragma once
// The statements that keep an article's active barcode when the article list adds or
// corrects an article. The barcode values are written blank-padded to 13 characters.

#include <string_view>

namespace vido {

// A new active barcode ($BARKOD) of the article $SIFRA: every other one becomes inactive.
extern const char* const kBcdAddActive;
// The active barcode as listed before a correction, by what the form now holds: nullptr
// when nothing is to be done. Parameters: NewBarkod, OldBarkod, Sifra.
const char* BarcodeStep(std::string_view oldBarkod, std::string_view newBarkod);

}  // namespace vido
