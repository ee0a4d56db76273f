#pragma once
// The login as the login loop sees it. The login dialog belongs to the setup screens,
// above the shell; the program installs it at start, tests install a double.

#include <functional>

namespace vido {

// Shows the login dialog once; true when a user name and password were accepted (then
// SysUsr holds the user's row), false when it was cancelled.
using LoginDialog = std::function<bool()>;
void SetLoginDialog(LoginDialog dialog);

// True when a user logged in; without a dialog installed nobody can.
bool LOGIN();

}  // namespace vido
