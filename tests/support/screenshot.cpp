#include "tests/support/screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace vt {

QString SaveScreenshot(QWidget* widget, const QString& name) {
    QString dir = qEnvironmentVariable("VIDO_BUILD_DIR", QDir::currentPath()) + "/screenshots";
    QDir().mkpath(dir);
    QString file = dir + "/" + name + ".png";
    return widget->grab().save(file, "PNG") ? file : QString();
}

}  // namespace vt
