/*
 * Writes a widget's image to the build's screenshots folder and gives back its path.
 */
#include "tests/support/screenshot.h"

#include "tests/support/buildfolder.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace vt {

QString SaveScreenshot(QWidget* widget, const QString& name) {
    QString dir = BuildDir() + "/screenshots";
    // Creates the folder on first use.
    QDir().mkpath(dir);
    QString file = dir + "/" + name + ".png";
    return widget->grab().save(file, "PNG") ? file : QString();
}

}  // namespace vt
