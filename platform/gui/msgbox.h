#pragma once
// The platform's plain modal message box (one button, CR LF breaks lines), and the Qt host
// behind rt::MsgBox / rt::WaitPointer that the program installs at start.

#include <string>

#include "runtime/ui.h"

class QWidget;

namespace platform {

// Shows the box modally over the application window (or the active window) and returns
// when it is closed.
void MsgBox(const std::string& text, const std::string& title = "Paznja");

// A printout in a box: its lines in a fixed-pitch font, so columns stand under each other.
// Under the Qt host the box itself; under any other host (a test's recorder, standard
// error) the plain message.
void PrintoutBox(const std::string& text, const std::string& title = "Paznja");

class QtUiHost : public rt::UiHost {
public:
    void MsgBox(const std::string& text, const std::string& title) override;
    // Wait cursor on/off; nested calls are counted, so the pointer comes back only when
    // every "on" has had its "off".
    void WaitPointer(bool on) override;
    int WaitDepth() const { return waitDepth_; }

private:
    int waitDepth_ = 0;
};

// Installs a process-wide QtUiHost and returns it (installing again returns the same one).
QtUiHost* InstallQtUiHost();

}  // namespace platform
