// The printer functions that show or draw the printout: the window NfDokument, driven by
// real keys and clicks, and the system printer, through a recording printer list.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "platform/gui/geometry.h"
#include "tests/support/modalscript.h"
#include "tests/support/printrecorder.h"
#include "tests/support/screenshot.h"
#include "tests/vido/fiscal/nonfiscal/nonfiscal_fixture.h"
#include "vido/controls/tdlgedt.h"
#include "vido/fiscal/nonfiscal/nfdokument.h"
#include "vido/fiscal/nonfiscal/nfisecak.h"
#include "vido/shell/settings.h"

namespace {

// The printout's line ending: Golden ends its lines with it, the window test turns it into "\n"
// before comparing, and the printer test expects it around the printout.
const std::string kCrLf = "\r\n";

// Uses NonFiscalTest's database, ports and settings as they are.
class NfScreenTest : public NonFiscalTest {};

// The window: its parts where they belong, the printout in it, and either way of closing
// it gives the focus back to the sale window.
TEST_F(NfScreenTest, NfTestShowsThePrintoutAndClosesOnEscAndOk) {
    // The NfTest driver with an empty kind makes NFISECAK show the printout in an NfDokument
    // window, which the script below inspects.
    Use("NfTest", "");
    // An active owner with a focused field gives the focus a known place to return to after each
    // close.
    QWidget owner;
    owner.setWindowTitle("Prodaja");
    auto* field = new QLineEdit(&owner);
    owner.resize(400, 300);
    owner.show();
    owner.activateWindow();
    // Waits for activation before setting the focus, so the later focus checks do not race the
    // window manager.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    field->setFocus();

    // Each case closes the window in its own way: Esc on the button, Esc typed into the text after
    // a letter, a mouse click on Ok, and Space on Ok.
    struct Case {
        const char* name;
        std::function<void(vido::NfDokument*)> close;
    } cases[] = {
        {"esc", [](vido::NfDokument* d) { QTest::keyClick(d->BtnOk, Qt::Key_Escape); }},
        {"esc in the text",
         [](vido::NfDokument* d) {
             // Escape is sent while the text has the focus and after a keystroke, so the text area
             // must let it through to close the window.
             d->Mle->setFocus();
             QTest::keyClick(d->Mle, Qt::Key_A);
             QTest::keyClick(d->Mle, Qt::Key_Escape);
         }},
        {"ok", [](vido::NfDokument* d) { QTest::mouseClick(d->BtnOk, Qt::LeftButton); }},
        {"space on ok", [](vido::NfDokument* d) { QTest::keyClick(d->BtnOk, Qt::Key_Space); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shown;
        bool checked = false;
        vt::ModalScript script;
        // The lambda runs on the modal window NFISECAK opens; the checks have to run inside it
        // because the window exists only while NFISECAK is running.
        script.Do(
            [&](QWidget* w) {
                auto* d = qobject_cast<vido::NfDokument*>(w);
                ASSERT_TRUE(d);
                checked = true;
                EXPECT_EQ(d->windowTitle(), "NfDokument");
                // size() leaves out the frame, so kFrame is added back before comparing with
                // NfDokument::kSize.
                EXPECT_EQ(d->size() + vido::TDlgEdt::kFrame, vido::NfDokument::kSize);
                EXPECT_EQ(platform::CurrentPos(d->Mle), QPoint(4, 36));
                EXPECT_EQ(d->Mle->size(), QSize(268, 400));
                EXPECT_EQ(platform::CurrentPos(d->BtnOk), QPoint(80, 4));
                EXPECT_EQ(d->BtnOk->size(), QSize(100, 24));
                EXPECT_EQ(d->BtnOk->text(), "Ok");
                EXPECT_EQ(QApplication::focusWidget(), d->BtnOk);
                EXPECT_EQ(d->Mle->lineWrapMode(), QPlainTextEdit::WidgetWidth);
                // With WidgetWidth wrapping, a horizontal maximum of 0 means no line is wider than
                // the text area.
                EXPECT_EQ(d->Mle->horizontalScrollBar()->maximum(), 0);
                // Passes if the font either asks for a fixed pitch or resolves to one; the
                // printout's columns line up only in a monospaced font.
                EXPECT_TRUE(d->Mle->font().fixedPitch() || QFontInfo(d->Mle->font()).fixedPitch());
                shown = d->Mle->toPlainText().toStdString();
                // Only the first case saves a screenshot, so the image is written once per run.
                if (std::string(c.name) == "esc") {
                    EXPECT_FALSE(vt::SaveScreenshot(d, "nfdokument").isEmpty());
                }
                c.close(d);
            },
            true);
        // Returns only after the case's close lambda has ended the modal window.
        vido::NFISECAK(&owner, kDok);
        EXPECT_TRUE(checked);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(script.Unanswered(), 0);
        // The owner is still top-level, so at least one widget remains, but no NfDokument may be
        // among them.
        EXPECT_TRUE(qApp->topLevelWidgets().size() >= 1);
        for (QWidget* w : qApp->topLevelWidgets())
            EXPECT_FALSE(qobject_cast<vido::NfDokument*>(w)) << "the window is gone";
        // The time is taken from the shown text itself, because the printout carries the clock at
        // the moment of printing.
        std::string expected = Golden(TimeIn(shown));
        // The search starts over after each replacement, which is fine because each match is
        // removed; for example "A\r\nB\r\n" becomes "A\nB\n".
        for (std::size_t at; (at = expected.find(kCrLf)) != std::string::npos;)
            expected.replace(at, 2, "\n");
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(owner.focusWidget(), field);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&owner));
        EXPECT_EQ(QApplication::focusWidget(), field) << "the focus is back with the owner";
    }
    // An empty result means nothing reached the serial printer on COM3 while the window was used.
    EXPECT_EQ(sink->Settle(100), "");
}

// The system printer is found by its trimmed name in any case; without it a box says so.
TEST_F(NfScreenTest, NfPartnerPrintsOnTheNamedPrinter) {
    // Kind "LPT" on LPT2, yet the check at the end shows that the LPT2 file stays empty.
    Use("NfPartner", "LPT", kLpt);
    // Per case: the stored name, the installed printers, the name the job must go to, and the
    // expected box text.
    struct Case {
        const char* setting;  // nullptr: the default name
        std::vector<std::string> printers;
        std::string printedOn;  // "" nothing printed
        std::string message;
    } cases[] = {
        {nullptr, {" vendor thermal printer "}, " vendor thermal printer ", ""},
        {nullptr, {"HP LaserJet", "VENDOR THERMAL PRINTER"}, "VENDOR THERMAL PRINTER", ""},
        {nullptr, {"Vendor Thermal Printer 2"}, "", "'VENDOR THERMAL PRINTER' nije instaliran."},
        {nullptr, {}, "", "'VENDOR THERMAL PRINTER' nije instaliran."},
        {"Kasa 2", {"VENDOR THERMAL PRINTER", " kasa 2"}, " kasa 2", ""},
        {"Kasa 2", {"VENDOR THERMAL PRINTER"}, "", "'Kasa 2' nije instaliran."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting ? c.setting : "default") + " " +
                     std::to_string(c.printers.size()));
        // A null setting stores an empty string, and the cases show that this falls back to
        // 'VENDOR THERMAL PRINTER'.
        vido::Settings().SetValue(vido::Settings::kNfPrinter,
                                  c.setting ? QString(c.setting) : QString());
        // Cleared per case, so the size check counts only this case's box.
        boxes.Clear();
        // Presents exactly c.printers as installed and records the jobs; the job keeps the list's
        // own spelling, for example " kasa 2".
        vt::PrintRecorder printers(c.printers);
        vido::NFISECAK(nullptr, kDok);
        if (c.printedOn.empty()) {
            EXPECT_TRUE(printers.Jobs().empty());
            ASSERT_EQ(boxes.Messages().size(), 1u);
            EXPECT_EQ(boxes.Messages()[0].text, c.message);
            EXPECT_EQ(boxes.Messages()[0].title, "Paznja");
        } else {
            ASSERT_EQ(printers.Jobs().size(), 1u);
            const auto& job = printers.Jobs()[0];
            EXPECT_EQ(job.printer, c.printedOn);
            // One leading CRLF, the printout, then four CRLFs to feed the paper; the time is taken
            // from the job itself.
            EXPECT_EQ(job.text, kCrLf + Golden(TimeIn(job.text)) + kCrLf + kCrLf + kCrLf + kCrLf);
            EXPECT_TRUE(boxes.Messages().empty());
        }
    }
    EXPECT_EQ(Read(lptFile), "") << "the kind and port play no part";
    EXPECT_EQ(sink->Settle(100), "");
}

// Drawn as a printer draws it: the page holds the printout's lines.
TEST_F(NfScreenTest, NfPartnerPageHoldsThePrintout) {
    Use("NfPartner", "");
    // Written under VIDO_BUILD_DIR if it is set, otherwise under the current folder.
    const QString pdf =
        qEnvironmentVariable("VIDO_BUILD_DIR", QDir::currentPath()) + "/screenshots/nfpartner.pdf";
    QDir().mkpath(QFileInfo(pdf).path());
    // Removes an older PDF, so the text read below can only come from this run.
    QFile::remove(pdf);
    vt::PrintRecorder printers({"VENDOR THERMAL PRINTER"});
    // Makes the recorder draw the job into the PDF as a printer page.
    printers.RenderTo(pdf);
    vido::NFISECAK(nullptr, kDok);
    ASSERT_EQ(printers.Jobs().size(), 1u);

    QProcess tool;
    tool.start("pdftotext", {"-layout", pdf, "-"});
    // Skips the test instead of failing it when pdftotext is not installed.
    if (!tool.waitForStarted()) GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_TRUE(tool.waitForFinished(30000));
    const std::string text = tool.readAllStandardOutput().toStdString();
    // Matched as substrings because the page adds margins. The article line shows the 30-column
    // cut: " 1 " plus the first 27 characters of the 40-character name fill 30 columns.
    for (const char* line :
         {"P R E D R A C U N", "003-255-000101", "1 ABCDEFGHIJKLMNOPQRSTUVWXYZ0",
          "2.000x   150.00=    300.00", "2 Šljiva = domaća", "0.500x 1,234.50=    617.25",
          "SVEGA:                  917.25", "* nefiskalni dokument *"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

}  // namespace
