#include "vido/fiscal/posnet/posnetsettings.h"

#include <QSettings>

#include "vido/shell/settings.h"

namespace vido::posnet {

namespace {

int Seconds(const char* key, int fallback) {
    QSettings ini(Settings().FileName(), QSettings::IniFormat);
    bool ok = false;
    int s = ini.value(key, fallback).toInt(&ok);
    return ok && s > 0 ? s : fallback;
}

}  // namespace

int ReportWait() { return Seconds(kReportWaitKey, kDefaultReportWait); }
int StatusWait() { return Seconds(kStatusWaitKey, kDefaultStatusWait); }

}  // namespace vido::posnet
