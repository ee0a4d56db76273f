#pragma once
// How the library reaches the user without depending on a GUI toolkit: the program
// installs a host (a real message box and wait cursor), tests install a recorder. With
// nothing installed, messages go to standard error.

#include <set>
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

// While one lives, a box whose text equals one already shown under it is not shown again: a
// silent device fails every exchange of one operation with the same text, and the cashier
// needs to read it once. The title does not count: a driver's names the command that failed.
// Scopes nest; an inner one shares what the outermost saw.
class SameBoxOnce {
public:
    SameBoxOnce();
    ~SameBoxOnce();
    SameBoxOnce(const SameBoxOnce&) = delete;
    SameBoxOnce& operator=(const SameBoxOnce&) = delete;

private:
    std::set<std::string> shown_;
    std::set<std::string>* previous_;
};

// Every box shows again while one lives, even under a SameBoxOnce: a dialog the cashier
// works in answers each wrong entry with its own box, and a box that is the cashier's wait
// (load paper, then OK) comes back for every round.
class EveryBox {
public:
    EveryBox();
    ~EveryBox();
    EveryBox(const EveryBox&) = delete;
    EveryBox& operator=(const EveryBox&) = delete;

private:
    std::set<std::string>* previous_;
};

}  // namespace rt
