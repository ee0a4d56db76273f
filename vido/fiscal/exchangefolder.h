#pragma once
// Folders that a device maker's program watches (the exchange folders of the file-based
// drivers). Their names come from the settings row, usually written for Windows
// ("C:\FisCtt"): a back-slash separates names and a drive letter stands for a folder of
// this machine, kept in the program's settings file ("fiscal/drive_c"; default the
// program's working folder, SysApp:Path). Names keep their exact case.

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

// The whole file once its size has stayed the same for settleMs (a writer still at it
// has had time to add its next piece); none while the file does not exist. Waits without
// taking user input; windows still repaint.
std::optional<std::string> SettledFile(const std::string& path, int settleMs = 100);

// The folder where the file-based drivers write a file before they copy it into the folder
// a device program watches (SysApp:Path + "/Temp"), so that it arrives there complete.
std::string StagingFolder();

// Writes bytes as name into the staging folder, copies the file into folder and deletes
// the staged copy; true when the copy arrived. A copy that failed leaves the staged file
// when keepFailed (it is still the only copy of what was to go). False, with nothing
// written, when name is no plain name or folder is empty.
bool StageAndCopy(const std::string& folder, const std::string& name, std::string_view bytes,
                  bool keepFailed = false);

// Takes a request back out of the folder a device program watches: true when it was still
// there and is gone now, so the program never took it; false when it had been taken.
bool WithdrawFile(const std::string& path);

// Removes what stands under path; true when nothing is left there.
bool ClearFile(const std::string& path);

// Sleeps ms in short steps, repainting windows but taking no user input.
void PauseRepainting(int ms);

}  // namespace vido
