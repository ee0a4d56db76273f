#include "vido/fiscal/framed/framedsettings.h"

#include <QSettings>

#include "runtime/text.h"
#include "vido/shell/settings.h"

namespace vido::framed {

namespace {

std::string Read(const char* key, const char* fallback) {
    QSettings ini(Settings().FileName(), QSettings::IniFormat);
    std::string value = ini.value(key, QString::fromUtf8(fallback)).toString().toStdString();
    value = rt::AllTrim(value);
    return value.empty() ? fallback : value;
}

}  // namespace

std::string FpOperator() { return Read(kOperatorKey, kDefaultOperator); }
std::string FpPassword() { return Read(kPasswordKey, kDefaultPassword); }

}  // namespace vido::framed
