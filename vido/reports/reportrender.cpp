/*
 * Paints laid-out report items with QPainter, converting millimetres to device pixels from the
 * device's logical DPI. WriteReportPdf and PrintReportPages both set a zero-margin page of the
 * report's paper size, begin a painter and hand off to PaintAll, which starts a new device page
 * before each page but the first.
 */
#include "vido/reports/reportrender.h"

#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "vido/reports/reportengine.h"

namespace vido {

namespace {

constexpr double kMmPerInch = 25.4;

QFont MakeFont(const ReportFont& f) {
    QFont font(QString::fromStdString(f.family));
    font.setPointSizeF(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

// Text is vertically centred in its rectangle and kept to a single line.
int AlignFlags(const std::string& align) {
    int h = align == "right"    ? Qt::AlignRight
            : align == "center" ? Qt::AlignHCenter
                                : Qt::AlignLeft;
    return h | Qt::AlignVCenter | Qt::TextSingleLine;
}

// Qt takes the size in portrait terms and rotates it by orientation, so landscape swaps the stored
// sides back: A4 landscape, stored as 297 by 210, becomes a 210 by 297 size with landscape
// orientation.
QPageLayout Paper(const ReportPages& pages) {
    double w = pages.landscape ? pages.height : pages.width;
    double h = pages.landscape ? pages.width : pages.height;
    QPageSize size(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, pages.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void PaintAll(QPainter& painter, QPagedPaintDevice& device, const ReportPages& pages) {
    for (std::size_t p = 0; p < pages.pages.size(); ++p) {
        if (p > 0) device.newPage();
        PaintReportPage(painter, pages.pages[p]);
    }
}

}  // namespace

// Scale is pixels per millimetre, about 23.6 at 600 dpi, and line widths use the x factor. A line
// runs from the rectangle's top-left to its bottom-right corner.
void PaintReportPage(QPainter& painter, const std::vector<ReportItem>& items) {
    const double sx = painter.device()->logicalDpiX() / kMmPerInch;
    const double sy = painter.device()->logicalDpiY() / kMmPerInch;
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& item : items) {
        QRectF rect(item.x * sx, item.y * sy, item.w * sx, item.h * sy);
        QPen pen(Qt::black);
        pen.setWidthF(item.lineWidth * sx);
        switch (item.kind) {
            case ReportItem::Kind::Line:
                painter.setPen(pen);
                painter.drawLine(rect.topLeft(), rect.bottomRight());
                break;
            case ReportItem::Kind::Box:
                // A line width of 0 draws no border; the brush is reset afterwards so later shapes
                // are not filled.
                painter.setPen(item.lineWidth > 0 ? pen : QPen(Qt::NoPen));
                painter.setBrush(item.fill.empty()
                                     ? QBrush(Qt::NoBrush)
                                     : QBrush(QColor(QString::fromStdString(item.fill))));
                painter.drawRect(rect);
                painter.setBrush(Qt::NoBrush);
                break;
            case ReportItem::Kind::Text:
                // Empty texts, such as fields whose value was NIL, are skipped.
                if (item.text.empty()) break;
                painter.setPen(Qt::black);
                painter.setFont(MakeFont(item.font));
                painter.drawText(rect, AlignFlags(item.align), QString::fromStdString(item.text));
                break;
        }
    }
}

void WriteReportPdf(const ReportPages& pages, const QString& fileName, const std::string& title) {
    QPdfWriter writer(fileName);
    writer.setResolution(600);
    writer.setTitle(QString::fromStdString(title));
    writer.setCreator("vido");
    writer.setPageLayout(Paper(pages));
    QPainter painter;
    // If the painter cannot begin on the file, for example an unwritable path, this throws.
    if (!painter.begin(&writer))
        throw ReportError("PDF datoteka " + fileName.toStdString() + " ne moze da se upise.");
    PaintAll(painter, writer, pages);
    painter.end();
}

void PrintReportPages(const ReportPages& pages, QPrinter& printer) {
    // Full-page mode puts the painter origin at the paper corner, matching item coordinates
    // measured from it.
    printer.setFullPage(true);
    printer.setPageLayout(Paper(pages));
    QPainter painter;
    if (!painter.begin(&printer)) throw ReportError("Stampac nije dostupan.");
    PaintAll(painter, printer, pages);
    painter.end();
}

}  // namespace vido
