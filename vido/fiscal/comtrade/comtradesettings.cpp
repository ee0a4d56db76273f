/*
 * Reads the answer limit in seconds from the program's INI settings file on each call; 2.5 gives
 * 2500 ms.
 */
#include "vido/fiscal/comtrade/comtradesettings.h"

#include <QSettings>

#include "vido/shell/settings.h"

namespace vido::comtrade {

int AnswerLimitMs() {
    QSettings ini(Settings().FileName(), QSettings::IniFormat);
    bool ok = false;
    const double s = ini.value(kAnswerLimitKey, kDefaultAnswerLimit).toDouble(&ok);
    return ok && s > 0 ? int(s * 1000) : kDefaultAnswerLimit * 1000;
}

}  // namespace vido::comtrade
