/*
 * Fits a widget's text to its room by stepping its font size down. TextRect finds where a label or
 * line edit draws its text. FitFont tests one line of sample, and FitWrappedFont tests a label's
 * own wrapped text. Each passes its test to Shrink and measures the room once, so every smaller
 * font is compared with the same rectangle.
 */
#include "vido/controls/textfit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace vido {

namespace {
constexpr int kLineEditMargin = 2;  // the entry field's own gap on each side of its text

// Steps the widget's font down (same family and weight, never below minPoint) until fits
// says yes.
template <class Fits>
void Shrink(QWidget* w, int minPoint, Fits fits) {
    QFont f = w->font();
    // pointSize is not positive when the font was given in pixels.
    if (f.pointSize() > 0) {
        while (!fits(f) && f.pointSize() > minPoint) f.setPointSize(f.pointSize() - 1);
    } else {  // a font given in pixels
        // Points become pixels at 4/3 with integer division: minPoint 8 gives a floor of 10
        // pixels.
        const int least = minPoint * 4 / 3;
        while (!fits(f) && f.pixelSize() > least) f.setPixelSize(f.pixelSize() - 1);
    }
    // If no size fits, the font is left at the floor.
    w->setFont(f);
}
}  // namespace

QRect TextRect(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        const int m = l->margin();
        return l->contentsRect().adjusted(m, m, -m, -m);
    }
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.rect = e->rect();
        // With a frame, the style takes its width off the contents.
        opt.lineWidth =
            e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
        const QMargins tm = e->textMargins();
        return r.marginsRemoved(tm).adjusted(kLineEditMargin, 0, -kLineEditMargin, 0);
    }
    return w->contentsRect();
}

void FitFont(QWidget* w, const QString& sample, int minPoint) {
    const QRect room = TextRect(w);
    Shrink(w, minPoint, [&](const QFont& font) {
        const QFontMetrics fm(font);
        // Both the sample's width and one line's height must fit.
        return fm.horizontalAdvance(sample) <= room.width() && fm.height() <= room.height();
    });
}

void FitWrappedFont(QLabel* l, int minPoint) {
    const QRect room = TextRect(l);
    // Word wrap makes boundingRect break the text at the room's width, so only the height can
    // overflow.
    const int flags = int(l->alignment()) | Qt::TextWordWrap;
    Shrink(l, minPoint, [&](const QFont& font) {
        const QRect need = QFontMetrics(font).boundingRect(room, flags, l->text());
        return need.width() <= room.width() && need.height() <= room.height();
    });
}

}  // namespace vido
