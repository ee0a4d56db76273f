#include "vido/fiscal/hcpbest/hcpbestsettings.h"

#include <QSettings>

#include "vido/shell/settings.h"

namespace vido::hcpbest {

namespace {

int Millis(const char* key, int fallback) {
    QSettings ini(Settings().FileName(), QSettings::IniFormat);
    bool ok = false;
    int ms = ini.value(key, fallback).toInt(&ok);
    return ok && ms > 0 ? ms : fallback;
}

}  // namespace

int ConnectWait() { return Millis(kConnectWaitKey, kDefaultConnectWait); }

int ReadWait() { return Millis(kReadWaitKey, kDefaultReadWait); }

}  // namespace vido::hcpbest
