#pragma once
// Whole-file helpers. Contents are byte strings, read and written without any line-end
// or code-page conversion (bitmaps and device answer files go through here too).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vido {

// Every byte of the file; "" when it is missing, not a regular file (a folder) or cannot
// be read. Never throws.
std::string FILELOAD(const std::string& fileName);
// The same, but none when the file cannot be read (an empty file gives "").
std::optional<std::string> FileBytes(const std::string& fileName);

// Writes the bytes to a temporary file beside the target and renames it over the target,
// so a failed or interrupted save never leaves a half-written file. False on failure.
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
