#include "vido/fiscal/hcp/hcpsettings.h"

#include <QSettings>

#include "vido/shell/settings.h"

namespace vido::hcp {

int ReadWait() {
    QSettings ini(Settings().FileName(), QSettings::IniFormat);
    bool ok = false;
    int ms = ini.value(kReadWaitKey, kDefaultReadWait).toInt(&ok);
    return ok && ms > 0 ? ms : kDefaultReadWait;
}

}  // namespace vido::hcp
