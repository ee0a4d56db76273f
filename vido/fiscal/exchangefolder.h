#pragma once
// Folders that a device maker's program watches (the exchange folders of the file-based
// drivers). Their names come from the settings row, usually written for Windows
// ("C:\FisCtt"): a back-slash separates names and a drive letter stands for a folder of
// this machine, kept in the program's settings file ("fiscal/drive_c"; default the
// program's working folder, SysApp:Path). Names keep their exact case.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vido {

// Settings key of the folder a drive letter stands for ("fiscal/drive_c").
std::string DriveKey(char letter);

// The local folder a device-file setting names; "" for an empty setting. A name that
// begins with "\" stands on drive C, one with "/" is this machine's own, a relative name
// is taken inside the working folder. "" as well when a name below a drive or the working
// folder would climb out of it ("." or "..").
std::string ExchangeFolder(std::string_view setting);

// folder + "/" + name, where name is a file name or a path below the folder written with
// either separator; none when it is empty, absolute or climbs out ("..", "."), or when
// there is no folder.
std::optional<std::string> InFolder(const std::string& folder, std::string_view name);

// Why an answer file was not read, for the cashier's box.
inline constexpr const char* kNotPlainFile = "nije obican fajl";
inline constexpr const char* kTooLarge = "prevelik";
inline constexpr const char* kStillGrowing = "i dalje se upisuje";

// The longest answer of one line a device program writes.
inline constexpr std::size_t kAnswerBytes = 4096;
// The largest article list a device's article memory fills: 20 000 articles of at most
// 256 bytes each (the devices hold a few thousand).
inline constexpr std::size_t kListBytes = 20'000 * 256;
// How long a writer may keep adding to an answer before it is refused.
inline constexpr int kGrowLimitMs = 3000;

// The whole file once its size has stayed the same for settleMs (a writer still at it
// has had time to add its next piece); none while the file does not exist. Only a plain
// file of one name is read (a link, a folder or a pipe is never opened), of at most
// maxBytes, and only one that settles within kGrowLimitMs: otherwise none, and refused
// (when given) says why. Waits without taking user input; windows still repaint.
std::optional<std::string> SettledFile(const std::string& path, int settleMs = 100,
                                       std::size_t maxBytes = kAnswerBytes,
                                       std::string* refused = nullptr);

// The box text for an answer file that was refused.
std::string RefusedAnswerText(const std::string& path, const std::string& why);

// The folder where the file-based drivers write a file before they copy it into the folder
// a device program watches (SysApp:Path + "/Temp"), so that it arrives there complete.
std::string StagingFolder();

// How a file went into a folder: written, refused because a plain file of that name is
// still there, or not written.
enum class Placed { Done, Occupied, Failed };

// Writes bytes as folder/name (name as InFolder takes it): into a new plain file made in
// the folder, which then takes the name. Whatever stands under the name and is no plain
// file (a link, a pipe, an empty folder) is removed first: nothing is ever written through
// it. A plain file there is replaced, or kept when keepPlain (Occupied then).
Placed PlaceFile(const std::string& folder, const std::string& name, std::string_view bytes,
                 bool keepPlain = false);

// Writes bytes as name into the staging folder, places them into folder (PlaceFile) and
// deletes the staged copy. A placing that failed leaves the staged file when keepFailed
// (it is still the only copy of what was to go). Failed, with nothing written, when name
// is no plain name or folder is empty.
Placed StageAndCopy(const std::string& folder, const std::string& name, std::string_view bytes,
                    bool keepFailed = false, bool keepPlain = false);

// Takes a request back out of the folder a device program watches: true when it was still
// there and is gone now, so the program never took it; false when it had been taken.
bool WithdrawFile(const std::string& path);

// Removes what stands under path; true when nothing is left there.
bool ClearFile(const std::string& path);

// Sleeps ms in short steps, repainting windows but taking no user input.
void PauseRepainting(int ms);

}  // namespace vido
