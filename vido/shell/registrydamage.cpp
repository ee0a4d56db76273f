#include "vido/shell/registrydamage.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/registry/registry.h"
#include "runtime/errorlog.h"
#include "runtime/ui.h"

namespace vido {

std::string RegistryDamageMessage(const std::string& keptAs) {
    if (keptAs.empty())
        return "Datoteka podesavanja je ostecena i izmene se ne mogu sacuvati.\r\n"
               "Program radi sa podesavanjima koja je mogao da procita.";
    return "Datoteka podesavanja je bila ostecena. Sacuvana je kao\r\n" + keptAs +
           "\r\nProgram nastavlja sa podesavanjima koja je mogao da procita.";
}

void InstallRegistryDamageReport() {
    platform::registry::SetDamageReport(
        [](const std::string& file, const std::string& fault, const std::string& keptAs) {
            rt::ErrorLog(
                "registry: " + file + " cannot be read whole (" + fault + ")" +
                (keptAs.empty() ? "; left in place, changes are refused" : "; kept as " + keptAs));
            QCoreApplication* app = QCoreApplication::instance();
            if (!app) return;
            const std::string text = RegistryDamageMessage(keptAs);
            QMetaObject::invokeMethod(
                app, [text] { rt::MsgBox(text, "Paznja"); }, Qt::QueuedConnection);
        });
}

}  // namespace vido
