/*
 * Draws one 24 x 24 status lamp on a transparent pixmap. The lamp is a black-edged disc of radius
 * 6 at the centre, bright red when lit and dark red when not, with eight yellow rays around it
 * only when lit.
 */
#include "vido/sale/statuslamp.h"

#include <QPainter>

#include <cmath>

namespace vido {

QPixmap LampBitmap(bool lit) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (lit) {
        p.setPen(QPen(QColor(255, 220, 0), 2));
        for (int i = 0; i < 8; ++i) {
            // The rays are 45 degrees apart. They run from radius 7 to 11, so they clear the
            // disc's radius of 6 and end at pixel 23, inside the square.
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)),
                       QPointF(12 + 11 * std::cos(a), 12 + 11 * std::sin(a)));
        }
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(lit ? QColor(255, 40, 40) : QColor(100, 20, 20));
    p.drawEllipse(QPointF(12, 12), 6, 6);
    return pm;
}

}  // namespace vido
