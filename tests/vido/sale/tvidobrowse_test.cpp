/*
 * Checks the sale grid on the real sale window: its seven columns with headings, widths, alignment
 * and bold font, alternating row colours, and the font size following the window's width. It
 * counts single-row and full redraws when the current line is changed or deleted at the end, in
 * the middle or as the only line. A bare grid over an ad hoc query shows the default headings,
 * ignores a refresh while hidden and closes its data set when deleted.
 */
#include "vido/sale/tvidobrowse.h"

#include <QHeaderView>

#include <gtest/gtest.h>

#include "platform/gui/colors.h"
#include "relata/tpgtable.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/controls/dsbrowsemodel.h"

namespace {

using TVidoBrowseTest = vt::SaleTest;
using vt::Pump;

TEST_F(TVidoBrowseTest, TheSaleWindowsColumnsAndTheirFont) {
    vido::TMain& w = Open();
    Search("123");
    Search("124");
    const auto& cols = w.brw->Columns();
    ASSERT_EQ(cols.size(), 7u);
    const char* captions[] = {"Rbroj", "Sifra", "Naziv", "Jm", "Kol", "Cena", "Iznos"};
    const int widths[] = {5, 6, 30, 3, 10, 10, 13};
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(captions[i]);
        EXPECT_EQ(cols[i].heading, captions[i]);
        EXPECT_EQ(cols[i].width.value_or(0), widths[i]);
        // Rbroj and the columns from Kol onwards are numeric and right-aligned.
        const bool numeric = i == 0 || i >= 4;
        EXPECT_EQ(cols[i].align, numeric ? Qt::AlignRight : Qt::AlignLeft);
    }
    EXPECT_EQ(w.brw->ColRows, 77);
    EXPECT_EQ(w.brw->FntSize, 8);
    EXPECT_TRUE(w.brw->FntHa.bold());
    // The first row in the odd-row colour, the second in the even-row colour.
    auto* model = qobject_cast<vido::DsModel*>(w.brw->model());
    EXPECT_EQ(model->data(model->index(0, 0), Qt::BackgroundRole).value<QColor>(),
              QColor(220, 220, 220));
    EXPECT_EQ(model->data(model->index(1, 0), Qt::BackgroundRole).value<QColor>(),
              QColor(200, 200, 200));
    // The second line's amount is padded to the Iznos width of 13: eight spaces and "99.90".
    EXPECT_EQ(model->data(model->index(1, 6), Qt::DisplayRole).toString(), "        99.90");

    // 224 pixels wider gives a grid of 724 with font 11; back at 800 the font returns to 8.
    w.resize(800 + 224, 600);
    Pump(5);
    EXPECT_EQ(w.brw->width(), 724);
    EXPECT_EQ(w.brw->FntSize, 11);
    w.resize(800, 600);
    Pump(5);
    EXPECT_EQ(w.brw->FntSize, 8);
    // Every column fits the grid's width.
    int sum = 0;
    for (int i = 0; i < 7; ++i) sum += w.brw->columnWidth(i);
    EXPECT_LE(sum, w.brw->viewport()->width());
    EXPECT_EQ(vido::TVidoBrowse::FittedFontSize(800, 77), 12);
    EXPECT_EQ(vido::TVidoBrowse::FittedFontSize(1000, 77), 15);
}

TEST_F(TVidoBrowseTest, AppendsUpdatesAndTheThreeDeleteCases) {
    vido::TMain& w = Open();
    auto cursor = [&] { return w.brw->currentIndex().row() + 1; };
    Search("123");
    Search("124");
    Search("12345678");
    Search("3*123");
    EXPECT_EQ(cursor(), 4);
    const int full = w.brw->FullRedraws();
    // Changing the current line's quantity redraws only that row.
    w.IncrPlus();
    EXPECT_EQ(w.brw->RowRedraws(), 1);
    EXPECT_EQ(w.brw->FullRedraws(), full);

    // Deleting the last line moves the cursor to the new last line, row 3.
    w.Storno();  // the last of several lines
    EXPECT_EQ(w.Ds->RecNo(), 3);
    EXPECT_EQ(cursor(), 3);
    EXPECT_EQ(w.brw->model()->rowCount(), 3);

    // Deleting the first line redraws everything and leaves the former second line, 000124,
    // current.
    w.Ds->GoTop();  // a line before the last: everything is redrawn
    const int before = w.brw->FullRedraws();
    w.Storno();
    EXPECT_EQ(w.brw->FullRedraws(), before + 1);
    EXPECT_EQ(w.brw->model()->rowCount(), 2);
    EXPECT_EQ(w.Ds->Get("sifra").Text(), "000124");
    w.Storno();

    const int last = w.brw->FullRedraws();
    // Deleting the only line also redraws everything and leaves no rows.
    w.Storno();  // the only line: count 0, position 1
    EXPECT_EQ(w.brw->FullRedraws(), last + 1);
    EXPECT_EQ(w.brw->model()->rowCount(), 0);
}

TEST_F(TVidoBrowseTest, WithoutNamesEveryColumnButOidAndTheGridOwnsItsDataSet) {
    QWidget host;
    host.resize(600, 400);
    auto* grid = new vido::TVidoBrowse(&host, {0, 0}, {500, 300});
    auto ds = relata::TPgTable::New(
        nullptr, "select 1::numeric(3) as x, 'abc'::char(3) as naziv, 7::int8 as oid;");
    grid->DataSet = ds;
    grid->ColPictures = rt::Value::List({"999", 3});
    grid->Create();
    host.show();
    Pump(5);
    std::vector<std::string> names;
    for (const auto& c : grid->Columns()) names.push_back(c.heading);
    // Without column names every field is shown, with "x" capitalised and the oid column headed
    // "Recid".
    EXPECT_EQ(names, (std::vector<std::string>{"X", "Naziv", "Recid"}));
    EXPECT_EQ(grid->ColNames.size(), 3u);
    // A notification while hidden is lost.
    grid->hide();
    const int full = grid->FullRedraws();
    // A refresh sent while the grid is hidden causes no redraw.
    ds->SendEvent(relata::kOpReFresh);
    EXPECT_EQ(grid->FullRedraws(), full);
    // Deleting the grid also closes its data set.
    delete grid;
    EXPECT_FALSE(ds->IsCreated());
}

}  // namespace
