/*
 * Implements the picture button declared alongside it. The constructor places and styles the
 * label, and Create must follow once Caption and the size are set, because it loads the icon at
 * the widget's smaller side and records the background colour that hovering switches away from.
 * Enter and leave swap the background between ColorBg and ColorSelect. A left press sets pressed_,
 * and the matching release inside the rectangle calls Activate with the point in y-up coordinates.
 * Focus changes repaint, so paintEvent can add or drop the focus frame.
 */
#include "vido/controls/ticon.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "platform/gui/colors.h"
#include "platform/gui/geometry.h"
#include "platform/gui/resources.h"

namespace vido {

TIcon::TIcon(QWidget* parent, QPoint pos, QSize size, const PresParams& pp) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::TabFocus);
    ApplyPresParams(this, pp);
    if (!size.isEmpty()) platform::SetPosAndSize(this, pos, size);
}

void TIcon::SetTabStop(bool on) { setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus); }

TIcon* TIcon::Create() {
    // The icon's side is the smaller dimension, so 40x24 gives 24; a widget not yet sized (side 0
    // or less) falls back to 32.
    const int side = std::min(width(), height());
    setPixmap(platform::ResIconPixmap(Caption, side > 0 ? side : 32));
    // The nearest ancestor that paints its own background gives the colour; at the top of
    // the tree without one, the palette's window colour.
    QColor c = QApplication::palette().color(QPalette::Window);
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (w->autoFillBackground()) {
            c = w->palette().color(QPalette::Window);
            break;
        }
    ColorBg = platform::GraMakeRGBColor(c.red(), c.green(), c.blue());
    ColorSelect = 15;
    platform::SetBackground(this, ColorBg);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    return this;
}

void TIcon::enterEvent(QEnterEvent* e) {
    QLabel::enterEvent(e);
    hovered_ = true;
    platform::SetBackground(this, ColorSelect);
}

void TIcon::leaveEvent(QEvent* e) {
    QLabel::leaveEvent(e);
    hovered_ = false;
    platform::SetBackground(this, ColorBg);
}

void TIcon::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        pressed_ = true;
        e->accept();
        return;
    }
    QLabel::mousePressEvent(e);
}

void TIcon::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(e);
        return;
    }
    // A click needs both the press and the release on the button; pressed_ is cleared either way,
    // so a later stray release does nothing.
    const bool click = pressed_ && rect().contains(e->position().toPoint());
    pressed_ = false;
    e->accept();
    if (!click) return;
    // Activate receives the release point converted to the program's y-up coordinates against the
    // button's height.
    const QPoint p = platform::FromQtPoint(e->position().toPoint(), height());
    if (Activate) Activate(p, this);
}

void TIcon::FocusIn() { update(); }
void TIcon::FocusOut() { update(rect()); }

void TIcon::focusInEvent(QFocusEvent* e) {
    QLabel::focusInEvent(e);
    FocusIn();
}

void TIcon::focusOutEvent(QFocusEvent* e) {
    QLabel::focusOutEvent(e);
    FocusOut();
}

void TIcon::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    // The focus frame is drawn over the label's icon, inset one pixel, and only while focused.
    if (!hasFocus()) return;
    QPainter p(this);
    QStyleOptionFocusRect o;
    o.initFrom(this);
    o.rect = QRect(1, 1, width() - 2, height() - 2);  // (1, 1) to (w - 2, h - 2)
    o.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
}

}  // namespace vido
