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
// (when given) says why. Waits as every wait on a device does (DeviceWait): a window past a
// moment, the cashier's keys kept for afterwards.
std::optional<std::string> SettledFile(const std::string& path, int settleMs = 100,
                                       std::size_t maxBytes = kAnswerBytes,
                                       std::string* refused = nullptr);

// The box text for an answer file that was refused.
std::string RefusedAnswerText(const std::string& path, const std::string& why);

// Why a file did not go where a command file is written: a folder with files stands there,
// and what to do about it.
std::string FolderInPlaceText(const std::string& path);

// The cause, for the box of a request file that did not reach a device program's folder (why
// as the writing functions below give it): nothing was sent. The caller adds what to do.
std::string NotPlacedText(const std::string& why);

// A system error number in the cashier's words ("disk je samo za citanje").
std::string ReasonText(int err);

// What to do once a file did not go: a command again, or the sale's End.
inline constexpr const char* kFixAndRetry = "Otklonite uzrok, pa ponovite.";
inline constexpr const char* kFixAndEnd =
    "Racun je ostao otvoren: otklonite uzrok, pa pritisnite End.";

// The folder where the file-based drivers write a file before they move it into the folder
// a device program watches (SysApp:Path + "/Temp"), so that it arrives there complete and
// only under its own name.
std::string StagingFolder();

// How a file went into a folder: written, refused because a plain file of that name is
// still there, refused because a subfolder on the way is a link, or not written.
enum class Placed { Done, Occupied, Failed, LinkedFolder };

// Each of the writing functions below sets *why (when given), for a placing that Failed, to
// the folder and the reason ("/mnt/kasa: na disku nema mesta"), or to what stands in the
// file's way and what to do. Every file is made with the same mode (0666 less the umask),
// by whichever route it goes.

// Writes bytes as folder/name (name as InFolder takes it; the folders below folder are
// opened without following a link), so that no other name ever shows there and the name
// shows only the whole file: a new file without a name is made in its folder and linked
// under the name once complete; where the file system makes no such files (shares, USB
// disks), a new file is written in the driver's own subfolder ".vido-temp" of folder and
// renamed into place. That subfolder is used only when it is ours and open to no other
// account (made when missing, never reached through a link); what else stands under its
// name is removed, or where it cannot be, a folder of our own is made for the one placing.
// Whatever stands under the name and is no plain file (a link, a pipe, an empty folder) is
// removed first: nothing is ever written through it. A plain file there is replaced, or
// kept when keepPlain (Occupied then).
Placed PlaceFile(const std::string& folder, const std::string& name, std::string_view bytes,
                 bool keepPlain = false, std::string* why = nullptr);

// Writes bytes into the staging folder under the last part of name, moves that file into
// folder/name (MoveStaged, copying where the staging folder is on another file system). A
// placing that failed leaves the staged file when keepFailed (it is still the only copy of
// what was to go). Failed, with nothing written, when name is no plain name or folder is
// empty.
Placed StageAndCopy(const std::string& folder, const std::string& name, std::string_view bytes,
                    bool keepFailed = false, bool keepPlain = false, std::string* why = nullptr);

// The two steps of StageAndCopy for a driver that records between them. StageFile: bytes
// as the staged file of name (its last part), replacing one left there; false when it
// could not be written.
bool StageFile(const std::string& name, std::string_view bytes, std::string* why = nullptr);
// Moves the staged file of name into folder/name in one step: the file is either still
// staged or in the folder under its name, never both, never half. Where the staging folder
// is on another file system it is copied (as PlaceFile writes, the staged copy deleted once
// it is there) only when copy; otherwise Failed and *otherDisk set. The staged file stays
// when the move failed.
Placed MoveStaged(const std::string& folder, const std::string& name, std::string_view bytes,
                  bool keepPlain, bool copy = true, bool* otherDisk = nullptr,
                  std::string* why = nullptr);
// The staged file of name, when a plain file of at most maxBytes stands there; none
// otherwise. *unreadable is set when the staging folder itself cannot be read.
std::optional<std::string> StagedBytes(const std::string& name, std::size_t maxBytes,
                                       bool* unreadable = nullptr);
// folder/name (the folders below folder not followed through a link), when a plain file
// of at most maxBytes stands there; none otherwise.
std::optional<std::string> FileBytes(const std::string& folder, const std::string& name,
                                     std::size_t maxBytes);

// Takes a request back out of the folder a device program watches: true when it was still
// there and is gone now, so the program never took it; false when it had been taken.
bool WithdrawFile(const std::string& path);

// Removes what stands under path; true when nothing is left there.
bool ClearFile(const std::string& path);

// How long to pause before the next look at an answer after look number `look` (1-based):
// a few ms at first, doubling, then everyMs. A device program answers most requests within a
// moment; looking only every everyMs would make each exchange last that long, and each show
// the wait's window for a flash.
int LookPauseMs(int look, int everyMs);

// Sleeps ms as a step of a wait on the device (DeviceWait::Pause): windows repaint, the wait's
// window shows past a moment, the cashier's keys are kept for afterwards.
void PauseRepainting(int ms);

// How a file without a name is opened in a folder (openat of "." with these flags); a test
// puts a file system that refuses such files in place of the system's. nullptr: the system.
using UnnamedOpen = int (*)(int dirFd, int flags, unsigned mode);
void SetUnnamedOpen(UnnamedOpen open);

// Called with the path of a file written in the driver's own subfolder, right before it is
// renamed into place; a test does there what another account could. nullptr: nothing.
using BeforeRename = void (*)(const std::string& path);
void SetBeforeRename(BeforeRename hook);

}  // namespace vido
