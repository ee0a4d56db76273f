#pragma once
// Plain-text print jobs on a named printer of the system (the platform's printer class
// with the text output routed to it). The program reaches the printers through
// CurrentTextPrinter(); tests install a recording one in its place.

#include <string>
#include <vector>

class QPagedPaintDevice;

namespace platform::print {

class TextPrinter {
public:
    virtual ~TextPrinter() = default;
    // Names of the installed printers.
    virtual std::vector<std::string> PrinterNames() = 0;
    // Prints the text (UTF-8, lines ended by CR LF) on the named printer; false when the
    // printer is unknown or refused the job.
    virtual bool PrintText(const std::string& printer, const std::string& text) = 0;
};

// The installed printer access, else the system's (Qt's printer list and print jobs).
TextPrinter& CurrentTextPrinter();
// Installs `printer` (not owned; null: the system's again); returns the one before.
TextPrinter* SetTextPrinter(TextPrinter* printer);

// Draws the text line after line in a fixed-pitch font, from the top of the first page,
// a new page when one is full. Control characters are not drawn. False when the device
// cannot be painted on.
bool DrawTextPages(QPagedPaintDevice& device, const std::string& text);

}  // namespace platform::print
