/*
 * Prints plain text in a fixed-pitch font. CurrentTextPrinter returns the TextPrinter set through
 * SetTextPrinter, or else a process-wide SystemPrinters that looks printers up by name and draws
 * through DrawTextPages.
 */
#include "platform/print/textprinter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>

#include "platform/gui/fonts.h"

namespace platform::print {

namespace {

class SystemPrinters : public TextPrinter {
public:
    std::vector<std::string> PrinterNames() override {
        std::vector<std::string> names;
        for (const QString& n : QPrinterInfo::availablePrinterNames())
            names.push_back(n.toStdString());
        return names;
    }
    bool PrintText(const std::string& name, const std::string& text) override {
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
        if (info.isNull()) return false;
        QPrinter printer(info);
        printer.setDocName("vido");
        return DrawTextPages(printer, text);
    }
};

TextPrinter*& Installed() {
    static TextPrinter* printer = nullptr;
    return printer;
}

// The text's lines: CR LF (or a lone LF) ends a line, other control characters go.
QStringList Lines(const std::string& text) {
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QString clean;
    clean.reserve(s.size());
    for (QChar c : s)
        if (c == u'\n' || (c.unicode() >= 0x20 && c.unicode() != 0x7F)) clean.append(c);
    return clean.split(u'\n');
}

}  // namespace

TextPrinter& CurrentTextPrinter() {
    static SystemPrinters system;
    return Installed() ? *Installed() : system;
}

TextPrinter* SetTextPrinter(TextPrinter* printer) {
    TextPrinter* before = Installed();
    Installed() = printer;
    // Returning the previous printer lets a caller restore it; passing nullptr goes back to the
    // system printers.
    return before;
}

bool DrawTextPages(QPagedPaintDevice& device, const std::string& text) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // The font is made for the device, so its metrics match the printer's resolution.
    painter.setFont(QFont(FontOf("10.Courier New"), &device));
    const QFontMetrics fm = painter.fontMetrics();
    const int bottom = painter.viewport().height();
    int y = fm.ascent();
    for (const QString& line : Lines(text)) {
        // y is the baseline. A page breaks when a line's descent would pass the bottom, but never
        // before a page's first line, so a page shorter than one line still advances.
        if (y + fm.descent() > bottom && y > fm.ascent()) {
            device.newPage();
            y = fm.ascent();
        }
        painter.drawText(0, y, line);
        y += fm.lineSpacing();
    }
    return painter.end();
}

}  // namespace platform::print
