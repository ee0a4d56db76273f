#pragma once
// How far the placing of a noted receipt's file into a drop folder came (table
// vido_fiskal_fajl, one row per note, removed with it): written before the file is moved
// and once it is there, so that a later start decides from the row and the folder.

#include <optional>
#include <string>

namespace vido {

enum class FilePlacing {
    Move = 'N',    // to be moved into the folder in one step
    Copy = 'K',    // to be copied (the staging folder is on another file system)
    Placed = 'P',  // in the folder under its name
    NotPlaced = 'X',
    Unknown = 'U',  // a note from before placings were recorded
};

struct NotedFile {
    std::string file;    // the name below the device folder ("Bon/00123.bon")
    std::string digest;  // SHA-256 of its bytes, hexadecimal
    long long size = 0;
    FilePlacing state = FilePlacing::Unknown;
};

// The SHA-256 of bytes, hexadecimal.
std::string FileDigest(const std::string& bytes);

// Records the file of dokId's note (the settings' register) as about to be placed, in
// place of an earlier record. False when there is no note or the server refused: nothing
// may be placed then.
bool NotePlacing(const std::string& dokId, const NotedFile& file);
// Moves the record on to state; false when it was not written.
bool NotePlacingState(const std::string& dokId, FilePlacing state);

// What the record of dokId's note says. read is false when the server did not answer;
// file is empty when there is no note or no record.
struct PlacingRecord {
    bool read = false;
    bool noted = false;   // the note exists
    long long mark = -1;  // the note's mark
    std::optional<NotedFile> file;
};
PlacingRecord NotedPlacing(const std::string& dokId);

}  // namespace vido
