// Draws the program's numbered icons and bitmaps (run once; output is committed as PNGs).
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <functional>

// Paints a fixed set of icons and small bitmaps with QPainter on the offscreen platform, and
// writes each one as a PNG into outDir. main takes outDir from the first argument, or uses the
// current directory, and sets it before any image is drawn. It then calls Save once per image.
// Save makes a transparent square canvas, runs the drawing lambda on it and writes name.png. The
// helpers below draw shared pieces; most use fixed coordinates that assume the 48-pixel canvas,
// while Tick and Label take a rectangle and so also serve the 20-pixel bitmaps.
static QString outDir;

static void Save(const QString& name, int size, const std::function<void(QPainter&)>& draw) {
    QImage img(size, size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is cleared to transparent before drawing.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p);
    // The painter is ended before saving, so all painting is finished on the image. The ".png"
    // suffix picks the file format.
    p.end();
    img.save(outDir + "/" + name + ".png");
}

// Draws text centred in r. The pixel size, not a point size, keeps the text the same number of
// pixels on every canvas.
static void Label(QPainter& p, const QRectF& r, const QString& t, QColor c, int px,
                  bool bold = true) {
    QFont f("DejaVu Sans");
    f.setPixelSize(px);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, t);
}

// A key's name on a light key cap, legible on any background the icon sits on.
static void KeyCap(QPainter& p, const QRectF& r, const QString& t) {
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(255, 255, 235));
    // The half-pixel inset puts the 1-pixel border on pixel centres, inside r, so the anti-aliased
    // edge stays crisp.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    Label(p, r, t, QColor(0, 0, 0), 12);
}

static void Gear(QPainter& p, QPointF c, double r, QColor col) {
    QPainterPath path;
    const int teeth = 8;
    // The gear is 16 segments of pi/8 each. Even segments run as a straight chord at radius r, odd
    // ones at 0.75r, and the jump between neighbours draws the radial tooth flanks. With r 12 the
    // teeth reach 12 and the gaps 9.
    for (int i = 0; i < teeth * 2; ++i) {
        double a0 = i * M_PI / teeth, a1 = (i + 1) * M_PI / teeth;
        double rr = (i % 2 == 0) ? r : r * 0.75;
        QPointF p0 = c + QPointF(rr * qCos(a0), rr * qSin(a0));
        QPointF p1 = c + QPointF(rr * qCos(a1), rr * qSin(a1));
        if (i == 0) path.moveTo(p0);
        else path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    // With OddEvenFill, the centre circle of radius 0.3r (3.6 when r is 12) is left unfilled as a
    // hole.
    path.addEllipse(c, r * 0.3, r * 0.3);
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(QPen(col.darker(140), 1));
    p.setBrush(col);
    p.drawPath(path);
}

static void Pen(QPainter& p, const QString& mark) {
    // A slanted pen over a sheet with a two-letter mark.
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 4, 30, 38));
    Label(p, QRectF(6, 22, 30, 18), mark, QColor(0, 70, 160), 13);
    // save and restore keep the shift and the 40-degree turn from reaching the caller's later
    // drawing. The pen body spans y -18 to 8, and the tip triangle starts at 8.
    p.save();
    p.translate(34, 16);
    p.rotate(40);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(230, 170, 30));
    p.drawRect(QRectF(-4, -18, 8, 26));
    QPolygonF tip({QPointF(-4, 8), QPointF(4, 8), QPointF(0, 16)});
    p.setBrush(QColor(240, 220, 180));
    p.drawPolygon(tip);
    p.restore();
}

static void NoEntry(QPainter& p) {
    p.setPen(QPen(QColor(140, 0, 0), 2));
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(QRectF(6, 6, 36, 36));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The bar is 24x6, centred on the disc centre at 24,24.
    p.drawRect(QRectF(12, 21, 24, 6));
}

static void Tick(QPainter& p, QRectF r, QColor c, double w) {
    QPainterPath t;
    // The stroke goes from the left edge at 55% of the height down to the bottom at 38% of the
    // width, then up to the top-right corner. For bmp_21's rectangle that is 5.5,10.4, then
    // 8.92,14, then 14.5,6.
    t.moveTo(r.left(), r.top() + r.height() * 0.55);
    t.lineTo(r.left() + r.width() * 0.38, r.bottom());
    t.lineTo(r.right(), r.top());
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(t);
}

static void Lamp(QPainter& p, QColor c) {
    // The gradient centre 20,18 sits up and to the left of the disc centre 24,24, so the highlight
    // falls there.
    QRadialGradient g(QPointF(20, 18), 20);
    g.setColorAt(0, c.lighter(170));
    g.setColorAt(1, c.darker(130));
    p.setPen(QPen(c.darker(200), 1.5));
    p.setBrush(g);
    p.drawEllipse(QRectF(6, 6, 36, 36));
}

static void Generic(QPainter& p, int n) {
    p.setPen(QPen(QColor(70, 90, 120), 1.5));
    p.setBrush(QColor(200, 215, 235));
    p.drawRoundedRect(QRectF(5, 5, 38, 38), 6, 6);
    // A numbered placeholder: a rounded square with n written in it.
    Label(p, QRectF(5, 5, 38, 38), QString::number(n), QColor(40, 60, 100), 14);
}

int main(int argc, char** argv) {
    // The platform is chosen when QApplication is built, so the variable must be set first. This
    // lets the tool run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    outDir = argc > 1 ? argv[1] : ".";
    QDir().mkpath(outDir);
    const int S = 48;

    Save("icon_120", S, [](QPainter& p) {  // cash register
        p.setPen(QPen(QColor(50, 50, 50), 1.5));
        p.setBrush(QColor(90, 110, 140));
        p.drawRect(QRectF(4, 24, 40, 18));
        p.setBrush(QColor(60, 70, 90));
        p.drawRect(QRectF(2, 40, 44, 5));
        p.setBrush(QColor(150, 220, 150));
        p.drawRect(QRectF(10, 6, 24, 12));
        Label(p, QRectF(10, 6, 24, 12), "123", QColor(0, 80, 0), 9);
        p.setBrush(QColor(90, 110, 140));
        p.drawRect(QRectF(18, 18, 8, 6));
        p.setBrush(Qt::white);
        // Two rows of four 6x4 keys at an 8-pixel pitch, from x 8 to 38 and at y 27 and 33.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c) p.drawRect(QRectF(8 + c * 8, 27 + r * 6, 6, 4));
    });
    Save("icon_121", S, [](QPainter& p) {  // padlock on a red folder
        p.setPen(QPen(QColor(120, 0, 0), 1.5));
        p.setBrush(QColor(210, 40, 40));
        p.drawRect(QRectF(3, 14, 42, 30));
        p.drawRect(QRectF(3, 9, 16, 6));
        p.setPen(QPen(QColor(90, 90, 90), 3));
        p.setBrush(Qt::NoBrush);
        // Arc angles are in sixteenths of a degree, so 0 to 180*16 is the upper half. Its ends sit
        // at y 22, where the lock body drawn next begins.
        p.drawArc(QRectF(17, 14, 14, 16), 0, 180 * 16);
        p.setPen(QPen(QColor(120, 90, 0), 1));
        p.setBrush(QColor(240, 200, 40));
        p.drawRect(QRectF(14, 22, 20, 16));
        p.setBrush(QColor(60, 40, 0));
        p.drawEllipse(QRectF(22, 27, 4, 4));
    });
    Save("icon_122", S, [](QPainter& p) {  // "Opcije" with gears
        Gear(p, QPointF(15, 15), 12, QColor(150, 150, 160));
        Gear(p, QPointF(33, 19), 9, QColor(200, 160, 60));
        Label(p, QRectF(0, 30, 48, 16), "Opcije", QColor(0, 50, 130), 11);
    });
    Save("icon_123", S, [](QPainter& p) { Pen(p, "PS"); });
    Save("icon_124", S, [](QPainter& p) { Pen(p, "DI"); });
    Save("icon_125", S, [](QPainter& p) {  // raised hand on a red button
        p.setPen(QPen(QColor(120, 0, 0), 1.5));
        p.setBrush(QColor(210, 30, 30));
        p.drawEllipse(QRectF(3, 3, 42, 42));
        p.setPen(QPen(QColor(120, 80, 40), 1));
        p.setBrush(QColor(250, 215, 170));
        p.drawRoundedRect(QRectF(15, 20, 18, 18), 5, 5);
        // Four fingers 4.5 apart. The first and last start 3 pixels lower than the middle two.
        for (int i = 0; i < 4; ++i)
            p.drawRoundedRect(QRectF(15 + i * 4.5, 9 + (i == 0 || i == 3 ? 3 : 0), 4, 16), 2, 2);
        p.drawRoundedRect(QRectF(9, 22, 8, 4), 2, 2);
    });
    Save("icon_126", S, [](QPainter& p) { NoEntry(p); });
    Save("icon_127", S, [](QPainter& p) {
        NoEntry(p);
        Tick(p, QRectF(24, 26, 20, 18), QColor(255, 255, 255), 6);
        Tick(p, QRectF(24, 26, 20, 18), QColor(20, 160, 20), 3.5);
    });
    Save("icon_128", S, [](QPainter& p) { Generic(p, 128); });
    Save("icon_129", S, [](QPainter& p) {  // banknotes "F5"
        // The notes are painted back to front, so i 0 ends on top. Each note further back is
        // shifted 3 right and 4 down and is lighter.
        for (int i = 2; i >= 0; --i) {
            p.setPen(QPen(QColor(30, 90, 30), 1));
            p.setBrush(QColor(120 + i * 30, 190, 120 + i * 20));
            p.drawRect(QRectF(3 + i * 3, 8 + i * 4, 34, 18));
        }
        p.setBrush(QColor(200, 230, 200));
        p.drawEllipse(QRectF(14, 18, 12, 10));
        KeyCap(p, QRectF(24, 31, 24, 16), "F5");
    });
    Save("icon_130", S, [](QPainter& p) {  // cheque "F6"
        p.setPen(QPen(QColor(60, 60, 120), 1));
        p.setBrush(QColor(220, 230, 250));
        p.drawRect(QRectF(2, 8, 44, 22));
        p.setPen(QPen(QColor(100, 100, 160), 1));
        p.drawLine(QPointF(6, 16), QPointF(30, 16));
        p.drawLine(QPointF(6, 22), QPointF(24, 22));
        p.drawLine(QPointF(30, 26), QPointF(42, 26));
        KeyCap(p, QRectF(24, 31, 24, 16), "F6");
    });
    Save("icon_131", S, [](QPainter& p) {  // payment cards "F7"
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(40, 90, 180));
        p.drawRoundedRect(QRectF(2, 6, 34, 22), 3, 3);
        p.setBrush(QColor(220, 160, 30));
        p.drawRoundedRect(QRectF(10, 12, 34, 22), 3, 3);
        p.setBrush(QColor(240, 230, 150));
        p.drawRect(QRectF(14, 18, 7, 5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 60, 60));
        p.drawRect(QRectF(10, 27, 34, 3));
        // KeyCap is 24x16. F5 and F6 take the lower-right corner, while F7 uses the lower-left so
        // it does not cover the cards.
        KeyCap(p, QRectF(0, 32, 24, 16), "F7");
    });
    Save("icon_132", S, [](QPainter& p) {  // tools
        p.save();
        p.translate(24, 24);
        p.rotate(45);
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(170, 170, 180));
        p.drawRect(QRectF(-3, -6, 6, 26));
        p.drawEllipse(QRectF(-8, -20, 16, 16));
        p.setBrush(Qt::transparent);
        p.setPen(Qt::NoPen);
        // Clear mode erases the slot through the wrench head down to transparent. Drawing the
        // transparent brush in SourceOver would leave the pixels unchanged, so the normal mode is
        // restored only afterwards.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawRect(QRectF(-3, -22, 6, 9));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Turning back by 90 degrees gives -45 in all, so the screwdriver crosses the wrench.
        p.rotate(-90);
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(200, 40, 40));
        p.drawRoundedRect(QRectF(-4, 4, 8, 16), 2, 2);
        p.setBrush(QColor(200, 200, 210));
        p.drawRect(QRectF(-1.5, -18, 3, 22));
        p.restore();
    });
    Save("icon_133", S, [](QPainter& p) { Lamp(p, QColor(30, 200, 30)); });
    Save("icon_134", S, [](QPainter& p) { Lamp(p, QColor(220, 30, 30)); });
    Save("icon_135", S, [](QPainter& p) {  // database
        p.setPen(QPen(QColor(40, 60, 110), 1.5));
        QColor body(90, 140, 210);
        // The three segments are drawn bottom first. Each is a rectangle plus the ellipse at its
        // lower edge, and darker(100 + i*10) makes the lower ones darker.
        for (int i = 2; i >= 0; --i) {
            p.setBrush(body.darker(100 + i * 10));
            p.drawRect(QRectF(8, 10 + i * 10, 32, 10));
            p.drawEllipse(QRectF(8, 15 + i * 10, 32, 10));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(body);
        // This fill, set just inside the side edges (8.8 to 39.2), hides the inner outlines
        // between y 10 and 40. The sides and the lower half-arcs are then drawn again on top.
        p.drawRect(QRectF(8.8, 10, 30.4, 30));
        p.setPen(QPen(QColor(40, 60, 110), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(8, 10), QPointF(8, 40));
        p.drawLine(QPointF(40, 10), QPointF(40, 40));
        p.drawArc(QRectF(8, 15, 32, 10), 180 * 16, 180 * 16);
        p.drawArc(QRectF(8, 25, 32, 10), 180 * 16, 180 * 16);
        p.setBrush(body.lighter(130));
        p.drawArc(QRectF(8, 35, 32, 10), 180 * 16, 180 * 16);
        // The lighter brush set above only fills this top ellipse, the lid; drawArc does not fill.
        p.drawEllipse(QRectF(8, 5, 32, 10));
    });
    // n is captured by value, so each lambda draws its own number.
    for (int n : {136, 137, 138, 139, 146, 147})
        Save(QString("icon_%1").arg(n), S, [n](QPainter& p) { Generic(p, n); });
    Save("icon_140", S, [](QPainter& p) {  // green plus
        p.setPen(QPen(QColor(0, 100, 0), 1.5));
        p.setBrush(QColor(40, 180, 40));
        QPainterPath plus;
        plus.addRect(QRectF(19, 6, 10, 36));
        plus.addRect(QRectF(6, 19, 36, 10));
        plus.setFillRule(Qt::WindingFill);
        // simplified() merges the two overlapping rectangles into one outline, so the pen draws no
        // edges where they cross.
        p.drawPath(plus.simplified());
    });
    Save("icon_141", S, [](QPainter& p) {  // correct: pencil on a sheet
        p.setPen(QPen(QColor(90, 90, 90), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 4, 28, 38));
        p.setPen(QPen(QColor(150, 150, 150), 1));
        for (int i = 0; i < 5; ++i) p.drawLine(QPointF(10, 12 + i * 6), QPointF(30, 12 + i * 6));
        p.save();
        p.translate(32, 22);
        p.rotate(35);
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(40, 120, 220));
        p.drawRect(QRectF(-4, -18, 8, 26));
        p.setBrush(QColor(240, 220, 180));
        p.drawPolygon(QPolygonF({QPointF(-4, 8), QPointF(4, 8), QPointF(0, 16)}));
        p.restore();
    });
    Save("icon_142", S, [](QPainter& p) {  // delete: red cross
        p.setPen(QPen(QColor(200, 20, 20), 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(38, 38));
        p.drawLine(QPointF(38, 10), QPointF(10, 38));
    });
    Save("icon_143", S, [](QPainter& p) {  // magnifying glass
        p.setPen(QPen(QColor(70, 50, 30), 7, Qt::SolidLine, Qt::RoundCap));
        // The handle is drawn first so the lens covers its inner end. The lens fill has alpha 200,
        // which makes it partly see-through.
        p.drawLine(QPointF(29, 29), QPointF(42, 42));
        p.setPen(QPen(QColor(60, 60, 70), 3.5));
        p.setBrush(QColor(190, 220, 250, 200));
        p.drawEllipse(QRectF(5, 5, 26, 26));
        p.setPen(QPen(QColor(255, 255, 255, 200), 2));
        p.drawArc(QRectF(10, 10, 16, 16), 100 * 16, 70 * 16);
    });
    Save("icon_144", S, [](QPainter& p) {  // barcode
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 8, 42, 32));
        p.setBrush(Qt::black);
        const int widths[] = {2, 1, 1, 3, 1, 2, 1, 1, 2, 3, 1, 1, 2, 1, 3, 1};
        double x = 6;
        // Even entries of widths are bars and odd entries are gaps. x advances by width*1.2 + 0.8
        // each step. The loop stops after 16 entries or once x reaches 42, which keeps the bars
        // inside the white area.
        for (int i = 0; i < 16 && x < 42; ++i) {
            if (i % 2 == 0) p.drawRect(QRectF(x, 11, widths[i] * 1.2, 22));
            x += widths[i] * 1.2 + 0.8;
        }
        Label(p, QRectF(3, 32, 42, 8), "8 600000 000", Qt::black, 6, false);
    });
    Save("icon_145", S, [](QPainter& p) {  // printer
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(13, 4, 22, 16));
        p.setBrush(QColor(120, 120, 130));
        p.drawRoundedRect(QRectF(4, 18, 40, 18), 3, 3);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(13, 30, 22, 14));
        p.setPen(QPen(QColor(150, 150, 150), 1));
        p.drawLine(QPointF(16, 35), QPointF(32, 35));
        p.drawLine(QPointF(16, 39), QPointF(28, 39));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 200, 40));
        p.drawEllipse(QRectF(37, 22, 4, 4));
    });

    // Check-box pictures of logical grid columns, 20 x 20.
    auto box = [](QPainter& p, QColor fill) {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(fill);
        p.drawRect(QRectF(3.5, 3.5, 13, 13));
    };
    Save("bmp_20", 20, [&](QPainter& p) { box(p, Qt::white); });
    Save("bmp_21", 20, [&](QPainter& p) {
        box(p, Qt::white);
        Tick(p, QRectF(5.5, 6, 9, 8), QColor(20, 150, 20), 2.2);
    });
    Save("bmp_22", 20, [&](QPainter& p) { box(p, QColor(40, 170, 40)); });

    // Sort markers, 12 x 12.
    Save("png_55", 12, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 20, 20));
        p.drawPolygon(QPolygonF({QPointF(6, 2), QPointF(11, 10), QPointF(1, 10)}));
    });
    Save("png_56", 12, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 20, 20));
        p.drawPolygon(QPolygonF({QPointF(1, 2), QPointF(11, 2), QPointF(6, 10)}));
    });
    // Save still writes this one, as a fully transparent 12x12 file.
    Save("png_57", 12, [](QPainter&) {});
    return 0;
}
