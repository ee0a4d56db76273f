/*
 * Tests PSELECT, the search-result picker, over the connected test database. They cover what it
 * returns for an empty result, Enter, double-click and Esc, and how it sizes and places the list
 * from an estimate and from the size stored in the registry. They also cover TBrwSelect's column
 * layout and its border drag. Each test gets a fresh SysApp identity, a shown window with one line
 * edit under which the list opens, and a registry file in a temporary folder. ModalScript answers
 * the modal list.
 */
#include "vido/controls/pselect.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>

#include <gtest/gtest.h>

#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/controls/grid_fixture.h"
#include "vido/controls/tbrwselect.h"
#include "vido/data/regentry.h"
#include "vido/shell/appsys.h"

namespace {

// Three rows and three columns; the third name holds an escaped quote.
const char* kThree =
    "select * from (values ('A1'::text, 'Prvi artikal'::text, 12.50::numeric(10,2)),"
    " ('B22', 'Drugi', 7.00), ('C333', 'Treci artikal ''x''', 0.25)) t(sifra, naziv, cena)";

class PSelectTest : public GridDbTest {
protected:
    void SetUp() override {
        GridDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // SysApp is global, so the one in place is saved here and put back in TearDown.
        savedApp = SysApp;
        SysApp = vido::TType::New();
        SysApp->SetNoIVar("Ident", rt::Value::List({"QVZ", "Brevant", "2.0"}));
        window.resize(500, 300);
        field = new QLineEdit(&window);
        field->setGeometry(20, 40, 300, 24);
        window.show();
    }
    void TearDown() override {
        SysApp = savedApp;
        GridDbTest::TearDown();
    }
    // The stored value under the picker's key; the empty name is the default entry, and other
    // names come from the field's cargo.
    std::string Stored(const std::string& name = "") {
        return vido::REGREADENTRY(vido::PSelectKey(), name).ToText();
    }
    // Opens the picker, records the list's size and geometry, then presses Esc.
    QSize OpenAndCancel(const rt::Value& width = rt::Value(), QRect* geo = nullptr) {
        QSize seen;
        // When the list shows, the script records its size (and geometry) and then sends Esc, so
        // PSELECT returns with Ok false.
        vt::ModalScript script;
        script
            .Do([&](QWidget* w) {
                seen = w->size();
                if (geo) *geo = w->geometry();
            })
            .Key(Qt::Key_Escape);
        auto rec = vido::PSELECT(&window, field, Use(kThree), 12, width);
        EXPECT_FALSE(rec->Get("Ok").Bool());
        return seen;
    }

    std::shared_ptr<vido::TType> savedApp;
    QWidget window;
    QLineEdit* field = nullptr;
};

TEST_F(PSelectTest, KeyUsesTheIdentity) {
    EXPECT_EQ(vido::PSelectKey(), "HKEY_CURRENT_USER\\Software\\QVZ\\Brevant\\Forms\\pSelect");
}

TEST_F(PSelectTest, EmptyResultShowsMessageOnly) {
    auto res = Use("select 'x'::text as sifra where false");
    auto rec = vido::PSELECT(&window, field, res, 12, 300);
    // An empty result shows only the message box, and the record holds just OK.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Nema rezultata pretrage !");
    ASSERT_EQ(rec->Size(), 1u);
    EXPECT_EQ(rec->NameAt(0), "OK");
    EXPECT_FALSE(rec->Get("Ok").Bool());
    EXPECT_EQ(Stored(), "");  // registry untouched
}

TEST_F(PSelectTest, EnterOnSecondRowReturnsItsColumns) {
    auto res = Use(kThree);
    vt::ModalScript script;
    script.Key(Qt::Key_Down)
        .Do([](QWidget* w) { vt::SaveScreenshot(w, "pselect_list"); })
        .Key(Qt::Key_Return);
    // Down moves to row 1 (B22) and Enter chooses it; the record has one field per column,
    // upper-cased, with OK last.
    auto rec = vido::PSELECT(&window, field, res, 12, 300, rt::Value::List({6, 30, "999,999.999"}));
    ASSERT_EQ(rec->Size(), 4u);
    EXPECT_EQ(rec->NameAt(0), "SIFRA");
    EXPECT_EQ(rec->NameAt(1), "NAZIV");
    EXPECT_EQ(rec->NameAt(2), "CENA");
    EXPECT_EQ(rec->NameAt(3), "OK");
    EXPECT_EQ(rec->Get("Sifra").Text(), "B22");
    EXPECT_EQ(rec->Get("Naziv").Text(), "Drugi");
    EXPECT_DOUBLE_EQ(rec->Get("Cena").Double(), 7.0);
    EXPECT_TRUE(rec->Get("Ok").Bool());
    EXPECT_EQ(res->RecNo(), 1);  // the result's cursor stays on the chosen row
    // The size is stored after a pick as "{width, height}".
    EXPECT_EQ(Stored(), "{300, 208}");
}

TEST_F(PSelectTest, DoubleClickChoosesEscCancelsAndStillStores) {
    auto res = Use(kThree);
    vt::ModalScript script;
    script.Do([](QWidget* w) {
        auto* brw = w->findChild<QTableView*>();
        ASSERT_TRUE(brw);
        const QModelIndex i = brw->model()->index(2, 1);
        brw->setCurrentIndex(i);
        emit brw->doubleClicked(i);
    });
    auto rec = vido::PSELECT(&window, field, res, 12, 300);
    EXPECT_TRUE(rec->Get("Ok").Bool());
    EXPECT_EQ(rec->Get("Sifra").Text(), "C333");

    // A new registry file starts empty, so the value seen next can only come from the cancelled
    // picker.
    platform::registry::SetRegistryFile(regDir.filePath("other.ini").toStdString());
    EXPECT_EQ(Stored(), "");
    OpenAndCancel(300);
    EXPECT_EQ(Stored(), "{300, 208}");
}

// With no width, the first row gives A1 (2) plus Prvi artikal (12) characters, times 12, which is
// 168 wide; 208 is the estimated height in every case below.
TEST_F(PSelectTest, SizeEstimatePlaceAndStoredSizes) {
    // No width: text lengths of the current row x font size; numbers add nothing.
    EXPECT_EQ(OpenAndCancel(), QSize((2 + 12) * 12, 208));

    struct Case {
        const char* stored;
        QSize expected;
    };
    // Stored widths above the estimate are kept up to 640; narrower, unparsable, negative or
    // one-number values fall back to the given width of 300.
    const Case cases[] = {
        {"{500, 300}", QSize(500, 208)},   // height fixed at the estimate
        {"{9000, 100}", QSize(640, 208)},  // widest 640
        {"{10, 10}", QSize(300, 208)},     // not narrower than the estimate
        {"{450,208}", QSize(450, 208)},   {"garbage", QSize(300, 208)},
        {"{-5, 208}", QSize(300, 208)},   {"{400}", QSize(300, 208)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        vido::REGWRITEENTRY(vido::PSelectKey(), "", rt::Value(std::string(c.stored)));
        EXPECT_EQ(OpenAndCancel(300), c.expected);
    }

    // Below the field, 4 pixels further right.
    QRect geo;
    OpenAndCancel(300, &geo);
    // The list is a top-level window, so its geometry is compared in global coordinates.
    const QPoint fieldBottomLeft = field->mapToGlobal(QPoint(0, field->height()));
    EXPECT_EQ(geo.topLeft(), fieldBottomLeft + QPoint(4, 0));
}

TEST_F(PSelectTest, CargoNamesTheValue) {
    // With cargo set, the size is read and written under the value it names, and the default entry
    // stays empty.
    vido::SetCargo(field, "Artikli");
    vido::REGWRITEENTRY(vido::PSelectKey(), "Artikli", rt::Value(std::string("{520, 208}")));
    EXPECT_EQ(OpenAndCancel(300), QSize(520, 208));
    EXPECT_EQ(Stored("Artikli"), "{520, 208}");
    EXPECT_EQ(Stored(), "");
}

TEST_F(PSelectTest, RightBorderDragStaysWithinLimits) {
    // Built directly, without PSELECT: the minimum and maximum clamp the width between 300 and
    // 640, and the height stays 208.
    vido::TBrwSelect dlg(nullptr, &window, QPoint(0, 0), QSize(300, 208));
    dlg.Ds = Use(kThree);
    dlg.Create();
    dlg.SetMinSize(QSize(300, 208));
    dlg.SetMaxSize(QSize(640, 208));
    dlg.show();
    // Presses near the right border, moves by dx and releases, all as events sent straight to the
    // dialog, then returns the resulting size.
    auto drag = [&](int dx) {
        const QPointF at(dlg.width() - 2, 100);
        const QPointF g = dlg.mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, g, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&dlg, &press);
        QMouseEvent move(QEvent::MouseMove, at + QPointF(dx, 0), g + QPointF(dx, 0), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, at + QPointF(dx, 0), g + QPointF(dx, 0),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &release);
        return dlg.CurrentSize();
    };
    // Each drag starts from the current width: 300+120 gives 420, 420+900 clamps to 640, and
    // 640-900 clamps to 300.
    EXPECT_EQ(drag(120), QSize(420, 208));
    EXPECT_EQ(drag(900), QSize(640, 208));
    EXPECT_EQ(drag(-900), QSize(300, 208));
    // The grid keeps 5 pixels of border on each side.
    EXPECT_EQ(dlg.Brw->geometry(), QRect(5, 5, 290, 198));
}

TEST_F(PSelectTest, ColumnsFromPictures) {
    auto res = Use(kThree);
    vido::TBrwSelect dlg(nullptr, &window, QPoint(0, 0), QSize(400, 208));
    dlg.Ds = res;
    // A nil picture leaves width 0, and "999,999.999" gives width 11 with right-aligned numbers,
    // so 12.50 shows as "     12.500".
    dlg.Picture = rt::Value::List({6, rt::Value(), "999,999.999"});
    dlg.Create();
    const auto& cols = dlg.Model()->Columns();
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[0].name, "sifra");
    EXPECT_EQ(cols[0].width, 6);
    EXPECT_FALSE(cols[0].numeric);
    EXPECT_EQ(cols[1].width, 0);
    EXPECT_TRUE(cols[2].numeric);
    EXPECT_EQ(cols[2].width, 11);
    const QModelIndex cena = dlg.Model()->index(0, 2);
    EXPECT_EQ(dlg.Model()->data(cena, Qt::DisplayRole).toString(), "     12.500");
    EXPECT_EQ(dlg.Model()->data(cena, Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
              Qt::AlignRight);
    EXPECT_EQ(dlg.Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "sifra");
    // Create leaves the result's cursor on the first row.
    EXPECT_EQ(res->RecNo(), 0);
}

}  // namespace
