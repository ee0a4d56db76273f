// Window placement, anchoring and the window functions over our own windows (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "platform/gui/geometry.h"
#include "tests/support/screenshot.h"
#include "vido/shell/winapi.h"
#include "vido/shell/winplace.h"

namespace {

using namespace vido;

// Exercises the placement and window helpers on Qt widgets without a display. Geometry pairs
// platform::CurrentPos with the widget size so whole rectangles can be compared. The anchoring
// test builds a table with ANCHORING, resizes the window and calls ONRESIZE, then checks the exact
// results and a clean return to the start. The placement test covers CENTERPOS, ABSPOS and the two
// centring helpers. The WinApi tests look windows up by a class set with SetWindowClass, turn
// widgets into numeric handles and back, and check the zero answers given for unknown handles and
// by the exit-Windows calls.
QRect Geometry(QWidget* w) { return QRect(platform::CurrentPos(w), w->size()); }

TEST(Anchoring, GrowsAndShrinksBackExactly) {
    QWidget window;
    window.resize(800, 600);
    auto* grid = new QFrame(&window);
    grid->setFrameShape(QFrame::Box);
    auto* button = new QPushButton("Zatvori", &window);
    auto* label = new QLabel("Ukupno", &window);
    auto* box = new QGroupBox("Artikal", &window);
    auto* inBox = new QLabel("Šifra", box);
    platform::SetPosAndSize(grid, {8, 60}, {500, 368});
    platform::SetPosAndSize(button, {396, 524}, {112, 40});
    platform::SetPosAndSize(label, {200, 10}, {100, 20});
    platform::SetPosAndSize(box, {520, 60}, {270, 200});
    platform::SetPosAndSize(inBox, {10, 150}, {100, 20});

    // The label inside the box comes first in the list: anchoring still sizes the box first.
    AnchorTable table = ANCHORING({{inBox, "XR", "YR", "XF", "YF"},
                                   {grid, "XF", "YF", "XR", "YR"},
                                   {button, "XR", "YR", "XF", "YF"},
                                   {label, "XC", "YF", "XC", "YF"},
                                   {box, "XR", "YF", "XF", "YR"}});
    // The parts are grouped into one entry per parent, with the window's entry first even though
    // inBox is listed first.
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].parent, &window);
    EXPECT_EQ(table[1].parent, box);
    const QRect before[] = {Geometry(grid), Geometry(button), Geometry(label), Geometry(box),
                            Geometry(inBox)};

    window.resize(1024, 768);
    ONRESIZE(table);
    // Going from 800x600 to 1024x768 adds 224 and 168. The grid keeps its corner and grows to
    // 500+224 by 368+168. The button moves to 396+224, 524+168. The label's x and width scale by
    // 1024/800, so 200 becomes 256 and 100 becomes 128. The box moves right by 224 and grows in
    // height only.
    EXPECT_EQ(Geometry(grid), QRect(8, 60, 724, 536));
    EXPECT_EQ(Geometry(button), QRect(620, 692, 112, 40));
    EXPECT_EQ(Geometry(label), QRect(256, 10, 128, 20));
    EXPECT_EQ(Geometry(box), QRect(744, 60, 270, 368));
    // Placed against the box's new height: 150 + (368 - 200) up, 0 to the right (box kept its
    // width).
    EXPECT_EQ(Geometry(inBox), QRect(10, 318, 100, 20));
    window.show();
    vt::SaveScreenshot(&window, "shell_anchoring_1024x768");

    window.resize(900, 700);
    ONRESIZE(table);
    window.resize(800, 600);
    ONRESIZE(table);
    const QRect after[] = {Geometry(grid), Geometry(button), Geometry(label), Geometry(box),
                           Geometry(inBox)};
    // Growing to 900x700 and then back to 800x600 must restore every rectangle exactly.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(after[i], before[i]) << i;

    // A part destroyed after anchoring is skipped.
    delete label;
    window.resize(1000, 700);
    ONRESIZE(table);
    // The button lands at 396+200, 524+100, which are offsets from the 800x600 start, and the
    // deleted label does not stop the pass.
    EXPECT_EQ(Geometry(button).topLeft(), QPoint(596, 624));
}

TEST(Placement, CenterPosAndAbsPos) {
    struct Case {
        QSize in, out;
        QPoint want;
    };
    // Each coordinate is (outer - inner) / 2, truncated. So 199/2 gives 99, a wider inner gives
    // -50, and (300-301)/2 gives 0 rather than -1.
    for (const Case& c :
         {Case{{100, 50}, {300, 200}, {100, 75}}, Case{{101, 51}, {300, 200}, {99, 74}},
          Case{{400, 50}, {300, 200}, {-50, 75}}, Case{{301, 200}, {300, 200}, {0, 0}}})
        EXPECT_EQ(CENTERPOS(c.in, c.out), c.want);

    QWidget window;
    window.resize(600, 400);
    auto* box = new QGroupBox(&window);
    platform::SetPosAndSize(box, {100, 200}, {200, 150});
    auto* part = new QLabel("x", box);
    platform::SetPosAndSize(part, {10, 20}, {50, 20});
    // ABSPOS adds up the offsets to the given ancestor, here 100+10 and 200+20. With nullptr it
    // also adds the window's own position, 30,40.
    EXPECT_EQ(ABSPOS(part, &window), QPoint(110, 220));
    EXPECT_EQ(ABSPOS(part, box), QPoint(10, 20));
    platform::SetPos(&window, {30, 40});
    EXPECT_EQ(ABSPOS(part, nullptr), QPoint(140, 260));  // on the desktop

    QWidget dialog(&window, Qt::Dialog);
    dialog.resize(200, 100);
    // The dialog is centred on its owner at 30+(600-200)/2, 40+(400-100)/2. The inner widget is
    // centred on its parent at (600-100)/2, (400-50)/2.
    CENTERTOOWNER(&dialog);
    EXPECT_EQ(platform::CurrentPos(&dialog), QPoint(30 + 200, 40 + 150));
    auto* inner = new QWidget(&window);
    inner->resize(100, 50);
    CENTERTOPARENT(inner);
    EXPECT_EQ(platform::CurrentPos(inner), QPoint(250, 175));
}

TEST(WinApi, FindChildByClass) {
    QWidget parent;
    auto* a = new QLabel("a", &parent);
    auto* b = new QLabel("b", &parent);
    auto* box = new QGroupBox(&parent);
    auto* grandchild = new QPushButton(box);
    SetWindowClass(a, "XbpStatic");
    SetWindowClass(b, "XbpStatic");
    SetWindowClass(grandchild, "XbpPushButton");
    // The lookup ignores case and returns the first matching direct child (a, not b). It skips
    // grandchildren, falls back to the Qt class name and needs a whole-name match.
    EXPECT_EQ(APIFINDCHILD(&parent, "xbpstatic"), a);
    EXPECT_EQ(APIFINDCHILD(&parent, "XBPSTATIC"), a);
    EXPECT_EQ(APIFINDCHILD(&parent, "XbpPushButton"), nullptr);
    EXPECT_EQ(APIFINDCHILD(&parent, "QGroupBox"), box);  // the Qt class name otherwise
    EXPECT_EQ(APIFINDCHILD(&parent, "Xbp"), nullptr);
    QWidget empty;
    EXPECT_EQ(APIFINDCHILD(&empty, "XbpStatic"), nullptr);
}

TEST(WinApi, OurWindowsOnly) {
    EXPECT_EQ(FINDWINDOWA("NoSuchClass", "Nema"), 0);
    EXPECT_EQ(APIFINDWINDOW(std::nullopt, std::string("Nema takvog prozora")), 0);

    QWidget preview;
    SetWindowClass(&preview, "TPreview");
    preview.setWindowTitle("Pregled izveštaja");
    preview.setGeometry(100, 50, 800, 600);
    // Class and title must each match whole. Either one may be nullopt, and the lookup still finds
    // the same handle.
    long h = APIFINDWINDOW(std::string("TPreview"), std::string("Pregled izveštaja"));
    ASSERT_NE(h, 0);
    EXPECT_EQ(APIFINDWINDOW(std::string("TPreview"), std::nullopt), h);
    EXPECT_EQ(APIFINDWINDOW(std::nullopt, std::string("Pregled izveštaja")), h);
    EXPECT_EQ(APIFINDWINDOW(std::string("TPreview"), std::string("Pregled")), 0);
    EXPECT_EQ(WindowOf(h), &preview);

    // The rectangle is left, top, right, bottom: 100, 50, 100+800, 50+600. The position is the
    // left edge and the bottom edge, 650.
    EXPECT_EQ(APIGETWINDOWRECT(h), (std::array<int, 4>{100, 50, 900, 650}));
    EXPECT_EQ(APIGETWINDOWSIZE(h), (std::array<int, 2>{800, 600}));
    EXPECT_EQ(APIGETWINDOWPOS(h), (std::array<int, 2>{100, 650}));
    std::string buffer(16, '\0');
    EXPECT_NE(GETWINDOWRECT(h, buffer), 0);
    // Only the first four bytes of the 16-byte buffer are compared.
    EXPECT_EQ(buffer.substr(0, 4), std::string("\x64\0\0\0", 4));

    // Lower-left program coordinates turn into a top edge counted from the screen's top.
    const int desktopHeight = platform::DesktopSize().height();
    // With y 0 and height 100, the top edge becomes desktopHeight - 100.
    EXPECT_NE(APISETWINDOWPOS(h, 10, 0, 300, 100, HWND_TOP, SWP_NOACTIVATE), 0);
    EXPECT_EQ(preview.geometry(), QRect(10, desktopHeight - 100, 300, 100));
    // SWP_NOSIZE keeps the 300x100 size even though the call passes a zero size.
    EXPECT_NE(APISETWINDOWPOS(h, 50, 50, 0, 0, HWND_TOP, SWP_NOSIZE | SWP_NOZORDER), 0);
    EXPECT_EQ(preview.size(), QSize(300, 100));

    EXPECT_EQ(APISETWINDOWTITLE(h, "Novi naslov"), 1);
    EXPECT_EQ(preview.windowTitle(), "Novi naslov");

    // Foreign (unknown) handles: the answers Windows gives an invalid handle.
    const long foreign = 0x7777;
    EXPECT_EQ(APIGETWINDOWRECT(foreign), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(APISETWINDOWTITLE(foreign, "x"), 0);
    EXPECT_EQ(APISETFOREGROUNDWINDOW(foreign), 0);
    EXPECT_EQ(APISENDMESSAGE(foreign, WM_CLOSE, 0, rt::Value()), 0);
    EXPECT_EQ(APISETWINDOWPOS(foreign, 0, 0, 10, 10, HWND_TOP, 0), 0);
    // A foreign child also gets 0, even when the new parent is one of ours.
    EXPECT_EQ(APISETPARENT(foreign, h), 0);

    preview.show();
    // A shown window brought forward answers 1. Destroying it through its handle leaves it hidden.
    EXPECT_EQ(APISETFOREGROUNDWINDOW(h), 1);
    APIDESTROYWINDOW(h);
    EXPECT_FALSE(preview.isVisible());
}

TEST(WinApi, Reparenting) {
    QWidget host;
    host.setWindowTitle("Domacin");
    auto* guest = new QWidget;
    guest->setWindowTitle("Gost");
    long hHost = WindowHandle(&host), hGuest = WindowHandle(guest);
    // APISETPARENT returns the handle of the previous parent: first the desktop handle for the
    // top-level guest, then the host. A zero parent makes the guest top-level again, and once the
    // guest is deleted its handle maps to no widget.
    EXPECT_EQ(APISETPARENT(hGuest, hHost), kDesktopHandle);
    EXPECT_EQ(guest->parentWidget(), &host);
    EXPECT_FALSE(guest->isWindow());
    EXPECT_EQ(APISETPARENT(hGuest, 0), hHost);
    EXPECT_TRUE(guest->isWindow());
    delete guest;
    EXPECT_EQ(WindowOf(hGuest), nullptr);
}

TEST(WinApi, NoShutdown) {
    struct Case {
        const char* mode;
        long flags;
    };
    // Mode names ignore case and surrounding spaces; "shutdown" maps to -1. Every exit call below
    // only returns 0.
    for (const Case& c : {Case{"LOGOFF", 0}, Case{" logoff ", 0}, Case{"LogOff", 0},
                          Case{"reboot", 2}, Case{"PowerOff", 8}, Case{"shutdown", -1}})
        EXPECT_EQ(ExitWindowsFlags(c.mode), c.flags) << c.mode;
    EXPECT_EQ(APIEXITWINDOWS(), 0);
    EXPECT_EQ(APIEXITWINDOWS("LogOff"), 0);
    EXPECT_EQ(APIEXITWINDOWS("reboot"), 0);
    EXPECT_EQ(EXITWINDOWSEX(0, 0), 0);
}

}  // namespace
