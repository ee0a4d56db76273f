#pragma once
// How the library reaches the user without depending on a GUI toolkit: the program
// installs a host (a real message box and wait cursor), tests install a recorder. With
// nothing installed, messages go to standard error.

#include <string>

namespace rt {

class UiHost {
public:
    virtual ~UiHost() = default;
    // The platform's plain modal box: one button, CR LF breaks lines.
    virtual void MsgBox(const std::string& text, const std::string& title) = 0;
    // Wait pointer on (true) or back to the normal pointer (false).
    virtual void WaitPointer(bool on) = 0;
};

// Installs a host and returns the previous one (nullptr = standard error).
UiHost* InstallUiHost(UiHost* host);
UiHost* CurrentUiHost();

void MsgBox(const std::string& text, const std::string& title = "Paznja");
void WaitPointer(bool on);

}  // namespace rt
