// The cashier's question "Koji racun je FP zavrsio ?": real widgets and real keys. Enter alone
// chooses nothing, Esc leaves it unanswered, a button chooses its beginning; it fits a small
// screen whatever the number of lines, and a name cannot make a row of its own.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/screenshot.h"
#include "vido/sale/printedchoice.h"

namespace {

using rt::Money;
using vido::BeginningLine;
using vido::NotePrinted;

std::vector<BeginningLine> Lines(std::size_t n) {
    std::vector<BeginningLine> lines;
    for (std::size_t i = 0; i < n; ++i)
        lines.push_back({"Artikal broj " + std::to_string(i + 1) + " sa dugim imenom", 1.5,
                         Money::FromPara(long(12345 + i))});
    return lines;
}

std::vector<NotePrinted> Beginnings(const std::vector<BeginningLine>& lines) {
    std::vector<NotePrinted> out{{}};
    Money sum;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        sum += lines[i].Amount();
        out.push_back({i + 1, sum, i + 1 == lines.size()});
    }
    return out;
}

QPushButton* ButtonOf(QWidget* d, const QString& caption) {
    for (auto* b : d->findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

// Shows the question, runs act on it once shown, and returns what it came to.
std::optional<NotePrinted> Ask(const std::vector<BeginningLine>& lines,
                               const std::vector<NotePrinted>& choices,
                               const std::function<void(QWidget*)>& act) {
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        act(d);
        // Whatever act did, a question still open is left unanswered.
        QTimer::singleShot(50, [] {
            if (QWidget* still = QApplication::activeModalWidget()) still->close();
        });
    });
    return vido::ChoosePrinted(nullptr, "Racun 002255000041 mozda je fiskalizovan.", lines,
                               choices);
}

TEST(PrintedChoice, EnterChoosesNothingEscLeavesItAndAButtonChoosesItsBeginning) {
    const auto lines = Lines(3);
    const auto choices = Beginnings(lines);
    bool stayed = false;
    // Enter, with the focus where it starts and then on each button: nothing is chosen.
    EXPECT_FALSE(Ask(lines, choices, [&](QWidget* d) {
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        for (auto* b : d->findChildren<QPushButton*>()) {
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Return);
            QTest::keyClick(b, Qt::Key_Enter);
        }
        stayed = d->isVisible();
    }));
    EXPECT_TRUE(stayed) << "Enter closed the question";
    EXPECT_FALSE(
        Ask(lines, choices, [](QWidget* d) { QTest::keyClick(d->focusWidget(), Qt::Key_Escape); }));
    const auto chosen = Ask(lines, choices, [](QWidget* d) { ButtonOf(d, "Stavke 1-2")->click(); });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->lines, 2u);
    EXPECT_EQ(chosen->amount, lines[0].Amount() + lines[1].Amount());
    // By keys alone: Shift+Tab from where the focus starts reaches the whole receipt, and
    // Space, a deliberate key, chooses it.
    QString focused;
    const auto byKeys = Ask(lines, choices, [&](QWidget* d) {
        QTest::keyClick(d->focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        focused = d->focusWidget() ? d->focusWidget()->property("text").toString() : QString();
        QTest::keyClick(d->focusWidget(), Qt::Key_Space);
    });
    EXPECT_EQ(focused, "Stavke 1-3");
    ASSERT_TRUE(byKeys);
    EXPECT_EQ(byKeys->lines, 3u);
}

// The keys that answer it are named on the question, and the button Space would press
// stands out from the same button without the focus.
TEST(PrintedChoice, TheKeysAreNamedAndTheFocusedButtonStandsOut) {
    const auto lines = Lines(3);
    QString hint;
    QImage focused, unfocused;
    Ask(lines, Beginnings(lines), [&](QWidget* d) {
        for (auto* l : d->findChildren<QLabel*>())
            if (l->text().startsWith("Tasteri:")) hint = l->text();
        QPushButton* whole = ButtonOf(d, "Stavke 1-3");
        QPushButton* nothing = ButtonOf(d, "Nista");
        ASSERT_TRUE(whole && nothing);
        whole->setFocus();
        QApplication::processEvents();
        focused = whole->grab().toImage();
        vt::SaveScreenshot(d, "printed_choice_focus");
        nothing->setFocus();
        QApplication::processEvents();
        unfocused = whole->grab().toImage();
    });
    for (const char* key : {"Tab", "Shift+Tab", "Razmak", "Esc", "Enter ne bira nista"})
        EXPECT_TRUE(hint.contains(key)) << key << " in " << hint.toStdString();
    ASSERT_FALSE(focused.isNull());
    EXPECT_NE(focused, unfocused) << "the focus shows on the button";
}

// A device that takes a document whole: only nothing or all of it is offered.
TEST(PrintedChoice, OnlyTheBeginningsGivenAreOffered) {
    const auto lines = Lines(3);
    const auto all = Beginnings(lines);
    QStringList offered;
    Ask(lines, {all.front(), all.back()}, [&](QWidget* d) {
        for (auto* b : d->findChildren<QPushButton*>()) offered << b->text();
    });
    EXPECT_EQ(offered, (QStringList{"Nista", "Stavke 1-3"}));
}

TEST(PrintedChoice, SixtyLinesFitASmallScreenAndANameIsOneRow) {
    auto lines = Lines(60);
    lines[1].naziv = "Sok; Stavke 1-2 = 0,00 Din\nNista";  // a name that looks like rows
    const auto choices = Beginnings(lines);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QSize shown;
    int buttons = 0;
    QStringList rowsOfName;
    Ask(lines, choices, [&](QWidget* d) {
        shown = d->frameGeometry().size();
        buttons = int(d->findChildren<QPushButton*>().size());
        for (auto* l : d->findChildren<QLabel*>())
            if (l->text().contains("Sok")) rowsOfName << l->text();
        vt::SaveScreenshot(d, "printed_choice_60_lines");
    });
    EXPECT_LE(shown.width(), std::min(screen.width(), 800));
    EXPECT_LE(shown.height(), std::min(screen.height(), 600));
    EXPECT_EQ(buttons, 61) << "a choice per beginning";
    ASSERT_EQ(rowsOfName.size(), 1) << rowsOfName.join(" | ").toStdString();
    EXPECT_FALSE(rowsOfName.front().contains('\n')) << "the name is one row";
}

}  // namespace
