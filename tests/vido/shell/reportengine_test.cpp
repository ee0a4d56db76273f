// Our own report engine on a real database: the shipped definitions rendered to PDF and
// read back with pdftotext, the preview found and closed, broken definitions reported.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <string>

#include "tests/support/buildfolder.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/shell/report_fixture.h"
#include "vido/reports/pageengine.h"
#include "vido/reports/reportengine.h"
#include "vido/reports/reportrender.h"
#include "vido/shell/viewreport.h"
#include "vido/shell/winapi.h"

namespace {

using namespace vido;

// Runs a poppler tool; its standard output.
QString RunTool(const QString& program, const QStringList& args) {
    // RunTool gives back an empty string in two cases: when the tool does not finish within 30
    // seconds, and when it exits with a non-zero code. A missing pdftotext therefore fails the
    // text checks rather than the run.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ReportEngine : public vt::ReportDbTest {
protected:
    void SetUp() override {
        vt::ReportDbTest::SetUp();
        // When the base fixture skipped the test or already failed fatally, there may be no
        // database, so seeding is not attempted.
        if (IsSkipped() || HasFatalFailure()) return;
        SeedMasterData();
        SetReportEngineFactory(nullptr);
    }

    // The code and type are pasted into the query text as given, so callers pass only fixed
    // literals. The stored column text comes back as raw bytes for BuildReport.
    QByteArray Definition(const std::string& sifra, const std::string& tip) {
        return QByteArray::fromStdString(Scalar("select sadrzaj from izvestaji where sifra='" +
                                                sifra + "' and tip='" + tip + "'"));
    }

    // Every report gets client "001", the schema under test and user "07". The extra pairs are set
    // afterwards, so an extra with one of these names replaces the default.
    ReportParams Params(std::initializer_list<std::pair<std::string, rt::Value>> extra) {
        ReportParams p;
        p.Set("KLIJENT", "001");
        p.Set("POSLSHEMA", rt::Value(Schema()));
        p.Set("KORISNIK", "07");
        for (const auto& [name, value] : extra) p.Set(name, value);
        return p;
    }

    // Renders to <build>/reports/<name>.pdf and gives back its text.
    QString RenderText(const QByteArray& def, const ReportParams& params, const QString& name,
                       int* pageCount = nullptr) {
        // The connection goes in as the KONEKTOR parameter next to the report's own parameters.
        // The page count is read before the PDF is written.
        ReportPages pages = BuildReport(def, params, {{"KONEKTOR", oPg}});
        if (pageCount) *pageCount = int(pages.pages.size());
        QString dir = vt::BuildDir() + "/reports";
        QDir().mkpath(dir);
        // The path is kept in the pdf field so a test can pass the same file on to pdftoppm.
        pdf = dir + "/" + name + ".pdf";
        WriteReportPdf(pages, pdf, name.toStdString());
        // "-layout" keeps each printed row on one text line, so a label and its amount can be
        // matched together. "-" sends the text to standard output, which RunTool returns.
        return RunTool("pdftotext", {"-layout", pdf, "-"});
    }

    QString pdf;
};

TEST_F(ReportEngine, InvoiceOverSeededDocumentHoldsItsIdLinesAndTotals) {
    // Document 1 of kind "V" with three lines. Its id shows in the report as 001-255-000001.
    std::string dokid = SeedDocument(1, "V", 3, "P0001");
    SeedDocument(2, "V", 5);  // another document's lines stay out
    QString text =
        RenderText(Definition("RACUN", "V"), Params({{"DOKID", rt::Value(dokid)}}), "racun_v");
    EXPECT_TRUE(text.contains("RAČUN - VIRMANSKO PLAĆANJE")) << text.toStdString();
    EXPECT_TRUE(text.contains("broj: 001-255-000001"));
    EXPECT_TRUE(text.contains("Hleb beli 500g"));
    EXPECT_TRUE(text.contains("Mleko 2,8% 1l"));
    EXPECT_TRUE(text.contains("Šećer kristal"));
    EXPECT_TRUE(text.contains("Kupac Đurđević d.o.o."));
    EXPECT_TRUE(text.contains("Prodavnica Šumadija d.o.o."));
    EXPECT_TRUE(text.contains("1.500"));
    EXPECT_TRUE(text.contains("12.34"));
    // Exactly three hits: one per line, and no total or tax row happens to equal a single line.
    EXPECT_EQ(text.count("18.51"), 3);
    EXPECT_TRUE(text.contains("UKUPNO ZA UPLATU:"));
    EXPECT_TRUE(text.contains("55.53"));   // 3 × 18.51
    // Summing per line gives 9.27, while the tax of the total 55.53 would be 9.255. So the report
    // adds the per-line tax.
    EXPECT_TRUE(text.contains("9.27"));    // 20 % tax inside each 18.51 is 3.09
    // 92.55 is 5 × 18.51, document 2's five lines.
    EXPECT_FALSE(text.contains("92.55"));  // the other document's total
    EXPECT_TRUE(text.contains("Strana 1 od 1"));
    // the page as a picture, for review
    QString png = vt::BuildDir() + "/screenshots/report_invoice";
    QDir().mkpath(vt::BuildDir() + "/screenshots");
    // Only page 1 is rendered, at 90 dpi. "-singlefile" writes the prefix plus ".png" with no page
    // suffix, which the existence check relies on.
    RunTool("pdftoppm", {"-png", "-r", "90", "-f", "1", "-l", "1", "-singlefile", pdf, png});
    EXPECT_TRUE(QFile::exists(png + ".png"));
}

TEST_F(ReportEngine, CashInvoiceTakesTheBuyerFromTheParameters) {
    // Two lines, so the total checked below is 2 × 18.51 = 37.02.
    std::string dokid = SeedDocument(3, "S", 2);
    QString text = RenderText(Definition("RACUN", "S"),
                              Params({{"DOKID", rt::Value(dokid)},
                                      {"PIB", "111222333"},
                                      {"NAZIV", "Kafana Ćuprija"},
                                      {"VLASNIK", ""},
                                      {"ADRESA", "Glavna 1"},
                                      {"MESTO", "Niš"},
                                      {"ISECAK", "77"}}),
                              "racun_s");
    EXPECT_TRUE(text.contains("Kafana Ćuprija")) << text.toStdString();
    EXPECT_TRUE(text.contains("PIB: 111222333"));
    EXPECT_TRUE(text.contains("Fiskalni isečak br. 77"));
    EXPECT_TRUE(text.contains("37.02"));
}

TEST_F(ReportEngine, TakingsSummaryCoversTheListedDocumentsOnly) {
    std::string a = SeedDocument(1, "S", 1);
    std::string b = SeedDocument(2, "V", 2);
    SeedDocument(3, "S", 4);  // not listed
    // The third entry closes its own quote and adds a second statement. The list reaches the query
    // as text, and the row count at the end shows that izvestaji was left as it was.
    std::string list = "'" + a + "','" + b + "','x'');drop table izvestaji;--'";
    QString text = RenderText(Definition("PAZAR", "1"),
                              Params({{"DOKLISTA", rt::Value(list)},
                                      {"STAMPOD", "2026-12-12 00:00:00"},
                                      {"STAMPDO", "2026-12-12 23:59:59"}}),
                              "pazar");
    EXPECT_TRUE(text.contains("REKAPITULACIJA PAZARA")) << text.toStdString();
    EXPECT_TRUE(text.contains("001-255-000001"));
    EXPECT_TRUE(text.contains("001-255-000002"));
    EXPECT_FALSE(text.contains("001-255-000003"));
    EXPECT_TRUE(text.contains("Prodaja"));
    EXPECT_TRUE(text.contains("Virmanska prodaja"));
    EXPECT_TRUE(text.contains("55.53"));  // 18.51 + 37.02
    EXPECT_TRUE(text.contains("Broj dokumenata: 2"));
    EXPECT_TRUE(text.contains("Period od: 2026-12-12 00:00:00"));
    // Nine rows before and after the render, so the list text ran no statement of its own.
    EXPECT_EQ(Scalar("select count(*) from izvestaji"), "9");
}

TEST_F(ReportEngine, LongStockCountRunsOverPagesWithGroupTotals) {
    // 60 lines in document 1 and 2 in document 2. Together the 62 lines fill more than one page,
    // giving exactly two.
    std::string a = SeedDocument(1, "P", 60);
    std::string b = SeedDocument(2, "P", 2);
    int pages = 0;
    QString text =
        RenderText(Definition("RACUN", "P"),
                   Params({{"DOKLISTA", rt::Value("'" + a + "','" + b + "'")}}), "popis", &pages);
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(text.contains("Dokument 001-255-000001")) << text.toStdString();
    EXPECT_TRUE(text.contains("Dokument 001-255-000002"));
    EXPECT_TRUE(text.contains("1,110.60"));  // 60 × 18.51
    EXPECT_TRUE(text.contains("37.02"));
    // The grand total: 1,110.60 + 37.02. Amounts print with a comma for thousands and a point for
    // decimals.
    EXPECT_TRUE(text.contains("1,147.62"));
    EXPECT_TRUE(text.contains("Strana 2 od 2"));
}

TEST_F(ReportEngine, DailyReportShowsTheStoredFigures) {
    // The daily report prints a stored row rather than summing documents. iznos and t1 are both
    // 1500.5, which is why 1,500.50 appears twice.
    Exec(
        "insert into " + Schema() +
        ".vido_report (kid, dokid, datum, vreme, broj, iznos, gotovina, "
        "kartica, t1) values ('001', '001250000004', '2026-12-11', '21:05:00', 17, 1500.5, 1000.5, "
        "500, 1500.5)");
    QString text = RenderText(Definition("RACUN", "D"),
                              Params({{"DOKID", rt::Value("001250000004")}}), "dnevni");
    EXPECT_TRUE(text.contains("DNEVNI IZVEŠTAJ")) << text.toStdString();
    // The twelve-digit id prints grouped 3-3-6, and the ISO date prints as day.month.year.
    EXPECT_TRUE(text.contains("001-250-000004"));
    EXPECT_TRUE(text.contains("Datum: 11.12.2026"));
    EXPECT_TRUE(text.contains("1,000.50"));
    EXPECT_EQ(text.count("1,500.50"), 2);
}

TEST_F(ReportEngine, BrokenDefinitionsGiveTheErrorMessage) {
    // Each case is stored under code LOS with its own type "1" to "4", so the rows never collide.
    struct Case {
        std::string sadrzaj, says;
    } cases[] = {
        {"<report><band kind='nema' height='5'/></report>",
         "Definicija izvestaja, red 1: nepoznata vrsta trake \"nema\""},
        {"<report", "Definicija izvestaja, red 1: "},
        {"<report><dataset name='a'>select * from nema_tabele</dataset></report>",
         "Skup a: ERROR:  relation \"nema_tabele\" does not exist"},
        {"<report><dataset name='a'>select :NEPOZNAT</dataset></report>",
         "Parametar NEPOZNAT nije zadat."},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string tip = std::to_string(++n);
        // Dollar quoting ($x$...$x$) lets the definitions carry quotes and apostrophes without
        // escaping.
        Exec("insert into izvestaji (sifra, tip, naziv, sadrzaj) values ('LOS', '" + tip +
             "', 'Los', $x$" + c.sadrzaj + "$x$)");
        // Cleared per case, so the one message checked belongs to this definition.
        boxes.Clear();
        VIEWREPORT("LOS", tip);
        ASSERT_EQ(boxes.Messages().size(), 1u) << c.sadrzaj;
        // rfind(prefix, 0) == 0 is a starts-with test. The fixed heading, "Execute" and the case's
        // text must open the message, and any detail after them is allowed, such as the parser's
        // rest for "<report".
        EXPECT_EQ(boxes.Messages()[0].text.rfind(
                      "Greska pri izvrsavanju reporta !\r\nExecute\r\n" + c.says, 0),
                  0u)
            << boxes.Messages()[0].text;
    }
}

TEST_F(ReportEngine, PreviewShowsUnderItsClassAndTitleAndIsRaised) {
    std::string dokid = SeedDocument(1, "V", 2, "P0001");
    vt::ModalScript script;
    QString windowClass;
    long found = 0;
    // The callback runs while the preview is shown. The window lookup by class and title must
    // happen before close(), and closing is what lets VIEWREPORT return.
    script.Do(
        [&](QWidget* w) {
            windowClass = QString::fromStdString(WindowClass(w));
            found = APIFINDWINDOW(std::string("TFRpVPreview"),
                                  std::string("Racun - virmansko placanje"));
            vt::SaveScreenshot(w, "report_preview");
            w->close();
        },
        true);
    // Parameters go in as a list of [name, value] pairs.
    VIEWREPORT("RACUN", "V", rt::Value::List({rt::Value::List({"DOKID", rt::Value(dokid)})}));
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].title, "Racun - virmansko placanje");
    EXPECT_EQ(windowClass, "TFRpVPreview");
    // A non-zero handle means the class and title lookup found the open preview.
    EXPECT_NE(found, 0);
    EXPECT_TRUE(boxes.Messages().empty());
}

}  // namespace
