// The receipt list's reprints through our own report engine: the parameters the list hands
// over rendered with the shipped definitions into PDFs, read back with pdftotext.
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include <QCheckBox>
#include "tests/support/buildfolder.h"
#include "tests/support/click.h"
#include "tests/support/modalscript.h"
#include "tests/vido/documents/review_fixture.h"

#include "vido/controls/tdsbrowse.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/ticon.h"
#include "vido/documents/tgotovinski.h"
#include "vido/documents/tracuni.h"
#include "vido/reports/pageengine.h"
#include "vido/reports/reportrender.h"

namespace {

// Drives the receipt list to print and takes the parameters the spy engine recorded. It renders
// them with the definition stored in izvestaji into a PDF and a first-page PNG under the build
// folder, then checks the text that pdftotext reads back. The fixture adds the store's header row
// and three documents of the day: two fiscalised sales and a type V document for the fixture's
// buyer. A last test renders every stored definition with one fixed parameter set, so a definition
// that throws or prints nothing is caught even if the list never asks for it.
QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // A timeout after 30 s or a nonzero exit yields an empty string, so a tool that cannot run
    // shows up as failed text checks.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ReviewReports : public vt::ReviewDbTest {
protected:
    void SetUp() override {
        vt::ReviewDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec(
            "insert into postavka (kli_sifra, kli_naziv, kli_adresa, kli_mesto, kli_pib, "
            "obj_sifra, obj_naziv, obj_mesto, pos_sifra, pos_ibfm) values ('001', 'Prodavnica "
            "Šumadija d.o.o.', 'Kralja Petra 12', 'Kragujevac', '101234567', '002', "
            "'Maloprodaja centar', 'Kragujevac', '001', 'AB123456')");
        // Insert adds two lines per document, 10.00 and the rest, so document 1 prints a 90.00
        // line. Document 2 is 250.50 paid with 300 in cash. Document 3 has its 40.00 wholly under
        // pl_ost, with partner 00011.
        const std::string d = Day();
        Insert({1, "S", "01", d + " 08:00:00", "true", "100.00", "100"});
        Insert({2, "S", "01", d + " 09:00:00", "true", "250.50", "300"});
        Insert({3, "V", "01", d + " 10:00:00", "true", "40.00", "0", "0", "0", "40", "001", "001",
                "255", "00011"});
    }
    void TearDown() override {
        // The QPointer is null if the dialog is already gone, and deleting null does nothing. This
        // runs before the base class clears the engine factory and the clock.
        delete dlg.data();
        vt::ReviewDbTest::TearDown();
    }
    void Open() {
        dlg = new vido::TRacuni();
        dlg->Create();
        Show(dlg);
    }
    // Renders what the list asked for to <build>/reports/<name>.pdf, the first page also to
    // <build>/screenshots/<name>.png; the PDF's text.
    QString Render(const vt::PrintedReport& asked, const std::string& sifra, const std::string& tip,
                   const QString& name) {
        vido::ReportParams params;
        // The recorded name/value pairs pass over unchanged, so the report sees exactly what the
        // list handed the engine. KONEKTOR gives the builder the program's connection oPg.
        for (const auto& [n, v] : asked.values) params.Set(n, v);
        const QByteArray def = QByteArray::fromStdString(Scalar(
            "select sadrzaj from izvestaji where sifra='" + sifra + "' and tip='" + tip + "'"));
        vido::ReportPages pages = vido::BuildReport(def, params, {{"KONEKTOR", oPg}});
        QDir().mkpath(vt::BuildDir() + "/reports");
        QDir().mkpath(vt::BuildDir() + "/screenshots");
        const QString pdf = vt::BuildDir() + "/reports/" + name + ".pdf";
        vido::WriteReportPdf(pages, pdf, name.toStdString());
        RunTool("pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile", pdf,
                             vt::BuildDir() + "/screenshots/" + name});
        return RunTool("pdftotext", {"-layout", pdf, "-"});
    }

    QPointer<vido::TRacuni> dlg;
};

TEST_F(ReviewReports, TheCashInvoiceCarriesTheTypedBuyerAndTheLines) {
    Open();
    dlg->BrwDok->setFocus();
    QTest::keyClick(dlg->BrwDok, Qt::Key_Down);  // 2, then 1
    vt::ModalScript script;
    // The steps are registered before the print icon is clicked, so they run in the window that
    // click brings up. Any window other than TGotovinski fails the cast assertion.
    script.Do([](QWidget* w) {
        auto* g = qobject_cast<vido::TGotovinski*>(w);
        ASSERT_NE(g, nullptr);
        vt::Click(g->ChkTip);
        for (auto [field, text] : {std::pair{g->EdtPib, "111222333"},
                                   {g->EdtNaziv, "Kafana Ćuprija"},
                                   {g->EdtVlasnik, "Žika Žikić"},
                                   {g->EdtAdresa, "Glavna 1"},
                                   {g->EdtMesto, "Niš"},
                                   {g->EdtIsecak, "77"}}) {
            field->setFocus();
            vt::TypeText(field, QString::fromUtf8(text));
        }
    });
    script.Press("Štampa");
    vt::Click(dlg->IcoPrint);
    ASSERT_EQ(printed.size(), 1u);
    const QString text = Render(printed[0], "RACUN", "S", "tracuni_racun_s");
    // Number 000001 together with the 90.00 line shows the printout followed the cursor to
    // document 1.
    EXPECT_TRUE(text.contains("broj: 001-255-000001")) << text.toStdString();
    for (const char* s : {"Kafana Ćuprija", "Žika Žikić", "Glavna 1", "Niš", "PIB: 111222333",
                          "Fiskalni isečak br. 77", "Hleb beli 500g", "Mleko 2,8% 1l", "90.00",
                          "UKUPNO ZA UPLATU:", "100.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    EXPECT_TRUE(boxes.Messages().empty()) << Shown();
}

TEST_F(ReviewReports, TheTakingsSummaryCoversTheListedDocumentsByType) {
    Open();
    QTest::keyClick(dlg->BrwDok, Qt::Key_S, Qt::AltModifier);
    vt::Click(dlg->ChkMoji);
    Choose(dlg->LstTip, "*");
    vt::Click(dlg->IcoSearch);
    vt::Click(dlg->IcoRekap);
    ASSERT_EQ(printed.size(), 1u);
    // 350.50 is the two sales, 100.00 + 250.50, and 390.50 adds document 3's 40.00.
    const QString text = Render(printed[0], "PAZAR", "1", "tracuni_pazar");
    for (const char* s :
         {"REKAPITULACIJA PAZARA", "001-255-000001", "001-255-000002", "001-255-000003", "Prodaja",
          "Virmanska prodaja", "350.50", "390.50", "Broj dokumenata: 3"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // cash kept: 300.00 handed over for 250.50 counts as 250.50
    EXPECT_FALSE(text.contains("300.00")) << text.toStdString();
    // Summing the handed-over cash instead, 100 + 300, would print 400.00.
    EXPECT_FALSE(text.contains("400.00"));
    EXPECT_TRUE(text.contains(QString::fromStdString("Period od: " + Day() + " 00:00:00")));
}

TEST_F(ReviewReports, EveryShippedDefinitionRendersWithTheListsParameters) {
    const auto rows = Rows("select trim(sifra), trim(tip) from izvestaji order by 1, 2");
    ASSERT_GE(rows.size(), 8u);
    for (const auto& row : rows) {
        vt::PrintedReport asked;
        // Every definition gets the same keys. DOKLISTA is already an SQL list of quoted ids,
        // those of documents 1 and 3.
        asked.values = {{"KLIJENT", rt::Value("001")},
                        {"POSLSHEMA", rt::Value(Schema())},
                        {"KORISNIK", rt::Value("01")},
                        {"DOKID", rt::Value("001255000003")},
                        {"DOKLISTA", rt::Value("'001255000001','001255000003'")}};
        // Only PAZAR takes a period, and STAMPOD and STAMPDO span the whole fixed day.
        if (row[0] == "PAZAR") {
            asked.values.emplace_back("STAMPOD", rt::Value(Day() + " 00:00:00"));
            asked.values.emplace_back("STAMPDO", rt::Value(Day() + " 23:59:59"));
        }
        QString text;
        EXPECT_NO_THROW(text = Render(asked, row[0], row[1],
                                      QString::fromStdString("izv_" + row[0] + "_" + row[1])))
            << row[0] << "/" << row[1];
        // Empty text also comes from a failed pdftotext run, which RunTool returns as an empty
        // string.
        EXPECT_FALSE(text.isEmpty()) << row[0] << "/" << row[1];
    }
}

}  // namespace
