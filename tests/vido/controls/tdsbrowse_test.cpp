/*
 * Tests TDsBrowse, the grid that shows a relata data set (an in-memory THash or a TPgTable read
 * through the database) and keeps its rows, cursor and sort in step with it. Each test builds a
 * Screen: the data set and any column settings are put on the grid before Create, and then the
 * window is shown. The checks cover column settings and widths, colour schemas, captions and
 * logical cells, how append, update and delete reach the model, sorting with modifiers and in
 * Serbian order, value lists, copying, the maximized view, the focus frame, keeping the cursor row
 * in view, and frozen columns. ModelSpy counts row inserts and changed ranges, while the grid's
 * Resets count tells a full model reset.
 */
#include "vido/controls/tdsbrowse.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/resources.h"
#include "relata/tpgtable.h"
#include "runtime/date.h"
#include "runtime/text.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/controls/grid_fixture.h"
#include "vido/controls/dsbrowseheader.h"
#include "vido/controls/dsbrowsemodel.h"
#include "vido/data/thash.h"

namespace {

// Counts a model's signals (row inserts, changed ranges).
struct ModelSpy {
    // Row-insert signals seen since the spy was connected.
    int inserted = 0;
    std::vector<std::pair<int, int>> changed;  // first and last row of each change
    // Connect before the operation under test; signals sent earlier are not counted.
    ModelSpy(QAbstractItemModel* m) {
        QObject::connect(m, &QAbstractItemModel::rowsInserted, [this] { ++inserted; });
        QObject::connect(m, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& a, const QModelIndex& b) {
                             changed.push_back({a.row(), b.row()});
                         });
    }
};

using rt::Value;
using vido::TDsBrowse;
using vido::THash;

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

// Sifra (C), naziv (C), iznos (N 12.2), stt (L), datum (D).
std::shared_ptr<THash> Articles(int rows = 3) {
    // Rows cycle through five names and five amounts. stt is true on the 1st, 3rd and 5th rows,
    // the date's day is the row number, and sifra is "A" followed by the row number.
    auto st = Value::List({Value::List({"sifra", "C", 6, 0}), Value::List({"naziv", "C", 30, 0}),
                           Value::List({"iznos", "N", 12, 2}), Value::List({"stt", "L", 1, 0}),
                           Value::List({"datum", "D", 8, 0})});
    auto data = Value::NewArray();
    const char* names[] = {"Mleko", "Hleb", "Jaja", "So", "Secer"};
    const double amounts[] = {120.5, 45, 300, 12.25, 99};
    for (int i = 0; i < rows; ++i)
        data.Arr()->push_back(Value::List({Value("A" + std::to_string(i + 1)), Value(names[i % 5]),
                                           Value::Num(amounts[i % 5], 2), Value(i % 2 == 0),
                                           Value(rt::Date::FromYmd(2024, 3, 1 + i))}));
    auto h = THash::New(st, data);
    h->Create();
    return h;
}

// Builds an array of name texts, the form that ColNames, Append and Update take.
Value Names(std::initializer_list<const char*> n) {
    auto a = Value::NewArray();
    for (const char* s : n) a.Arr()->push_back(Value(s));
    return a;
}

// A window holding one grid over a data set, shown.
struct Screen {
    QWidget window;
    TDsBrowse* grid = nullptr;
    // setup runs after the data set is assigned and before Create, so the settings it makes are in
    // place when the columns are built.
    explicit Screen(std::shared_ptr<relata::DataSet> ds,
                    std::function<void(TDsBrowse&)> setup = {}) {
        window.resize(560, 260);
        grid = new TDsBrowse(&window, &window, QPoint(10, 10), QSize(540, 240));
        grid->DataSet = std::move(ds);
        if (setup) setup(*grid);
        grid->Create();
        window.show();
        // Lets the show and the first layout run before the test reads any geometry.
        QApplication::processEvents();
    }
};

// Fixture with a database connection (conn, Exec) and a recorder of message boxes (boxes).
class TDsBrowseTest : public GridDbTest {};

// --- construction ------------------------------------------------------------------------

TEST_F(TDsBrowseTest, ColumnsFromTPgTableSkipOidAndRecId) {
    Exec(
        "create table public.art (oid oid not null default nextval('public.row_oid_seq')::oid,"
        " sifra char(6), naziv char(30), id int4)");
    Exec("insert into public.art (sifra, naziv, id) values ('1', 'Mleko', 7), ('2', 'Hleb', 8)");
    auto t = relata::TPgTable::New(conn, "select sifra, naziv, oid, id from art order by sifra");
    Screen s(t);
    // The selected oid column is not shown. The other three get headings with the first letter
    // upper-cased.
    std::vector<std::string> headings;
    for (const auto& c : s.grid->Columns()) headings.push_back(c.heading);
    EXPECT_EQ(headings, (std::vector<std::string>{"Sifra", "Naziv", "Id"}));
    EXPECT_TRUE(t->IsCreated());  // Create loaded it
    EXPECT_EQ(s.grid->Model()->rowCount(), 2);
    EXPECT_EQ(
        s.grid->Model()->data(s.grid->Model()->index(1, 1), Qt::DisplayRole).toString().trimmed(),
        "Hleb");
    // The grid registers exactly one handler on the data set.
    ASSERT_EQ(t->RegisterEvent.size(), 1u);
}

TEST_F(TDsBrowseTest, SettingsOrderWidthsAndFooter) {
    Screen s(Articles(), [](TDsBrowse& g) {
        g.ColNames = Names({"sifra", "iznos", "stt", "datum", "naziv"});
        // Pictures, column by column: nil, a numeric picture, nil, an empty text and a plain width
        // number.
        g.ColPictures = Value::List({Value(), "999,999.99", Value(), "", 20});
        g.FntSize = 10;
        // The ColAttrib pair is added after the grid's own pairs, so code 111 appears twice in
        // column 1's list below.
        g.ColAttrib = Value::List({Value::List({111, 0})});
    });
    const auto& st = s.grid->Settings();
    ASSERT_EQ(st.size(), 5u);
    std::vector<int> codes;
    for (const auto& [c, v] : st[1]) codes.push_back(c);
    EXPECT_EQ(codes,
              (std::vector<int>{123, 120, 118, 117, 121, 119, 105, 110, 101, 102, 111, 112, 113,
                                114, 115, 103, 104, 130, 127, 125, 124, 128, 126, 116, 111}));
    // Keeps the last pair with the code, so a repeated code resolves to the later value, as the
    // ColAttrib one does.
    auto value = [&](std::size_t col, int code) {
        Value last;
        for (const auto& [c, v] : st[col])
            if (c == code) last = v;
        return last;
    };
    EXPECT_EQ(value(1, 119).Text(), "10.Courier New CE Bold");
    EXPECT_EQ(value(1, 105).Text(), "10.Courier New CE");
    EXPECT_EQ(value(1, 126).Text(), "10.Courier New CE");
    EXPECT_EQ(value(1, 121).Int(), 2);  // numbers right
    EXPECT_EQ(value(0, 121).Int(), 0);
    EXPECT_EQ(value(1, 116).Int(), 12);  // max(picture 10, length 12)
    EXPECT_TRUE(value(0, 116).IsNil());  // no picture: platform default
    EXPECT_EQ(value(2, 116).Int(), 3);   // logical: its heading "Stt"
    EXPECT_TRUE(value(3, 116).IsNil());  // empty text entry counts as empty
    EXPECT_EQ(value(4, 116).Int(), 20);  // text column: the number itself
    EXPECT_EQ(s.grid->Columns()[1].heading, "Iznos");
    EXPECT_TRUE(s.grid->Columns()[2].logical);
    ASSERT_TRUE(s.grid->Footer());
    EXPECT_TRUE(s.grid->Footer()->isVisible());

    // Picture "9,999,999.99" over a length of 10 is 12 wide.
    vido::ColumnSource src{"cena", 1, 'N', 10, Value("9,999,999.99")};
    // '9,999,999.99' is 12 characters, more than the length 10, so the width is 12; the date type
    // gives 10 whatever the picture.
    EXPECT_EQ(vido::ColumnWidth(src).value_or(-1), 12);
    src.type = 'D';
    EXPECT_EQ(vido::ColumnWidth(src).value_or(-1), 10);

    // Without a footer no footer settings and no footer row.
    Screen plain(Articles(), [](TDsBrowse& g) { g.Footter = false; });
    // Footer pairs use codes 124 to 130, and these are absent; 123 remains even without a footer.
    for (const auto& [c, v] : plain.grid->Settings()[0])
        EXPECT_TRUE(c < 124 || c > 130 || c == 123) << c;
    EXPECT_FALSE(plain.grid->Footer());
}

TEST_F(TDsBrowseTest, BadListsNeverBreakTheGrid) {
    Screen s(Articles(), [](TDsBrowse& g) {
        g.ColNames = Names({"sifra", "nema", "iznos"});
        g.ColPictures = Value::List({"@!"});  // shorter than the columns
    });
    // The unknown column 'nema' is dropped, and columns past the end of the short picture list
    // count as having no picture.
    ASSERT_EQ(s.grid->Columns().size(), 2u);
    EXPECT_EQ(s.grid->Columns()[1].name, "iznos");
    EXPECT_EQ(s.grid->Columns()[1].picture, "");
}

TEST_F(TDsBrowseTest, ColourSchemaFromTableOrBuiltIn) {
    // Colour texts are '{r,g,b}'. DEFAULT has only its key, so the columns' defaults apply to it.
    Exec(
        "insert into root.qbrwcolor (sifra, dat_bg, dat_ex, sel_bg, hdr_bg) values"
        " ('BLUE', '{200,220,255}', '{255,255,255}', '{0,0,128}', '{10,20,30}')");
    Exec("insert into root.qbrwcolor (sifra) values ('DEFAULT')");
    // fut_bg is made nullable and emptied for BLUE, so a null colour can be shown to fall back to
    // the built-in one.
    Exec("alter table root.qbrwcolor alter column fut_bg drop not null");
    Exec("update root.qbrwcolor set fut_bg = null where sifra = 'BLUE'");

    auto blue = vido::LoadColorSchema("BLUE");
    EXPECT_EQ(platform::ColorOf(blue[vido::kDatBg]), Rgb(200, 220, 255));
    EXPECT_EQ(platform::ColorOf(blue[vido::kSelBg]), Rgb(0, 0, 128));
    EXPECT_EQ(platform::ColorOf(blue[vido::kHdrBg]), Rgb(10, 20, 30));
    EXPECT_EQ(platform::ColorOf(blue[vido::kFutBg]), Rgb(192, 192, 192));  // null: built-in
    EXPECT_EQ(vido::LoadColorSchema("RED"), vido::BuiltInColors());        // no row

    struct Case {
        const char* text;
        bool ok;
    };
    // ParseRgbText accepts exactly three whole numbers from 0 to 255 inside braces, with blanks
    // allowed around them. Fewer or more numbers, a value out of range, an empty text or letters
    // give nothing.
    for (const Case& c : {Case{"{1,2,3}", true}, Case{"{ 1, 2 ,3 }", true}, Case{"{1,2}", false},
                          Case{"{1,2,3,4}", false}, Case{"{256,0,0}", false}, Case{"", false},
                          Case{"{a,b,c}", false}, Case{"{-1,0,0}", false}})
        EXPECT_EQ(vido::ParseRgbText(c.text).has_value(), c.ok) << c.text;

    // Rows alternate: record 1 colour 7, record 2 colour 6, record 3 colour 7.
    Screen s(Articles(), [](TDsBrowse& g) { g.ColorSchema = "BLUE"; });
    auto* m = s.grid->Model();
    // Odd records take dat_ex and even ones dat_bg; model row 0 is record 1.
    EXPECT_EQ(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), Rgb(255, 255, 255));
    EXPECT_EQ(m->data(m->index(1, 0), Qt::BackgroundRole).value<QColor>(), Rgb(200, 220, 255));
    EXPECT_EQ(m->data(m->index(2, 0), Qt::BackgroundRole).value<QColor>(), Rgb(255, 255, 255));
    // sel_bg becomes the grid's highlight colour.
    EXPECT_EQ(s.grid->palette().color(QPalette::Highlight), Rgb(0, 0, 128));

    // Without the table at all: the built-in colours.
    Exec("drop table root.qbrwcolor");
    EXPECT_EQ(vido::LoadColorSchema("DEFAULT"), vido::BuiltInColors());
    // Neither the missing table nor the missing schema row produces a message box.
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(TDsBrowseTest, CaptionsAndLogicalCells) {
    Screen s(Articles(), [](TDsBrowse& g) {
        g.ColNames = Names({"sifra", "iznos", "stt"});
        g.ColPictures = Value::List({Value(), "999,999.99", Value()});
    });
    // A number footer is formatted with the column's picture, so 1234.5 under '999,999.99' gives
    // '1,234.50'; a column with no picture shows the number plain.
    s.grid->SetCaption("F", "Iznos", 1234.5);
    EXPECT_EQ(s.grid->Columns()[1].footer, "1,234.50");
    // Column names are matched without regard to case.
    s.grid->SetCaption("F", "SIFRA", 1234.5);
    EXPECT_EQ(s.grid->Columns()[0].footer, "1234.5");
    s.grid->SetCaption("H", "sifra", Value("Kod"));
    EXPECT_EQ(s.grid->Columns()[0].heading, "Kod");
    s.grid->SetCaption("F", "nema", Value("x"));  // not shown: nothing

    auto* m = s.grid->Model();
    EXPECT_EQ(vido::DsModel::LogicalBitmap(Value(true)), 21);
    EXPECT_EQ(vido::DsModel::LogicalBitmap(Value(false)), 20);
    EXPECT_EQ(vido::DsModel::LogicalBitmap(Value()), 22);
    // A logical cell draws a pixmap and has no text.
    EXPECT_FALSE(m->data(m->index(0, 2), Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_EQ(m->data(m->index(0, 2), Qt::DisplayRole).toString(), "");
    // Numbers are right-aligned to the picture's 10 characters: '120.50' gets four leading blanks.
    EXPECT_EQ(m->data(m->index(0, 1), Qt::DisplayRole).toString(), "    120.50");
}

// A logical cell shows the bitmap the data set's ImgBlock gives for its row: 21 true,
// 20 false, 22 empty.
TEST_F(TDsBrowseTest, LogicalCellsShowTheDataSetsImgBlockBitmap) {
    // Three records: true, false and nil.
    auto st = Value::List({Value::List({"sifra", "C", 6, 0}), Value::List({"stt", "L", 1, 0})});
    auto data = Value::List(
        {Value::List({"A", true}), Value::List({"B", false}), Value::List({"C", Value()})});
    auto h = THash::New(st, data);
    h->Create();
    Screen s(h);
    auto* m = s.grid->Model();
    const long pos = h->ColPos("stt");
    // ImgBlock gives a callable for the column that reads the current record, so each row is moved
    // to with GoTo before the call.
    const Value block = h->ImgBlock(pos);
    const int expected[] = {21, 20, 22};
    for (int r = 1; r <= 3; ++r) {
        h->GoTo(r);
        const int n = int(block.Call().Int());
        EXPECT_EQ(n, expected[r - 1]) << r;
        const QPixmap shown = m->data(m->index(r - 1, 1), Qt::DecorationRole).value<QPixmap>();
        // The model's pixmap must be the very resource bitmap that the block named.
        EXPECT_EQ(shown.toImage(), platform::ResBitmap(n).toImage()) << r;
    }
    // The three bitmaps differ, so a wrong one is seen.
    EXPECT_NE(platform::ResBitmap(20).toImage(), platform::ResBitmap(22).toImage());
}

// Without a picture a column is measured over the first screenful of rows: an empty or short
// first row does not cut the later values, and a huge first value does not make the column
// wider than the grid.
TEST_F(TDsBrowseTest, ColumnWidthsFollowTheFirstScreenful) {
    // The first row is all empty apart from a 20,000-character opis. The longer names and the
    // larger numbers come only in the later rows.
    auto st = Value::List({Value::List({"naziv", "C", 40, 0}), Value::List({"iznos", "N", 12, 2}),
                           Value::List({"opis", "C", 20000, 0})});
    auto data = Value::List({Value::List({Value(), Value(), Value(std::string(20000, 'x'))}),
                             Value::List({"So", Value::Num(5, 2), "kratko"}),
                             Value::List({"Šljivovica domaća", Value::Num(4600.25, 2), "a"}),
                             Value::List({"Čaj", Value::Num(12345678.5, 2), "b"})});
    auto h = THash::New(st, data);
    h->Create();
    Screen s(h);
    TDsBrowse& g = *s.grid;
    vt::SaveScreenshot(&s.window, "tdsbrowse_column_widths");
    auto* m = g.Model();
    for (int c = 0; c < 2; ++c) {
        const QFontMetrics fm(g.Columns()[std::size_t(c)].font);
        for (int r = 0; r < 4; ++r) {
            const QString text = m->data(m->index(r, c), Qt::DisplayRole).toString();
            // What the view draws: the text elided to the cell less its margins.
            const QRect cell = g.visualRect(m->index(r, c));
            // The view draws text inside the focus-frame margin plus one pixel on each side. If
            // the text fits that room without elision, the column did not cut it.
            const int margin = g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
            const int room = cell.width() - 2 * margin;
            EXPECT_EQ(fm.elidedText(text, Qt::ElideRight, room), text) << r << "," << c;
        }
    }
    // The wide opis column is capped at the grid's width but still gets more than half of it.
    EXPECT_LE(g.Header()->sectionSize(2), g.width());
    EXPECT_GT(g.Header()->sectionSize(2), g.width() / 2);
}

// Five rows with a footer total, sorted by Naziv, with the cursor on the third row, are saved as a
// screenshot. Then the value list for Naziv runs its own modal loop, which the script captures and
// closes with Esc.
TEST_F(TDsBrowseTest, ScreenshotWithFooterSortMarkerAndLogicalColumn) {
    Screen s(Articles(5), [](TDsBrowse& g) {
        g.ColNames = Names({"sifra", "naziv", "iznos", "stt", "datum"});
        g.ColPictures = Value::List({6, 20, "999,999.99", Value(), Value()});
        g.FntSize = 10;
    });
    s.grid->SetCaption("F", "iznos", 576.75);
    s.grid->SetCaption("F", "naziv", Value("Ukupno:"));
    s.grid->DoSort(1, Qt::NoModifier);  // Naziv ascending
    s.grid->setCurrentIndex(s.grid->Model()->index(2, 1));
    QApplication::processEvents();
    vt::SaveScreenshot(&s.window, "tdsbrowse_grid");

    vt::ModalScript script;
    script.Do([](QWidget* w) { vt::SaveScreenshot(w, "tdsbrowse_valuelist"); }).Key(Qt::Key_Escape);
    s.grid->DoFilter(1);
}

// With SizeCols off the heading sections cannot be resized. Each key reaches KeyBoard with its
// code first, and only then comes the move or the choice: Down marks record 2, and Return then
// selects it.
TEST_F(TDsBrowseTest, ScreenCallbacks) {
    auto h = Articles(3);
    std::vector<std::string> seen;
    Screen s(h, [&](TDsBrowse& g) {
        g.SizeCols = false;
        g.ItemMarked = [&](long n) { seen.push_back("marked " + std::to_string(n)); };
        g.ItemSelected = [&](long n) { seen.push_back("selected " + std::to_string(n)); };
        g.KeyBoard = [&](int k) { seen.push_back("key " + std::to_string(k)); };
    });
    EXPECT_EQ(s.grid->Header()->sectionResizeMode(0), QHeaderView::Fixed);
    s.grid->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(s.grid, &down);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(s.grid, &enter);
    EXPECT_EQ(seen, (std::vector<std::string>{"key 65576", "marked 2", "key 13", "selected 2"}));
    EXPECT_EQ(h->RecNo(), 2);
}

// --- binding -------------------------------------------------------------------------------

TEST_F(TDsBrowseTest, AppendUpdateDeleteFollowTheDataSet) {
    auto h = Articles(3);
    Screen s(h);
    TDsBrowse& g = *s.grid;
    EXPECT_EQ(g.CursorRow(), 1);
    // Resets counts full model resets. Appends and updates must leave it unchanged; a delete
    // raises it.
    const int resets = g.Resets();

    // Append: the cursor on the new last row, rows inserted without a reset.
    ModelSpy spy(g.Model());
    ASSERT_TRUE(h->Append(Names({"sifra", "naziv"}), Value::List({"A4", "Novi"})));
    EXPECT_EQ(spy.inserted, 1);
    EXPECT_EQ(g.Resets(), resets);
    EXPECT_EQ(g.Model()->rowCount(), 4);
    EXPECT_EQ(g.CursorRow(), 4);
    EXPECT_EQ(h->RecNo(), 4);

    // Update of the current row redraws that row only.
    h->GoTo(2);
    spy.changed.clear();
    ASSERT_TRUE(h->Update(Names({"naziv"}), Value::List({"Promenjen"})));
    ASSERT_EQ(spy.changed.size(), 1u);
    // Record 2 is model row 1, so there is one changed range over that single row.
    EXPECT_EQ(spy.changed[0], std::make_pair(1, 1));
    EXPECT_EQ(g.Resets(), resets);
    EXPECT_EQ(g.Model()->CellText(2, 1).trimmed(), "Promenjen");

    // Delete in the middle: all rows again, cursor on the row that followed.
    h->GoTo(2);
    ASSERT_TRUE(h->Delete());
    EXPECT_EQ(g.Model()->rowCount(), 3);
    EXPECT_EQ(g.CursorRow(), 2);
    EXPECT_EQ(h->Get("sifra").Text(), "A3");
    // A delete resets the model, so Resets grows.
    EXPECT_GT(g.Resets(), resets);

    // Delete of the last row: the cursor on the new last row.
    h->GoBottom();
    ASSERT_TRUE(h->Delete());
    EXPECT_EQ(g.Model()->rowCount(), 2);
    EXPECT_EQ(g.CursorRow(), 2);
    EXPECT_EQ(h->RecNo(), 2);

    // Down to the only row, then none.
    h->GoTop();
    ASSERT_TRUE(h->Delete());
    ASSERT_TRUE(h->Delete());
    EXPECT_EQ(h->RowCount(), 0);
    // An empty set keeps RecNo at 1, while the grid's cursor row is 0.
    EXPECT_EQ(h->RecNo(), 1);
    EXPECT_EQ(g.Model()->rowCount(), 0);
    EXPECT_EQ(g.CursorRow(), 0);

    // Append to the empty set, then zap.
    ASSERT_TRUE(h->Append(Names({"sifra"}), Value::List({"Z1"})));
    EXPECT_EQ(g.Model()->rowCount(), 1);
    EXPECT_EQ(g.CursorRow(), 1);
    // Zap empties the set, and the model follows with no rows.
    ASSERT_TRUE(h->Zap());
    EXPECT_EQ(g.Model()->rowCount(), 0);
}

TEST_F(TDsBrowseTest, GridCursorMovesTheDataSet) {
    auto h = Articles(5);
    Screen s(h);
    // Model row 3 is record 4: model rows count from 0, records from 1.
    s.grid->setCurrentIndex(s.grid->Model()->index(3, 0));
    EXPECT_EQ(h->RecNo(), 4);
    // Reading rows (painting) does not move it.
    for (int r = 0; r < 5; ++r)
        s.grid->Model()->data(s.grid->Model()->index(r, 0), Qt::DisplayRole);
    // repaint paints at once, so the reads for painting happen here, and the record must stay
    // where it was.
    s.grid->viewport()->repaint();
    EXPECT_EQ(h->RecNo(), 4);
}

// Each grid follows only its own data set.
TEST_F(TDsBrowseTest, TwoGridsStayApartAndHiddenGridIgnores) {
    auto a = Articles(3), b = Articles(2);
    Screen sa(a), sb(b);
    ASSERT_TRUE(a->Append(Names({"sifra"}), Value::List({"X"})));
    EXPECT_EQ(sa.grid->Model()->rowCount(), 4);
    EXPECT_EQ(sb.grid->Model()->rowCount(), 2);
    EXPECT_EQ(sb.grid->CursorRow(), 1);

    // A hidden grid takes no notice of appends: no rows are inserted and its cursor stays where it
    // was.
    sb.grid->hide();
    ModelSpy spy(sb.grid->Model());
    ASSERT_TRUE(b->Append(Names({"sifra"}), Value::List({"Y"})));
    EXPECT_EQ(spy.inserted, 0);
    EXPECT_EQ(sb.grid->Model()->rowCount(), 2);
    EXPECT_EQ(sb.grid->CursorRow(), 1);
    // Shown again it reads the data set anew.
    sb.grid->show();
    EXPECT_EQ(sb.grid->Model()->rowCount(), 3);
}

// A grid destroyed with its window destroys its data set too: it is no longer created, keeps no
// handler and has no rows, although the shared_ptr still holds the object.
TEST_F(TDsBrowseTest, DestroyingTheWindowDestroysTheDataSet) {
    auto h = Articles(3);
    {
        Screen s(h);
        EXPECT_EQ(h->RegisterEvent.size(), 1u);
    }
    EXPECT_FALSE(h->IsCreated());
    EXPECT_TRUE(h->RegisterEvent.empty());
    EXPECT_EQ(h->RowCount(), 0);
}

TEST_F(TDsBrowseTest, ExplicitDestroyRemovesGridAndDataSet) {
    auto h = Articles(3);
    // ColToolTip gives a tip for the first column, nil for the second and a number for the third;
    // only the first is checked.
    Screen s(h, [](TDsBrowse& g) { g.ColToolTip = Value::List({"Sifra artikla", Value(), 5}); });
    QPointer<TDsBrowse> g = s.grid;
    // Heading tips for the tooltip thread: the tip of the heading under the pointer.
    auto* hdr = g->Header();
    // A point 5 pixels into the first heading section.
    const QPointF at(hdr->sectionViewportPosition(0) + 5, 5);
    QMouseEvent move(QEvent::MouseMove, at, hdr->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(hdr->viewport(), &move);
    EXPECT_EQ(platform::ToolTipText(hdr), "Sifra artikla");

    // Destroy empties the data set and drops its handler at once. The widget itself goes only when
    // deferred deletes run, which the QPointer shows afterwards.
    g->Destroy();
    EXPECT_FALSE(h->IsCreated());
    EXPECT_TRUE(h->RegisterEvent.empty());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(g.isNull());
}

// --- sorting ---------------------------------------------------------------------------------

TEST_F(TDsBrowseTest, SortSequences) {
    // Loaded rows: 01 Hleb 3, 02 Mleko 1, 03 Jaja 2.
    Exec(
        "create table public.art (oid oid not null default nextval('public.row_oid_seq')::oid,"
        " sifra char(2), naziv char(10), cena numeric(8,2))");
    Exec(
        "insert into public.art (sifra, naziv, cena) values ('01', 'Hleb', 3), ('02', 'Mleko', 1),"
        " ('03', 'Jaja', 2)");
    auto t = relata::TPgTable::New(conn, "select sifra, naziv, cena from art order by sifra");
    Screen s(t);
    TDsBrowse& g = *s.grid;
    // Reads the sifra column in row order, trimmed and followed by a blank.
    auto order = [&] {
        std::string o;
        for (long r = 1; r <= t->RowCount(); ++r) o += rt::AllTrim(t->Cell(r, 1).Text()) + " ";
        return o;
    };
    // One digit per column: 0 unsorted, 1 ascending, 2 descending.
    auto states = [&] {
        std::string st;
        for (const auto& c : g.Columns()) st += std::to_string(c.sortState);
        return st;
    };
    // Before any sort the rows are in load order, RecId ascending.
    EXPECT_EQ(g.GetSort(), "RecId asc");

    struct Step {
        int col;
        Qt::KeyboardModifiers mods;
        const char* sort;
        const char* states;
        const char* order;
    };
    // Naziv ascending gives Hleb, Jaja, Mleko, so '01 03 02'; Cena ascending gives 1, 2, 3, so '02
    // 03 01'. A plain click on the sorted column flips its direction, and removing the last sorted
    // column returns to RecId.
    const Step steps[] = {
        {1, Qt::NoModifier, "Naziv asc", "010", "01 03 02 "},
        {1, Qt::NoModifier, "Naziv des", "020", "02 03 01 "},
        {1, Qt::NoModifier, "Naziv asc", "010", "01 03 02 "},
        {2, Qt::NoModifier, "Cena asc", "001", "02 03 01 "},        // plain: Naziv dropped
        {1, Qt::ShiftModifier, "Cena asc", "011", "02 03 01 "},     // Shift: added, order by Cena
        {2, Qt::ControlModifier, "Naziv asc", "010", "01 03 02 "},  // Ctrl: Cena removed
        {1, Qt::ControlModifier, "RecId asc", "000", "01 02 03 "},  // load order again
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.sort);
        g.DoSort(st.col, st.mods);
        EXPECT_EQ(g.GetSort(), st.sort);
        EXPECT_EQ(states(), st.states);
        EXPECT_EQ(order(), st.order);
        // Every sort goes back to the first record, with the cursor on row 1.
        EXPECT_EQ(t->RecNo(), 1);
        EXPECT_EQ(g.CursorRow(), 1);
    }
}

TEST_F(TDsBrowseTest, HeadingClicksSortWithModifiers) {
    auto h = Articles(3);
    Screen s(h);
    auto* hdr = s.grid->Header();
    // A point 10 pixels into the Naziv heading; a press and a release there act as a click.
    const int x1 = hdr->sectionViewportPosition(1) + 10;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x1, 4), hdr->mapToGlobal(QPointF(x1, 4)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hdr->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x1, 4),
                        hdr->mapToGlobal(QPointF(x1, 4)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(hdr->viewport(), &release);
    EXPECT_EQ(s.grid->GetSort(), "Naziv asc");
    // Articles(3) holds Mleko, Hleb and Jaja, so Naziv ascending puts Hleb first.
    EXPECT_EQ(rt::AllTrim(h->Cell(1, 2).Text()), "Hleb");

    // A THash has no RecId: Ctrl keeps the present order.
    s.grid->DoSort(1, Qt::NoModifier);
    s.grid->DoSort(1, Qt::ControlModifier);
    EXPECT_EQ(s.grid->GetSort(), "RecId asc");
    EXPECT_EQ(rt::AllTrim(h->Cell(1, 2).Text()), "Mleko");  // descending order kept
}

// --- value list -------------------------------------------------------------------------------

TEST_F(TDsBrowseTest, ValueListsPerColumnKind) {
    // The sixth row repeats Hleb and the first row's date, so the lists must drop duplicates.
    auto h = Articles(5);
    ASSERT_TRUE(h->Append(Names({"sifra", "naziv", "iznos", "stt", "datum"}),
                          Value::List({"A6", "Hleb", Value::Num(45, 2), true,
                                       Value(rt::Date::FromYmd(2024, 3, 1))})));
    Screen s(h, [](TDsBrowse& g) {
        g.ColNames = Names({"sifra", "naziv", "iznos", "stt", "datum"});
        g.ColPictures = Value::List({Value(), Value(), Value(), Value(), Value()});
    });
    using V = std::vector<std::string>;
    // Each list starts with '*', followed by the distinct values in ascending order.
    EXPECT_EQ(s.grid->FilterValues(1), (V{"*", "Hleb", "Jaja", "Mleko", "Secer", "So"}));
    EXPECT_EQ(s.grid->FilterValues(2), (V{"*"}));  // numbers without a text picture
    // Logical values are listed as F and T.
    EXPECT_EQ(s.grid->FilterValues(3), (V{"*", "F", "T"}));
    EXPECT_EQ(s.grid->FilterValues(4),
              (V{"*", "01.03.2024", "02.03.2024", "03.03.2024", "04.03.2024", "05.03.2024"}));

    Screen p(Articles(3), [](TDsBrowse& g) {
        g.ColNames = Names({"iznos"});
        g.ColPictures = Value::List({"999.99"});
    });
    // With a picture, numbers are listed as formatted text and sorted as text, so ' 45.00' with
    // its leading blank comes first.
    EXPECT_EQ(p.grid->FilterValues(0), (V{"*", " 45.00", "120.50", "300.00"}));

    // The list opens below the heading, "*" chosen first; Esc gives nothing.
    vt::ModalScript script;
    // Down from '*' reaches the first value, and Return takes it.
    script.Key(Qt::Key_Down).Key(Qt::Key_Return);
    EXPECT_EQ(s.grid->DoFilter(1), "Hleb");
    vt::ModalScript esc;
    esc.Key(Qt::Key_Escape);
    EXPECT_EQ(s.grid->DoFilter(1), "");
}

// --- copying ----------------------------------------------------------------------------------

TEST_F(TDsBrowseTest, CopyTexts) {
    auto h = Articles(3);
    ASSERT_TRUE(h->Append(Names({"sifra", "naziv", "iznos", "stt", "datum"}),
                          Value::List({"A4", "Sok \"Jaffa\" 'x'", Value::Num(1.5, 2), false,
                                       Value(rt::Date::FromYmd(2024, 3, 1))})));
    Screen s(h, [](TDsBrowse& g) {
        g.ColNames = Names({"sifra", "naziv", "iznos", "stt", "datum"});
    });
    TDsBrowse& g = *s.grid;
    // The header line holds the quoted names, separated by tabs; every line ends in CRLF.
    const std::string head = "\"sifra\"\t\"naziv\"\t\"iznos\"\t\"stt\"\t\"datum\"\r\n";
    // Texts are quoted with their inner quote marks dropped; numbers are bare with the column's
    // decimals; logicals and ISO dates are quoted.
    const std::string row4 = "\"A4\"\t\"Sok Jaffa x\"\t1.50\t\"false\"\t\"2024-03-01\"\r\n";

    boxes.Clear();
    const std::string all = g.Copy("ALL");
    // The header plus four rows gives five line ends; the message counts only the rows.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 5);
    EXPECT_EQ(all.substr(0, head.size()), head);
    EXPECT_EQ(all.substr(all.size() - row4.size()), row4);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Kopirano 4 stavki.");
    EXPECT_EQ(boxes.Messages()[0].title, "Obavestenje");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), all);

    g.setCurrentIndex(g.Model()->index(3, 0));  // the data set follows the grid's cursor
    EXPECT_EQ(g.Copy("ROW"), head + row4);
    g.setCurrentIndex(g.Model()->index(0, 1));
    // FLD copies the current cell under its column name; COL copies the whole current column.
    EXPECT_EQ(g.Copy("FLD"), "\"naziv\"\r\n\"Mleko\"\r\n");
    EXPECT_EQ(g.Copy("COL"),
              "\"naziv\"\r\n\"Mleko\"\r\n\"Hleb\"\r\n\"Jaja\"\r\n\"Sok Jaffa x\"\r\n");
    EXPECT_EQ(boxes.Messages().back().text, "Kopirano 4 stavki.");

    // Context menu items run the same operations.
    boxes.Clear();
    // The index counts separator entries too, whose text is empty.
    g.MnuAkc->actions().at(5)->trigger();  // "Kopiraj polje"
    EXPECT_EQ(boxes.Messages().back().text, "Kopirano 1 stavki.");
    QStringList captions;
    for (QAction* a : g.MnuAkc->actions()) captions << a->text();
    EXPECT_EQ(captions,
              (QStringList{"Kopiraj sve", "", "Kopiraj red", "Kopiraj kolonu", "", "Kopiraj polje",
                           "", "Maksimizuj pogled", "Normalizuj pogled"}));
    EXPECT_EQ(g.MnuAkc->title(), "Akcije");

    // An empty data set: the names alone, count 0.
    ASSERT_TRUE(h->Zap());
    boxes.Clear();
    // An empty set copies the header line alone.
    EXPECT_EQ(g.Copy("ALL"), head);
    EXPECT_EQ(boxes.Messages().back().text, "Kopirano 0 stavki.");
}

// --- view size and focus frame ------------------------------------------------------------------

TEST_F(TDsBrowseTest, MinMaxAndFocusFrame) {
    QWidget window;
    window.resize(600, 400);
    auto* label = new QLabel("Kupac", &window);
    label->setGeometry(10, 10, 100, 20);
    // A sibling already hidden before MinMax, to see what the restore does with it.
    auto* hidden = new QLabel("skriven", &window);
    hidden->hide();  // hidden by the screen before
    auto* edit = new QLineEdit(&window);
    edit->setGeometry(10, 360, 100, 24);
    auto* g = new TDsBrowse(&window, &window, QPoint(20, 60), QSize(400, 250));
    g->DataSet = Articles(3);
    g->Create();
    window.show();
    QApplication::processEvents();
    const QRect normal = g->geometry();
    auto acts = g->MnuAkc->actions();
    // Menu entries 7 and 8 maximize and restore, and only the one that applies is enabled.
    EXPECT_TRUE(acts[7]->isEnabled());
    EXPECT_FALSE(acts[8]->isEnabled());

    // MinMax makes the grid fill its parent's whole area and hides its siblings; the second call
    // restores the geometry and shows them again.
    g->MinMax();
    EXPECT_TRUE(g->lState);
    EXPECT_EQ(g->geometry(), QRect(0, 0, 600, 400));
    EXPECT_TRUE(g->isVisible());
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(edit->isVisible());
    EXPECT_FALSE(acts[7]->isEnabled());
    EXPECT_TRUE(acts[8]->isEnabled());

    g->MinMax();
    EXPECT_FALSE(g->lState);
    EXPECT_EQ(g->geometry(), normal);
    EXPECT_TRUE(label->isVisible());
    // The restore shows every sibling, including the one that was hidden beforehand.
    EXPECT_TRUE(hidden->isVisible());
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(acts[7]->isEnabled());
    EXPECT_FALSE(acts[8]->isEnabled());

    // Focus frame: one to two pixels outside the grid's edges while it has the focus.
    window.activateWindow();
    g->setFocus();
    QApplication::processEvents();
    // OnFocusIn is called directly, so this call places the frame and the check does not wait on
    // focus events.
    g->OnFocusIn();
    ASSERT_TRUE(g->FocusFrame());
    EXPECT_TRUE(g->FocusFrame()->isVisible());
    const QRect f = g->FocusFrame()->geometry(), r = g->geometry();
    // QRect's right and bottom are inclusive. The frame reaches one pixel past the left and top
    // edges and two pixels past the right and bottom.
    EXPECT_EQ(f.left(), r.left() - 1);
    EXPECT_EQ(f.right(), r.right() + 2);
    EXPECT_EQ(f.top(), r.top() - 1);
    EXPECT_EQ(f.bottom(), r.bottom() + 2);
    g->OnFocusOut();
    EXPECT_FALSE(g->FocusFrame()->isVisible());
}

}  // namespace

// --- the cursor row stays in view ------------------------------------------------------------

namespace {

// The cursor row lies whole inside the rows' area: below the headings, above the footer.
void ExpectCursorRowWhole(TDsBrowse& g, const char* what) {
    const QModelIndex cur = g.currentIndex();
    ASSERT_TRUE(cur.isValid()) << what;
    // visualRect is in viewport coordinates; adding the viewport's position moves it into the
    // grid's coordinates, where the header and footer geometries are.
    const QRect row = g.visualRect(cur).translated(g.viewport()->pos());  // in the grid
    const QRect area = g.viewport()->geometry();
    EXPECT_GE(row.top(), area.top()) << what;
    EXPECT_LE(row.bottom(), area.bottom()) << what;
    ASSERT_NE(g.Footer(), nullptr);
    EXPECT_LE(row.bottom(), g.Footer()->geometry().top()) << what;
    EXPECT_GE(row.top(), g.Header()->geometry().bottom()) << what;
    // The top row is whole too (not half under the headings).
    const int top = g.rowAt(0);
    EXPECT_EQ(g.rowViewportPosition(top), 0) << what;
}

}  // namespace

// Twenty rows and a footer total. Each append puts the cursor on row 21, 22 and 23 in turn, and
// that row must stay whole above the footer.
TEST_F(TDsBrowseTest, AppendShowsTheNewRowWholeAboveTheFooter) {
    auto h = Articles(20);
    Screen s(h, [](TDsBrowse& g) { g.FntSize = 10; });
    TDsBrowse& g = *s.grid;
    s.grid->SetCaption("F", "iznos", 576.75);
    for (int i = 0; i < 3; ++i) {
        const std::string code = "N" + std::to_string(i);
        ASSERT_TRUE(h->Append(Names({"sifra", "naziv"}), Value::List({code, "Novi"})));
        QApplication::processEvents();
        EXPECT_EQ(g.CursorRow(), 21 + i);
        // Drawing the window runs the table's pending layout: the row stays in view through it.
        vt::SaveScreenshot(&s.window, "tdsbrowse_after_append");
        ExpectCursorRowWhole(g, "append");
    }
}

// With 100,000 rows, Ctrl+End and Ctrl+PgDn go to the last record and Ctrl+PgUp to the first; the
// data set's record follows each time.
TEST_F(TDsBrowseTest, CtrlEndAndCtrlPgDnOnManyRowsShowTheLastRowWhole) {
    auto h = Articles(100000);
    Screen s(h);
    TDsBrowse& g = *s.grid;
    g.setFocus();
    QApplication::processEvents();
    QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(g.CursorRow(), 100000);
    EXPECT_EQ(h->RecNo(), 100000);
    vt::SaveScreenshot(&s.window, "tdsbrowse_after_ctrl_end");
    ExpectCursorRowWhole(g, "Ctrl+End");

    QTest::keyClick(&g, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(g.CursorRow(), 1);
    EXPECT_EQ(h->RecNo(), 1);
    ExpectCursorRowWhole(g, "Ctrl+PgUp");

    QTest::keyClick(&g, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(g.CursorRow(), 100000);
    EXPECT_EQ(h->RecNo(), 100000);
    ExpectCursorRowWhole(g, "Ctrl+PgDn");

    // Up one row from the bottom and down again: still whole.
    QTest::keyClick(&g, Qt::Key_Up);
    QTest::keyClick(&g, Qt::Key_Down);
    ExpectCursorRowWhole(g, "Down");
}

// Ctrl+PgDn and Ctrl+PgUp go to the last and the first row (PgDn alone a page).
TEST_F(TDsBrowseTest, CtrlPgDnAndCtrlPgUpGoToTheLastAndFirstRow) {
    auto h = Articles(50);
    Screen s(h);
    TDsBrowse& g = *s.grid;
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(g.CursorRow(), 50);
    EXPECT_EQ(h->RecNo(), 50);
    QTest::keyClick(&g, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(g.CursorRow(), 1);
    EXPECT_EQ(h->RecNo(), 1);
    // PgDn alone moves one page: past row 1 but short of row 50.
    QTest::keyClick(&g, Qt::Key_PageDown);
    EXPECT_GT(g.CursorRow(), 1);
    EXPECT_LT(g.CursorRow(), 50);
}

// --- Serbian order ---------------------------------------------------------------------------

// Clicking a text heading sorts in Serbian alphabetical order, from a THash and from the
// database alike; Seek still finds only the exact text.
TEST_F(TDsBrowseTest, HeadingClickSortsTextInSerbianOrder) {
    // In Serbian order Č and Ć come after C, Dž and Đ after D, Lj after L, Nj after N, Š after S
    // and Ž after Z, each digraph counting as one letter, so 'Lopta' comes before 'Ljubav'.
    const std::vector<std::string> names = {"Zec",    "Žaba",  "Šuma",   "Sok", "Čaj",
                                            "Ćevap",  "Cena",  "Dževad", "Đak", "Dom",
                                            "Ljubav", "Lopta", "Njiva",  "Nož"};
    const std::vector<std::string> ascending = {"Cena", "Čaj",   "Ćevap",  "Dom", "Dževad",
                                                "Đak",  "Lopta", "Ljubav", "Nož", "Njiva",
                                                "Sok",  "Šuma",  "Zec",    "Žaba"};
    const std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
    Exec(
        "create table public.imena (oid oid not null default nextval('public.row_oid_seq')::oid,"
        " naziv char(12), rb int4)");
    auto data = Value::NewArray();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string rb = std::to_string(i);
        // The same names go into a database table and a THash, and both must sort alike.
        Exec("insert into public.imena (naziv, rb) values ('" + names[i] + "', " + rb + ")");
        data.Arr()->push_back(Value::List({Value(names[i]), Value(long(i))}));
    }
    auto st = Value::List({Value::List({"naziv", "C", 12, 0}), Value::List({"rb", "N", 4, 0})});
    auto hash = THash::New(st, data);
    hash->Create();
    std::vector<std::shared_ptr<relata::DataSet>> sets = {
        hash, relata::TPgTable::New(conn, "select naziv, rb from imena order by rb")};
    for (auto& ds : sets) {
        Screen s(ds, [](TDsBrowse& g) { g.ColNames = Names({"naziv", "rb"}); });
        const long col = ds->ColPos("naziv");
        auto order = [&] {
            std::vector<std::string> o;
            for (long r = 1; r <= ds->RowCount(); ++r)
                o.push_back(rt::AllTrim(ds->Cell(r, col).Text()));
            return o;
        };
        auto* hdr = s.grid->Header();
        // A point 10 pixels into the first heading; a second click there flips the order.
        const QPoint at(hdr->sectionViewportPosition(0) + 10, 4);
        QTest::mouseClick(hdr->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(s.grid->GetSort(), "Naziv asc");
        EXPECT_EQ(order(), ascending);
        auto* m = s.grid->Model();
        // After the sort, model row 1 is 'Čaj', which follows 'Cena'.
        EXPECT_EQ(m->data(m->index(1, 0), Qt::DisplayRole).toString().trimmed(), "Čaj");
        QTest::mouseClick(hdr->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(s.grid->GetSort(), "Naziv des");
        EXPECT_EQ(order(), descending);

        // Seek keeps its exact match: the stored text, padded as stored.
        const Value stored = ds->Cell(3, col);
        EXPECT_TRUE(ds->Seek(stored));
        EXPECT_EQ(ds->Get("naziv"), stored);
        // Seek compares exactly, so the lower-cased text is not found.
        EXPECT_FALSE(ds->Seek(Value(rt::Lower(stored.Text()))));

        // The value list offers the texts in the same order.
        const auto items = s.grid->FilterValues(0);
        std::vector<std::string> listed;
        // Skips the leading '*' and trims the padding.
        for (std::size_t i = 1; i < items.size(); ++i) listed.push_back(rt::AllTrim(items[i]));
        EXPECT_EQ(listed, ascending);
    }
}

namespace {

// --- frozen columns ------------------------------------------------------------------------

TEST_F(TDsBrowseTest, FrozenColumnsStayWhileTheGridScrollsSideways) {
    // SetLeftFrozen freezes the leading run 1, 2, 3… from the list, cut at the grid's five
    // columns: none without column 1, two for {1,2,4}, and five for 1 to 7.
    struct Case {
        std::vector<int> columns;
        int frozen;
    } cases[] = {{{}, 0}, {{2, 3}, 0}, {{1, 2}, 2}, {{1, 2, 4}, 2}, {{1, 2, 3, 4, 5, 6, 7}, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frozen);
        std::vector<int> keys;
        Screen s(Articles(5), [&](TDsBrowse& g) {
            // Wide first columns, so the grid has room to scroll sideways.
            g.ColPictures = Value::List({20, 60, "9,999,999.99"});
            g.KeyBoard = [&](int key) { keys.push_back(key); };
        });
        s.grid->SetLeftFrozen(c.columns);
        EXPECT_EQ(s.grid->FrozenColumns(), c.frozen);
        QTableView* frozen = s.grid->FrozenView();
        EXPECT_EQ(frozen && frozen->isVisible(), c.frozen > 0);
        if (!frozen || c.frozen == 0) continue;
        int width = 0;
        for (int i = 0; i < c.frozen; ++i) width += s.grid->horizontalHeader()->sectionSize(i);
        const QRect before = frozen->geometry();
        // The frozen view is as wide as its columns, but no wider than the viewport.
        EXPECT_EQ(before.width(), std::min(width, s.grid->viewport()->width()));
        s.grid->horizontalScrollBar()->setValue(s.grid->horizontalScrollBar()->maximum());
        QApplication::processEvents();
        // Scrolling to the far right leaves the frozen view where it was.
        EXPECT_EQ(frozen->geometry(), before);

        // A click on a frozen cell moves the one row cursor; the keys stay the grid's.
        s.grid->setFocus();
        const QRect cell = frozen->visualRect(frozen->model()->index(3, 0));
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // Row 3 of the frozen view is record 4.
        EXPECT_EQ(s.grid->DataSet->RecNo(), 4);
        EXPECT_EQ(s.grid->CursorRow(), 4);
        EXPECT_EQ(QApplication::focusWidget(), s.grid);
        QTest::keyClick(s.grid, Qt::Key_Space);
        // Space reaches the grid's KeyBoard handler with the code 32.
        EXPECT_EQ(keys, std::vector<int>{32});
    }
}

}  // namespace
