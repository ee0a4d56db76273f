#include "vido/fiscal/colibri/colibriplacing.h"

#include <algorithm>
#include <optional>

#include "vido/fiscal/fpdokmark.h"
#include "vido/shell/filehelpers.h"
#include "vido/shell/fiscalnote_placed.h"

namespace vido::colibri {

namespace {

constexpr const char* kBon = "Bon";

bool Same(const std::optional<std::string>& bytes, const NotedFile& f) {
    return bytes && (long long)bytes->size() == f.size && FileDigest(*bytes) == f.digest;
}

}  // namespace

long long ReceiptMarkOf(const std::string& dokId) { return FpDokMark(dokId); }

Delivery DeliverReceipt(const std::string& folder, const std::string& dokId,
                        const std::string& name, const std::string& bytes) {
    const std::string file = std::string(kBon) + "/" + name;
    Delivery d;
    if (folder.empty() || !StageFile(name, bytes, &d.why)) return d;
    NotedFile noted{file, FileDigest(bytes), (long long)bytes.size(), FilePlacing::Move};
    // Nothing goes unless the note says where it went.
    if (!NotePlacing(dokId, noted)) {
        FILEDELETE(*InFolder(StagingFolder(), name));
        return {Placed::Failed, false, ""};
    }
    bool otherDisk = false;
    std::string moveWhy;
    d.placed = MoveStaged(folder, file, bytes, true, false, &otherDisk, &moveWhy);
    if (d.placed == Placed::Failed && otherDisk && NotePlacingState(dokId, FilePlacing::Copy))
        d.placed = MoveStaged(folder, file, bytes, true, true, nullptr, &d.why);
    else d.why = moveWhy;
    // A record not written is settled from the folders: the staged file tells.
    NotePlacingState(dokId,
                     d.placed == Placed::Done ? FilePlacing::Placed : FilePlacing::NotPlaced);
    return d;
}

FpPrinted PlacedReceipt(const std::string& folder, long long mark) {
    const std::string dokId = FpMarkDokId(mark);
    if (dokId.empty()) return FpPrinted::Unknown;
    const PlacingRecord record = NotedPlacing(dokId);
    // Another device's mark, or no note of it: nothing to tell.
    if (!record.read || !record.noted || record.mark != mark) return FpPrinted::Unknown;
    // The record comes before the file moves: without one nothing went.
    if (!record.file) return FpPrinted::No;
    const NotedFile& f = *record.file;
    switch (f.state) {
        case FilePlacing::Placed: return FpPrinted::Yes;
        case FilePlacing::NotPlaced: return FpPrinted::No;
        case FilePlacing::Move:
        case FilePlacing::Copy: break;
        default: return FpPrinted::Unknown;
    }
    const std::size_t bound = std::size_t(std::max(0LL, f.size));
    // Still lying in the register's folder: it prints when the register takes it.
    if (!folder.empty() && Same(FileBytes(folder, f.file, bound), f)) return FpPrinted::Yes;
    bool unreadable = false;
    const bool staged = Same(StagedBytes(f.file, bound, &unreadable), f);
    if (unreadable) return FpPrinted::Unknown;
    // A move leaves the file in one place only: still staged, it never went.
    if (f.state == FilePlacing::Move) return staged ? FpPrinted::No : FpPrinted::Yes;
    // A copy deletes the staged file once the copy is in place.
    return staged ? FpPrinted::Unknown : FpPrinted::Yes;
}

}  // namespace vido::colibri
