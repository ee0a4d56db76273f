#pragma once
// What the program installs of the setup screens before the start: the login the login
// loop runs, and the settings dialog of the first run.

#include <memory>

#include "vido/shell/appconfig.h"

namespace vido {

// Shows the login dialog once over the desktop; true when a user logged in (SysUsr holds
// the user's row). For vido::SetLoginDialog.
bool RunLogin();

// The settings dialog for APPCONFIG's first run, on the desktop without an owner. For
// vido::SetPostavkaDialogFactory.
std::unique_ptr<PostavkaDialog> NewPostavkaDialog();

}  // namespace vido
