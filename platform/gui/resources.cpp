#include "platform/gui/resources.h"

#include <QFile>
#include <QString>

// The resource file lives in a static library: register it before the first lookup, since
// nothing else pulls its object file in.
static void InitGuiResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(gui);
        return true;
    }();
    (void)done;
}

namespace platform {

namespace {

QPixmap Load(const QString& path) {
    InitGuiResources();
    return QFile::exists(path) ? QPixmap(path) : QPixmap();
}

}  // namespace

QIcon ResIcon(int n) {
    QPixmap p = Load(QString(":/vido/icon_%1.png").arg(n));
    return p.isNull() ? QIcon() : QIcon(p);
}

QPixmap ResIconPixmap(int n, int size) {
    QPixmap p = Load(QString(":/vido/icon_%1.png").arg(n));
    if (p.isNull() || p.width() == size) return p;
    return p.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QPixmap ResBitmap(int n) { return Load(QString(":/vido/bmp_%1.png").arg(n)); }
QPixmap ResPng(int n) { return Load(QString(":/vido/png_%1.png").arg(n)); }

}  // namespace platform
