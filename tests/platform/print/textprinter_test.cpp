// Text print jobs: the printer access tests install, and the text drawn on pages.
#include <QDir>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/print/textprinter.h"

namespace {

using platform::print::CurrentTextPrinter;
using platform::print::DrawTextPages;
using platform::print::SetTextPrinter;
using platform::print::TextPrinter;

// A TextPrinter that lists one printer and reports every job as printed.
class Fake : public TextPrinter {
public:
    std::vector<std::string> PrinterNames() override { return {"A"}; }
    bool PrintText(const std::string&, const std::string&) override { return true; }
};

// SetTextPrinter returns the printer it replaces, or nullptr while the system printer is current.
// Installing nullptr brings the system printer back, and that printer refuses a name no printer
// has.
TEST(TextPrinter, InstalledPrinterTakesThePlaceOfTheSystems) {
    TextPrinter& system = CurrentTextPrinter();
    Fake fake;
    EXPECT_EQ(SetTextPrinter(&fake), nullptr);
    EXPECT_EQ(&CurrentTextPrinter(), &fake);
    EXPECT_EQ(SetTextPrinter(nullptr), &fake);
    EXPECT_EQ(&CurrentTextPrinter(), &system);
    EXPECT_FALSE(system.PrintText("no printer of this name here", "x"));
}

// Pages as a PDF, read back with a standard PDF text tool: every line, in order, on as
// many pages as it takes; control characters are not drawn.
TEST(TextPrinter, DrawnPagesHoldEveryLine) {
    QTemporaryDir dir;
    const QString pdf = dir.path() + "/out.pdf";
    // The text has an escape first, CRLF and bare LF endings, a blank line, and 150 lines with
    // non-ASCII letters, enough for more than one page at 300 dpi.
    std::string text =
        "\x1B"
        "first line\r\n\r\n";
    for (int i = 1; i <= 150; ++i) text += "line " + std::to_string(i) + " Čćšžđ\r\n";
    text += "last\n";
    {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        ASSERT_TRUE(DrawTextPages(writer, text));
    }
    QProcess info;
    info.start("pdfinfo", {pdf});
    // If pdfinfo is missing, the test is skipped rather than failed. The page count must begin
    // with a digit from 2 to 9.
    if (!info.waitForStarted()) GTEST_SKIP() << "poppler tools are not installed";
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(meta.contains(QRegularExpression("Pages:\\s+[2-9]"))) << meta.toStdString();

    QProcess tool;
    tool.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(tool.waitForFinished(30000));
    const std::string out = tool.readAllStandardOutput().toStdString();
    std::size_t at = out.find("first line");
    EXPECT_NE(at, std::string::npos);
    // Each line is searched for from where the previous one was found, so the lines must appear in
    // order.
    for (int i = 1; i <= 150; ++i) {
        const std::size_t next = out.find("line " + std::to_string(i) + " Čćšžđ", at);
        ASSERT_NE(next, std::string::npos) << i;
        at = next;
    }
    EXPECT_NE(out.find("last", at), std::string::npos);
    EXPECT_EQ(out.find('\x1B'), std::string::npos);
}

}  // namespace
