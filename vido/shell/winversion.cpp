/*
 * Reads the registry version text and reports whether it sorts after "5.1"; a non-text value
 * counts as not newer.
 */
#include "vido/shell/winversion.h"

#include <string>

#include "vido/data/regentry.h"

namespace vido {

bool NewerThanXp() {
    const rt::Value version = REGREADENTRY(
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion");
    return version.IsText() && version.Text() > std::string("5.1");
}

}  // namespace vido
