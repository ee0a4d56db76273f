/*
 * Reports a settings file the registry store could not read whole. The report installed here logs
 * the file, the fault and each left-out entry at once, then posts the box built by
 * RegistryDamageMessage to the application's event loop.
 */
#include "vido/shell/registrydamage.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/registry/registry.h"
#include "runtime/errorlog.h"
#include "runtime/ui.h"

namespace vido {

std::string RegistryDamageMessage(const std::string& keptAs,
                                  const std::vector<std::string>& leftOut) {
    // An empty keptAs means the file stayed in place, so the text says changes cannot be saved;
    // otherwise it names where the file was kept.
    std::string text = keptAs.empty()
                           ? "Datoteka podesavanja je ostecena i izmene se ne mogu sacuvati.\r\n"
                             "Program radi sa podesavanjima koja je mogao da procita."
                           : "Datoteka podesavanja je bila ostecena. Sacuvana je kao\r\n" + keptAs +
                                 "\r\nProgram nastavlja sa podesavanjima koja je mogao da procita.";
    if (!leftOut.empty()) text += "\r\nIzostavljeno je (ime nije ispravno zapisano):";
    for (const std::string& entry : leftOut) text += "\r\n" + entry;
    return text;
}

void InstallRegistryDamageReport() {
    platform::registry::SetDamageReport([](const std::string& file, const std::string& fault,
                                           const std::string& keptAs,
                                           const std::vector<std::string>& leftOut) {
        rt::ErrorLog(
            "registry: " + file + " cannot be read whole (" + fault + ")" +
            (keptAs.empty() ? "; left in place, changes are refused" : "; kept as " + keptAs));
        for (const std::string& entry : leftOut)
            rt::ErrorLog("registry: " + file + ": " + entry + " left out, name not UTF-8");
        QCoreApplication* app = QCoreApplication::instance();
        // Without an application object there is no event loop to post to, so only the log lines
        // are written.
        if (!app) return;
        const std::string text = RegistryDamageMessage(keptAs, leftOut);
        // Queued, the box opens only after the report returns to its caller; text is captured by
        // value, since the report's arguments are gone by then.
        QMetaObject::invokeMethod(
            app, [text] { rt::MsgBox(text, "Paznja"); }, Qt::QueuedConnection);
    });
}

}  // namespace vido
