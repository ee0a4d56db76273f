#pragma once
// Start-up check of the Windows regional settings and window-border metrics the program
// was laid out for. The values live in the registry (our stand-in here); with the user's
// consent wrong ones are rewritten. Off unless the setting startup/skipRegionalCheck is
// false: on this system the program's forms do not depend on those values.

namespace vido {

void APPINIT();

}  // namespace vido
