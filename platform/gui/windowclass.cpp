/*
 * Stores a class name as a Qt dynamic property on the widget and reads it back, falling back to
 * the meta-object's class name when none was set.
 */
#include "platform/gui/windowclass.h"

#include <QVariant>
#include <QWidget>

namespace platform {

namespace {
constexpr const char* kClassProperty = "vidoWindowClass";
}

void SetWindowClass(QWidget* w, const std::string& className) {
    if (w) w->setProperty(kClassProperty, QString::fromStdString(className));
}

std::string WindowClass(const QWidget* w) {
    if (!w) return {};
    QVariant v = w->property(kClassProperty);
    return v.isValid() ? v.toString().toStdString() : std::string(w->metaObject()->className());
}

}  // namespace platform
