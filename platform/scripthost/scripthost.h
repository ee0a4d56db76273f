#pragma once
// Stands in for Windows Script Host on the one script the program writes: the install
// script of a downloaded update. It knows exactly that script's statements (the shell
// object opening the update folder, each file's modification date, the file-system
// object copying the libraries and programs into the program folder) and nothing else:
// a script with any other line is refused before anything is done.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::scripthost {

// One statement to carry out, in script order.
struct Action {
    enum Kind { SetDate, CopyFiles } kind = SetDate;
    std::filesystem::path file;  // SetDate: the file
    std::time_t when = 0;        // SetDate: its new modification time
    std::filesystem::path from;  // CopyFiles: the folder and the extension of the mask
    std::string extension;       //   ("dll" for "*.dll"), matched without case, or
    std::string name;            //   one file's plain name (extension then empty)
    std::filesystem::path to;    // CopyFiles: the target folder
};

// "YYYY/MM/DD hh:mm:ss AM|PM" as local time. Hours 00 to 12: 12 AM and 00 AM are
// midnight, 12 PM and 00 PM noon (the script writes noon as 00 PM).
std::optional<std::time_t> ParseModifyDate(std::string_view text);

// The statements of the script text, checked against the folders and files they name;
// nullopt with the reason in *error for any line that is not one of them.
std::optional<std::vector<Action>> ReadScript(std::string_view text, std::string* error);

// Carries the statements out. Copies go to a temporary name in the target folder and are
// renamed over the old file, keeping the source's modification time (and an existing
// target's permissions). False with the reason at the first failure.
bool Apply(const std::vector<Action>& actions, std::string* error);

// The program: one argument, the script's path. 0 done, 1 failed while applying,
// 2 refused (nothing changed), 64 wrong arguments.
int Main(int argc, char** argv);

}  // namespace platform::scripthost
