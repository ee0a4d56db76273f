#pragma once
// Whole-file helpers. Contents are byte strings, read and written without any line-end
// or code-page conversion (bitmaps and device answer files go through here too).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vido {

// What FILELOAD reads at most when its caller names no bound of its own.
inline constexpr std::size_t kFileLoadBytes = 64u << 20;

// Every byte of the file; "" when it is missing, a link, not a regular file (a folder, a
// pipe, a device), larger than maxBytes or cannot be read. Never throws; no more than
// maxBytes is ever read.
std::string FILELOAD(const std::string& fileName, std::size_t maxBytes = kFileLoadBytes);
// The same, but none when the file cannot be read (an empty file gives "").
std::optional<std::string> FileBytes(const std::string& fileName,
                                     std::size_t maxBytes = kFileLoadBytes);

// Writes the bytes to a new file beside the target and renames it over the target, so a
// failed or interrupted save never leaves a half-written file; the file keeps its mode (and
// its owner, where that is allowed). A target that is a link, a folder or a device is not
// written, nor anything it points at. False on failure.
bool FILESAVE(const std::string& fileName, std::string_view bytes);

// True when the file was deleted; false when it does not exist, is not a file or cannot go.
bool FILEDELETE(const std::string& fileName);

// Copies source over target (an existing target is replaced); true on success. The copy
// goes to a temporary file beside the target first: on failure the old target stays whole.
bool FILECOPY(const std::string& source, const std::string& target);

// The text cut into lines at CR (CR LF counts once); Tabs are dropped, a lone LF stays in
// its line, a final line end adds no empty line and the empty text gives no lines.
std::vector<std::string> FILETOARRAY(std::string_view text);

}  // namespace vido
