// The report engine's core without a database: statement binding, definition reading,
// layout over pages, value formatting, and the preview watcher.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <string>

#include "runtime/date.h"
#include "tests/support/modalscript.h"
#include "vido/reports/reportdef.h"
#include "vido/reports/reportengine.h"
#include "vido/reports/reportlayout.h"
#include "vido/reports/reportparamsdialog.h"
#include "vido/reports/reportsql.h"
#include "vido/shell/rptthread.h"
#include "vido/shell/winapi.h"

namespace {

using namespace vido;

// DOKLISTA holds an item with doubled quotes and SQL text, to show binding keeps it as data;
// PRAZNO is an empty value, which binds as null.
ReportParams SampleParams() {
    ReportParams p;
    p.Set("KLIJENT", "001");
    p.Set("posl", rt::Value("posl2026"));
    p.Set("POSLSHEMA", rt::Value("posl2026"));
    p.Set("DOKID", "001255000001");
    p.Set("DOKLISTA", "'001255000001','x'');drop table t;--'");
    p.Set("OD", rt::Date::FromYmd(2026, 1, 31));
    p.Set("N", rt::Value::Num(12.5, 2));
    p.Set("PRAZNO", rt::Value());
    return p;
}

// Worked cases: :dokid binds DOKID whatever its case; a name used twice (:KLIJENT) reuses its $
// number; the identifier kind is written inline, quoted; the list kind becomes one text[] array
// literal; text inside quotes, comments and "::" casts is left alone; a date binds as yyyy-mm-dd
// and a number with its own decimals.
TEST(ReportSql, ParametersAreBoundAsValuesArraysAndQuotedIdentifiers) {
    const std::map<std::string, std::string> kinds = {{"POSLSHEMA", "identifier"},
                                                      {"DOKLISTA", "list"}};
    struct Case {
        std::string sql, text;
        std::vector<std::optional<std::string>> values;
    } cases[] = {
        {"select * from :POSLSHEMA.vido_dok where kid=:KLIJENT and dokid=:dokid",
         "select * from \"posl2026\".vido_dok where kid=$1 and dokid=$2",
         {"001", "001255000001"}},
        {"select 1 where dokid = any(:DOKLISTA) and kid=:KLIJENT or kid=:KLIJENT",
         "select 1 where dokid = any($1::text[]) and kid=$2 or kid=$2",
         {"{\"001255000001\",\"x');drop table t;--\"}", "001"}},
        {"select ':KLIJENT', \"a:b\", x::text -- :N\n, :OD, :N, :PRAZNO /* :X */",
         "select ':KLIJENT', \"a:b\", x::text -- :N\n, $1, $2, $3 /* :X */",
         {"2026-01-31", "12.50", std::nullopt}},
    };
    for (const auto& c : cases) {
        // Each case gets its own parameter set, so nothing one binding does can affect the next.
        BoundSql b = BindReportSql(c.sql, SampleParams(), kinds);
        EXPECT_EQ(b.text, c.text);
        EXPECT_EQ(b.values, c.values) << c.sql;
    }
}

// A name with no parameter set throws, and so does an identifier that is only blanks, rather than
// binding an empty name.
TEST(ReportSql, UnsetParameterAndEmptyIdentifierAreErrors) {
    ReportParams p = SampleParams();
    EXPECT_THROW(BindReportSql("select :NEMA", p, {}), ReportError);
    p.Set("POSLSHEMA", "  ");
    EXPECT_THROW(BindReportSql("select * from :POSLSHEMA.t", p, {{"POSLSHEMA", "identifier"}}),
                 ReportError);
}

TEST(ReportSql, IdentifiersListsAndArraysQuoteTheirContent) {
    // Quotes the identifier and doubles any quote inside it.
    EXPECT_EQ(QuoteIdentifier("posl\"; drop"), "\"posl\"\"; drop\"");
    // Splits on commas, drops the single quotes and blanks around each item, and turns '' back
    // into one quote; an empty text gives no items.
    EXPECT_EQ(ListItems(rt::Value("'a','it''s', 'c'")),
              (std::vector<std::string>{"a", "it's", "c"}));
    EXPECT_EQ(ListItems(rt::Value("")), std::vector<std::string>{});
    // Inside the array literal, a quote and a backslash are each escaped with a backslash, and an
    // empty item becomes "".
    EXPECT_EQ(ArrayLiteral({"a\"b", "c\\d", ""}), "{\"a\\\"b\",\"c\\\\d\",\"\"}");
}

TEST(ReportDef, BrokenDefinitionsNameTheLineAndTheFault) {
    struct Case {
        const char* xml;
        std::string says;
    } cases[] = {
        {"<izvestaj/>", "red 1: koren mora biti <report>"},
        {"<report>\n<page size='B7'/></report>", "red 2: nepoznat format papira \"B7\""},
        {"<report><band kind='detail' height='5'/></report>", "traka detail trazi dataset"},
        {"<report dataset='x'/>", "skup \"x\" nije zadat"},
        {"<report><band kind='title'><field data='bez_tacke'/></band></report>",
         "data mora biti oblika skup.kolona"},
        {"<report><band kind='title'><field/></band></report>", "tacno jedan od data, param, sys"},
        {"<report><band kind='title'><text x='-3'/></band></report>", "nevalidna mera x=\"-3\""},
        {"<report><band kind='groupheader'/></report>", "traka grupe trazi group"},
        {"<report><param name='A' kind='kod'/></report>", "nepoznata vrsta parametra \"kod\""},
    };
    // A definition that parses is itself a failure; a thrown ReportError must contain the expected
    // phrase, line prefix included where one is given.
    for (const auto& c : cases) {
        try {
            ParseReportDef(c.xml);
            ADD_FAILURE() << "accepted: " << c.xml;
        } catch (const ReportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// An A4 page (297 mm) with 10 mm margins, a 10 mm page header and a 7 mm page footer; the title is
// printed once, and each group of s.g has a header and a sum footer.
const char* kListDef = R"(<report dataset="s" size="9">
  <page size="A4" top="10" bottom="10"/>
  <dataset name="s">select</dataset>
  <band kind="pageheader" height="10"><text>Zaglavlje</text></band>
  <band kind="title" height="20"><text>Naslov</text></band>
  <band kind="groupheader" group="g" height="5"><field data="s.g" prefix="Grupa "/></band>
  <band kind="detail" height="10"><field data="s.iznos" picture="999,999.99"/></band>
  <band kind="groupfooter" group="g" height="5"><field data="s.iznos" agg="sum" picture="999,999.99"/></band>
  <band kind="summary" height="5"><field data="s.iznos" agg="sum"/><field data="s.g" agg="count"/></band>
  <band kind="pagefooter" height="7"><field sys="page" prefix="Strana "/><field sys="pages" prefix="od "/><text>{PAGE}/{PAGES}</text></band>
</report>)";

std::vector<std::string> Texts(const std::vector<ReportItem>& page) {
    std::vector<std::string> out;
    for (const auto& i : page)
        if (i.kind == ReportItem::Kind::Text) out.push_back(i.text);
    return out;
}

TEST(ReportLayout, BandsFlowOverPagesWithGroupsTotalsAndPageNumbers) {
    ReportDef def = ParseReportDef(kListDef);
    ReportData data;
    auto& s = data["s"];
    s.columns = {"g", "iznos"};
    // 30 rows of 0.10 in groups of 10: 277 mm of room below the page header and above the
    // footer holds 24 rows of 10 mm less what headers, title and group bands take
    for (int r = 0; r < 30; ++r)
        s.rows.push_back({rt::Value("G" + std::to_string(r / 10)), rt::Value::Num(0.1, 2)});
    ReportPages pages = LayoutReport(def, data, ReportParams());
    // 30 detail rows and their group bands do not fit on one page, so the layout uses exactly two.
    ASSERT_EQ(pages.pages.size(), 2u);
    auto first = Texts(pages.pages[0]);
    auto last = Texts(pages.pages[1]);
    EXPECT_EQ(first.front(), "Zaglavlje");
    EXPECT_EQ(first[1], "Naslov");
    EXPECT_EQ(first[2], "Grupa G0");
    EXPECT_EQ(last.front(), "Zaglavlje");
    // The title is printed on the first page only, while the page header repeats on every page.
    EXPECT_EQ(std::count(last.begin(), last.end(), "Naslov"), 0);
    // The total page count is already known on page 1, which shows "od 2".
    EXPECT_EQ(std::count(first.begin(), first.end(), "Strana 1"), 1);
    EXPECT_EQ(std::count(first.begin(), first.end(), "od 2"), 1);
    EXPECT_EQ(std::count(last.begin(), last.end(), "Strana 2"), 1);
    EXPECT_EQ(std::count(last.begin(), last.end(), "2/2"), 1);
    // three group totals of 1.00 (exact, not 0.99999) and the grand total 3 over 30 rows
    int groupTotals = 0;
    for (const auto& page : pages.pages)
        for (const auto& t : Texts(page)) groupTotals += t == "1.00";
    // One footer per group of ten rows of 0.10 each, each printing 1.00.
    EXPECT_EQ(groupTotals, 3);
    EXPECT_EQ(std::count(last.begin(), last.end(), "3.00"), 1);
    // The summary prints the sum, 3.00, and the row count, 30, without a picture.
    EXPECT_EQ(std::count(last.begin(), last.end(), "30"), 1);
    // nothing runs into the page footer
    for (const auto& page : pages.pages)
        for (const auto& i : page)
            if (i.text.rfind("Strana", 0) != 0 && i.text.rfind("od ", 0) != 0 &&
                i.text.find('/') == std::string::npos) {
                // Items other than the footer's must end by 297 - 10 - 7 = 280 mm; the footer's
                // are told apart by their texts.
                EXPECT_LE(i.y + i.h, 297 - 10 - 7 + 1e-6) << i.text;
            }
}

// A 400 mm band cannot fit on a 297 mm page; layout still places each of the two rows on its own
// page instead of looping.
TEST(ReportLayout, ABandTallerThanThePageStillEnds) {
    ReportDef def = ParseReportDef(R"(<report dataset="s"><dataset name="s">x</dataset>
      <band kind="detail" height="400"><text>velika</text></band></report>)");
    ReportData data;
    data["s"].columns = {"a"};
    data["s"].rows = {{rt::Value(1)}, {rt::Value(2)}};
    EXPECT_EQ(LayoutReport(def, data, ReportParams()).pages.size(), 2u);
}

// The definition parses; the missing column is found only when layout looks it up in the data.
TEST(ReportLayout, UnknownColumnIsAnError) {
    ReportDef def = ParseReportDef(R"(<report><dataset name="s">x</dataset>
      <band kind="title" height="5"><field data="s.nema"/></band></report>)");
    ReportData data;
    data["s"].columns = {"a"};
    EXPECT_THROW(LayoutReport(def, data, ReportParams()), ReportError);
}

TEST(ReportFormat, ValuesAsTheReportShowsThem) {
    // The picture adds thousand separators, and text that holds a number is formatted as a number.
    EXPECT_EQ(FormatReportValue(rt::Value::Num(1234.5, 2), "999,999.99"), "1,234.50");
    EXPECT_EQ(FormatReportValue(rt::Value("1234.5"), "999,999.99"), "1,234.50");
    EXPECT_EQ(FormatReportValue(rt::Value::Num(-3.1, 3), ""), "-3.100");
    // Without a picture a number keeps its own decimals, a date shows as dd.mm.yyyy and true as
    // "Da".
    EXPECT_EQ(FormatReportValue(rt::Value(rt::Date::FromYmd(2026, 2, 3)), ""), "03.02.2026");
    // @R fills each X from the trimmed text, so trailing blanks do not shift the template; blank
    // text and an empty value give "".
    EXPECT_EQ(FormatReportValue(rt::Value("001255000042  "), "@R XXX-XXX-XXXXXX"),
              "001-255-000042");
    EXPECT_EQ(FormatReportValue(rt::Value("   "), "@R XXX-XXX-XXXXXX"), "");
    EXPECT_EQ(FormatReportValue(rt::Value(true), ""), "Da");
    EXPECT_EQ(FormatReportValue(rt::Value(), "999.99"), "");
}

// The watcher looks for a window by class and title; once it finds one it stops after that single
// pass.
TEST(RptThread, FindsThePreviewOnceAndStops) {
    QWidget preview;
    SetWindowClass(&preview, "TFRpVPreview");
    preview.setWindowTitle("Račun");
    preview.show();
    TRptThread watcher;
    watcher.SetInterval(5);
    watcher.Start("TFRpVPreview", "Račun");
    EXPECT_TRUE(watcher.Active());
    QElapsedTimer t;
    t.start();
    // Events are run for up to 2 s, as long as the watcher stays active.
    while (watcher.Active() && t.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(watcher.Active());
    EXPECT_EQ(watcher.Passes(), 1);
}

// With no matching window the watcher keeps polling; SetInterval(nullopt) stops it at once, and no
// pass runs in the 150 ms after.
TEST(RptThread, KeepsLookingUntilStopped) {
    TRptThread watcher;
    watcher.SetInterval(5);
    watcher.Start("TFRpVPreview", "Nema prozora");
    QElapsedTimer t;
    t.start();
    while (watcher.Passes() < 3 && t.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(watcher.Passes(), 3);
    EXPECT_TRUE(watcher.Active());
    watcher.SetInterval(std::nullopt);
    EXPECT_FALSE(watcher.Active());
    int passes = watcher.Passes();
    t.restart();
    while (t.elapsed() < 150) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(watcher.Passes(), passes);
}

TEST(ReportParamsForm, OkTakesTheEditedTextsCancelKeepsTheValues) {
    ReportParams params;
    params.Set("DOKID", "001255000001");
    params.Set("OD", rt::Date::FromYmd(2026, 5, 6));
    // The first line edit of the dialog gets a new document id, before one of its buttons is
    // pressed.
    auto editFirst = [](QWidget* dialog) {
        dialog->findChildren<QLineEdit*>().first()->setText("001255000009");
    };
    {
        vt::ModalScript script;
        // ModalScript acts on the next modal dialog: edit, then press Odustani, which must leave
        // the parameters as they were.
        script.Do(editFirst).Press("Odustani");
        EditReportParams(params, "Racun");
    }
    EXPECT_EQ(params.Find("DOKID")->Text(), "001255000001");
    vt::ModalScript script;
    script.Do(editFirst).Press("U redu");
    // Pressing U redu takes the edited text, while OD, left untouched, keeps its date, now read
    // back as yyyy-mm-dd text.
    EditReportParams(params, "Racun");
    // Only one dialog opens, titled with the report name passed in.
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].title, "Racun");
    EXPECT_EQ(params.Find("DOKID")->Text(), "001255000009");
    EXPECT_EQ(params.Find("OD")->Text(), "2026-05-06");
}

}  // namespace
