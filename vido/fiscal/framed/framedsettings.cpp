/*
 * Reads the operator's number and password from the program's settings file in INI form, afresh on
 * each call, falling back to the device defaults.
 */
#include "vido/fiscal/framed/framedsettings.h"

#include <QSettings>

#include "runtime/text.h"
#include "vido/shell/settings.h"

namespace vido::framed {

std::string FpSetting(const char* key, const char* fallback) {
    QSettings ini(Settings().FileName(), QSettings::IniFormat);
    std::string value = ini.value(key, QString::fromUtf8(fallback)).toString().toStdString();
    value = rt::AllTrim(value);
    // A key that is present but blank or only whitespace also gives the fallback.
    return value.empty() ? fallback : value;
}

std::string FpOperator() { return FpSetting(kOperatorKey, kDefaultOperator); }
std::string FpPassword() { return FpSetting(kPasswordKey, kDefaultPassword); }

}  // namespace vido::framed
