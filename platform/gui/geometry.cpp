/*
 * Converts between the program's bottom-left, y-upwards placement and Qt's top-left geometry, and
 * applies it to widgets. Every conversion flips y against ParentHeight (the parent's height for a
 * child, the primary screen's for a window), read at the moment of each call. SetSize keeps the
 * lower-left corner by reading CurrentPos first.
 */
#include "platform/gui/geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

QSize DesktopSize() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize(1024, 768);
}

int ParentHeight(const QWidget* w) {
    if (w && !w->isWindow() && w->parentWidget()) return w->parentWidget()->height();
    return DesktopSize().height();
}

// Example: bottom-left (10, 20) with size 50 x 30 in a parent 200 high gives top 200 - (20 + 30) =
// 150, so QRect(10, 150, 50, 30); FromQtRect turns it back into (10, 20).
QRect ToQtRect(QPoint bl, QSize size, int parentHeight) {
    return QRect(bl.x(), parentHeight - (bl.y() + size.height()), size.width(), size.height());
}

QPoint FromQtRect(const QRect& r, int parentHeight) {
    return QPoint(r.x(), parentHeight - (r.y() + r.height()));
}

void SetPos(QWidget* w, QPoint bl) { SetPosAndSize(w, bl, w->size()); }

void SetPosAndSize(QWidget* w, QPoint bl, QSize size) {
    QRect r = ToQtRect(bl, size, ParentHeight(w));
    // For a window, Qt's move and pos count the frame while setGeometry does not, so windows are
    // resized and moved, matching the pos() that CurrentPos reads.
    if (w->isWindow()) {
        w->resize(r.size());
        w->move(r.topLeft());
    } else {
        w->setGeometry(r);
    }
}

void SetSize(QWidget* w, QSize size) { SetPosAndSize(w, CurrentPos(w), size); }

QPoint CurrentPos(const QWidget* w) {
    QRect r = w->isWindow() ? QRect(w->pos(), w->size()) : w->geometry();
    return FromQtRect(r, ParentHeight(w));
}

QSize CurrentSize(const QWidget* w) { return w->size(); }

QPoint ToQtPoint(QPoint p, int height) { return QPoint(p.x(), height - 1 - p.y()); }
QPoint FromQtPoint(QPoint p, int height) { return QPoint(p.x(), height - 1 - p.y()); }

QPoint CenterPos(QSize size, QSize outer) {
    // Integer division cuts toward zero, also for a size larger than the outer one.
    return QPoint((outer.width() - size.width()) / 2, (outer.height() - size.height()) / 2);
}

void CenterControl(QWidget* w) {
    QWidget* parent = w->parentWidget();
    QRect outer;
    if (w->isWindow()) {
        if (parent && parent->window()->isVisible()) {
            QWidget* pw = parent->window();
            outer = QRect(pw->pos(), pw->size());
        } else {
            outer = QRect(QPoint(0, 0), DesktopSize());
        }
    } else {
        outer = QRect(QPoint(0, 0), parent ? parent->size() : DesktopSize());
    }
    QPoint off = CenterPos(w->size(), outer.size());
    w->move(outer.topLeft() + off);
}

}  // namespace platform
