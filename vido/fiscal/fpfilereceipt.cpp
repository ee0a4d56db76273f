/*
 * Runs the database-only mirror upkeep for a document, then reads the receipt's lines. The first
 * non-empty stop text ends the preparation and is returned without lines.
 */
#include "vido/fiscal/fpfilereceipt.h"

#include "vido/fiscal/tfpprodaja.h"

namespace vido {

FpArtikliUpkeep::Options FpFileUpkeepOptions() {
    FpArtikliUpkeep::Options o;
    o.reserved = {kFpFileTestPlu};
    return o;
}

FpFileReceipt FpPrepareFileReceipt(const std::string& dokId, const FpProgress& progress) {
    FpFileReceipt r;
    TFpProdaja* w = progress.get();
    r.stopped = FpArtikliUpkeep(FpFileUpkeepOptions())
                    .Run(dokId, w ? w->PBarArt : nullptr, w ? w->PBarCene : nullptr);
    // If the upkeep stopped, the lines are not read.
    if (!r.stopped.empty()) return r;
    const FpReceiptLines lines(dokId);
    r.stopped = lines.Stopped();
    r.lines = lines.Lines();
    return r;
}

}  // namespace vido
