#pragma once
// The start of a receipt that a file-based driver hands to a device program: the mirror
// brought up to the receipt in the database alone (the device learns articles, numbers
// and prices from the files themselves), then the lines with their device numbers.

#include <string>
#include <vector>

#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/fiscal/fpreceiptlines.h"

namespace vido {

class FpProgress;

// The device number of the exchange-folder driver's test article, never given to another.
inline constexpr long long kFpFileTestPlu = 999999;

struct FpFileReceipt {
    std::vector<FpLine> lines;
    std::string stopped;  // what stops the receipt; empty when it can go out
};

// The database-only upkeep: the highest number + 1, stt written, the test number skipped.
FpArtikliUpkeep::Options FpFileUpkeepOptions();

// The upkeep for dokId with the progress window's bars, then the receipt's lines.
FpFileReceipt FpPrepareFileReceipt(const std::string& dokId, const FpProgress& progress);

}  // namespace vido
