// The message and question box: layout, results and the keys that end it.
#include <QApplication>
#include <QButtonGroup>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/gui/app.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "vido/controls/talert.h"

using vido::ALERTBOX;
using vido::TAlert;

namespace {

// The message lines the layout produced, as std::string, for comparing with the expected lists.
std::vector<std::string> Lines(const TAlert& a) {
    std::vector<std::string> out;
    for (const auto& l : a.aText.lines) out.push_back(l.text.toStdString());
    return out;
}

}  // namespace

// An empty piece between semicolons becomes one space; a trailing blank piece and an all-blank
// message give no line, and CR or LF stay inside a line.
TEST(TAlert, SplitsTheMessageAtSemicolonsOnly) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"A;;B", {"A", " ", "B"}},
        {"A;", {"A"}},
        {";A", {" ", "A"}},
        {"   ", {}},
        {"", {}},
        {"A; ", {"A"}},
        {"  ;A", {" ", "A"}},
        {"A\r\nB;C\nD", {"A\r\nB", "C\nD"}},
        {"Obrisati artikal ?", {"Obrisati artikal ?"}},
    };
    for (const auto& c : cases) {
        TAlert a;
        a.cText = c.text;
        a.PrepareText();
        EXPECT_EQ(Lines(a), c.lines) << c.text;
        EXPECT_TRUE(a.cText.empty()) << c.text;  // the layout consumes the message
    }
}

// CutStr returns the text before the first separator and removes both from t; with no separator it
// takes everything and leaves t empty.
TEST(TAlert, CutStr) {
    std::string t = "ab;cd;";
    EXPECT_EQ(TAlert::CutStr(";", t), "ab");
    EXPECT_EQ(t, "cd;");
    EXPECT_EQ(TAlert::CutStr(";", t), "cd");
    EXPECT_EQ(t, "");
    t = "xyz";
    EXPECT_EQ(TAlert::CutStr(";", t), "xyz");
    EXPECT_EQ(t, "");
}

// Buttons are 1.5 times the widest caption wide in the bold font and twice the line height tall;
// all share one size and stand in caption order, at a CurrentPos y of half a button height.
TEST(TAlert, LayoutFollowsTheFontMetrics) {
    TAlert a;
    a.cText = "Prva;Druga duza linija";
    a.aCaption = {"Ne", "Da"};
    a.Create();
    const QFont bf = platform::FontOf("8.MS Sans Serif Bold");
    const int wc = platform::TextWidth(bf, "Ne"), hc = platform::TextHeight(bf);
    EXPECT_EQ(a.ButtonWidth(), std::lround(1.5 * wc));
    EXPECT_EQ(a.ButtonHeight(), 2 * hc);
    ASSERT_EQ(a.aPushBtn.size(), 2u);
    EXPECT_EQ(a.aPushBtn[0]->size(), a.aPushBtn[1]->size());
    for (auto* b : a.aPushBtn)
        EXPECT_EQ(platform::CurrentPos(b).y(), std::lround(a.ButtonHeight() / 2.0));
    EXPECT_LT(a.aPushBtn[0]->x(), a.aPushBtn[1]->x());
    EXPECT_EQ(a.height(), a.TextSize().height() + 2 * a.ButtonHeight() + 10);

    // With the icon the lines are left-aligned at 1.75 x 32 and the icon sits near the top.
    ASSERT_NE(a.Icon, nullptr);
    for (const auto& l : a.aText.lines) EXPECT_EQ(l.pos.x(), 56);
    EXPECT_EQ(platform::CurrentPos(a.Icon), QPoint(11, a.height() - 48));
    // The first line lies above the second, hi + 2 apart.
    ASSERT_EQ(a.aText.lines.size(), 2u);
    // The first line's y is the larger one, so line positions count upward.
    EXPECT_EQ(a.aText.lines[0].pos.y() - a.aText.lines[1].pos.y(), a.aText.lines[0].height + 2);
    // An empty title is shown as a single space.
    EXPECT_EQ(a.windowTitle(), " ");
}

// Without an icon, the block of lines is centred in the box and each line is centred within the
// block's width; x0 is (box width - block width) / 2.
TEST(TAlert, WithoutIconTheLinesAreCentred) {
    TAlert a;
    a.cText = "Kratko;Mnogo duza linija teksta";
    a.nSysIcon.reset();
    a.Create();
    EXPECT_EQ(a.Icon, nullptr);
    const auto& l = a.aText.lines;
    ASSERT_EQ(l.size(), 2u);
    const int x0 = (a.width() - a.TextSize().width()) / 2;
    EXPECT_EQ(l[1].pos.x(), x0);  // the widest line starts the block
    EXPECT_EQ(l[0].pos.x(), x0 + (a.TextSize().width() - l[0].width) / 2);
}

// With no text the height is only the button band: 2 button heights plus 10.
TEST(TAlert, EmptyMessageHasNoLines) {
    TAlert a;
    a.Create();
    EXPECT_TRUE(a.aText.lines.empty());
    EXPECT_EQ(a.height(), 2 * a.ButtonHeight() + 10);
}

// With several captions the buttons get the properties group and cargo, numbered from 1, while the
// default one-button box sets no group.
TEST(TAlert, ThreeCaptionsGroupedByTheLongest) {
    TAlert a;
    a.aCaption = {"Ucitaj", "Ponisti", "Odustani"};
    a.Create();
    const QFont bf = platform::FontOf("8.MS Sans Serif Bold");
    EXPECT_EQ(a.ButtonWidth(), std::lround(1.5 * platform::TextWidth(bf, "Odustani")));
    ASSERT_EQ(a.aPushBtn.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.aPushBtn[i]->property("group").toInt(), i + 1);
        EXPECT_EQ(a.aPushBtn[i]->property("cargo").toInt(), i + 1);
    }
    TAlert one;
    one.Create();
    EXPECT_FALSE(one.aPushBtn[0]->property("group").isValid());
}

// The width follows the longest line and is not limited to the desktop width.
TEST(TAlert, ALongLineWidensTheBoxBeyondTheScreen) {
    TAlert a;
    a.cText = std::string(400, 'W');
    a.Create();
    EXPECT_GT(a.width(), platform::DesktopSize().width());
}

// ~ marks the mnemonic and becomes &, and a literal & is doubled so that Qt shows it.
TEST(TAlert, Mnemonics) {
    EXPECT_EQ(TAlert::QtCaption("~Ok"), "&Ok");
    EXPECT_EQ(TAlert::QtCaption("A&B"), "A&&B");
    EXPECT_EQ(TAlert::QtCaption("Da"), "Da");
}

// The result is the 1-based index of the chosen button, and Esc or closing gives 0. Enter presses
// the focused button, which is the first at the start; Tab and Right move the focus on, and a ~
// letter picks its button.
TEST(ALERTBOX, Results) {
    using Answer = std::function<void(vt::ModalScript&)>;
    struct Case {
        const char* name;
        std::vector<std::string> captions;
        Answer answer;
        int result;
    } cases[] = {
        {"Da of Ne/Da", {"Ne", "Da"}, [](vt::ModalScript& s) { s.Press("Da"); }, 2},
        {"Ne of Ne/Da", {"Ne", "Da"}, [](vt::ModalScript& s) { s.Press("Ne"); }, 1},
        {"third of three",
         {"Ucitaj", "Ponisti", "Odustani"},
         [](vt::ModalScript& s) { s.Press(3); },
         3},
        {"second of three",
         {"Ucitaj", "Ponisti", "Odustani"},
         [](vt::ModalScript& s) { s.Press(2); },
         2},
        {"Esc", {"Ne", "Da"}, [](vt::ModalScript& s) { s.Key(Qt::Key_Escape); }, 0},
        {"closed", {"Ne", "Da"}, [](vt::ModalScript& s) { s.Close(); }, 0},
        {"Enter presses the first",
         {"Ne", "Da"},
         [](vt::ModalScript& s) { s.Key(Qt::Key_Return); },
         1},
        {"Tab then Enter",
         {"Ne", "Da"},
         [](vt::ModalScript& s) { s.Key(Qt::Key_Tab).Key(Qt::Key_Return); },
         2},
        {"Right arrow then Enter",
         {"A", "B", "C"},
         [](vt::ModalScript& s) { s.Key(Qt::Key_Right).Key(Qt::Key_Right).Key(Qt::Key_Return); },
         3},
        {"mnemonic letter", {"~Da", "~Ne"}, [](vt::ModalScript& s) { s.Type("n"); }, 2},
        {"empty captions", {}, [](vt::ModalScript& s) { s.Press("Ok"); }, 1},
    };
    // Each case also checks that the script used all its answers and that exactly one box was
    // shown with the given title and text.
    for (const auto& c : cases) {
        vt::ModalScript script;
        c.answer(script);
        int r = ALERTBOX(nullptr, "Paznja", "Obrisati artikal ?", c.captions);
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(script.Unanswered(), 0) << c.name;
        ASSERT_EQ(script.Shown().size(), 1u) << c.name;
        EXPECT_EQ(script.Shown()[0].title, "Paznja") << c.name;
        EXPECT_EQ(script.Shown()[0].text, "Obrisati artikal ?") << c.name;
    }
}

// With no arguments the box has a blank title, empty text and one Ok button; Enter gives 1 and Esc
// gives 0.
TEST(ALERTBOX, DefaultsShowBlankTitleAndOk) {
    for (auto key : {Qt::Key_Return, Qt::Key_Escape}) {
        vt::ModalScript script;
        script.Key(key);
        int r = ALERTBOX();
        EXPECT_EQ(r, key == Qt::Key_Return ? 1 : 0);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].title, " ");
        EXPECT_EQ(script.Shown()[0].text, "");
        EXPECT_EQ(script.Shown()[0].buttons, QStringList{"Ok"});
    }
}

// The recorded text joins the lines with newlines, with the empty middle piece as a space, and the
// recorded captions drop the ~.
TEST(ALERTBOX, RecordsLinesAndCaptions) {
    vt::ModalScript script;
    script.Press(1);
    ALERTBOX(nullptr, "Upozorenje", "Prva;;Treca", {"~Ucitaj", "Ponisti", "~Odustani"});
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "Prva\n \nTreca");
    EXPECT_EQ(script.Shown()[0].buttons, (QStringList{"Ucitaj", "Ponisti", "Odustani"}));
}

// With an application window set, the box opens with focus on its first button, and after it
// closes the focus returns to the edit that had it.
TEST(ALERTBOX, GivesTheFocusBack) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    platform::SetAppWindow(&window);

    vt::ModalScript script;
    QString focusInBox = "none";
    script
        .Do([&](QWidget*) {
            if (auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget()))
                focusInBox = b->text();
        })
        .Press(2);
    EXPECT_EQ(ALERTBOX(nullptr, "Paznja", "Pitanje ?", {"Ne", "Da"}), 2);
    platform::SetAppWindow(nullptr);
    EXPECT_EQ(focusInBox, "Ne");  // the first button
    QEventLoop settle;            // window activation is delivered through the event loop
    QTimer::singleShot(20, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

// MOJ_ALER shows its lines joined by newlines, its text argument does not appear, and the captions
// vector is left as given.
TEST(ALERTBOX, MojAlerJoinsTheLines) {
    vt::ModalScript script;
    script.Press("Da");
    std::vector<std::string> captions{"Da", "Ne"};
    EXPECT_EQ(vido::MOJ_ALER("Paznja", "ignored", {"Jedan", "Dva"}, captions), 1);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "Jedan\nDva");
    EXPECT_EQ(captions, (std::vector<std::string>{"Da", "Ne"}));
}

// The message carries non-ASCII letters; the script saves the screenshot before pressing Da.
TEST(ALERTBOX, Screenshot) {
    vt::ModalScript script;
    QString file;
    script.Do([&](QWidget* w) { file = vt::SaveScreenshot(w, "alertbox_ne_da"); }).Press("Da");
    int r = ALERTBOX(nullptr, "Paznja !",
                     "Zatvoriti račun na fiskalnom uređaju ?;Šifra: čćšžđ ČĆŠŽĐ", {"Ne", "Da"});
    EXPECT_EQ(r, 2);
    EXPECT_FALSE(file.isEmpty());
}
