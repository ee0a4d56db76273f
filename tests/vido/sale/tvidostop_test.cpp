/*
 * Runs the register-stop alert over a real owner window with a counting tone put in place by
 * ToneScope and restored when it goes out of scope. Timers look at the modal alert between tones
 * and end it with Shift+F10; two tones in 2.5 seconds show one per second. The icon must be
 * visible at each tone start and hidden at 1.5 seconds, and the owner must be enabled with no
 * modal left afterwards. F10, Enter, Escape and A leave the alert up.
 */
#include "vido/sale/tvidostop.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/vido/sale/sale_fixture.h"

namespace {

struct ToneScope {
    vt::CountingTone tone;
    vido::AlertTone* previous;
    ToneScope() : previous(vido::SetAlertTone(&tone)) {}
    ~ToneScope() { vido::SetAlertTone(previous); }
};

TEST(KasaStop, BeepsOnceASecondWithTheIconShownOnlyDuringTheTone) {
    ToneScope scope;
    QWidget owner;
    auto* field = new QLineEdit(&owner);
    owner.show();
    QApplication::setActiveWindow(&owner);
    field->setFocus();
    vt::Pump(5);
    int iconShownAtTone = 0;
    scope.tone.onStart = [&] {
        auto* alert = qobject_cast<vido::TVidoStop*>(QApplication::activeModalWidget());
        if (alert && alert->Static1->isVisibleTo(alert)) ++iconShownAtTone;
    };
    bool iconHiddenBetween = false;
    QTimer::singleShot(1500, [&] {
        auto* alert = qobject_cast<vido::TVidoStop*>(QApplication::activeModalWidget());
        iconHiddenBetween = alert && !alert->Static1->isVisibleTo(alert);
    });
    QTimer::singleShot(2500, [] {
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_F10, Qt::ShiftModifier);
    });
    vido::KASASTOP(&owner);
    EXPECT_EQ(scope.tone.starts, 2);
    EXPECT_EQ(iconShownAtTone, 2);
    EXPECT_TRUE(iconHiddenBetween);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(KasaStop, OtherKeysDoNotEndIt) {
    ToneScope scope;
    QWidget owner;
    owner.show();
    vt::ModalScript script;
    bool stillUp = false;
    script.Key(Qt::Key_F10)
        .Key(Qt::Key_Return)
        .Key(Qt::Key_Escape)
        .Key(Qt::Key_A)
        .Do([&](QWidget* w) { stillUp = w && w->isVisible(); })
        .Key(Qt::Key_F10, Qt::ShiftModifier);
    vido::KASASTOP(&owner);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(stillUp);
    ASSERT_FALSE(script.Shown().empty());
    EXPECT_EQ(script.Shown()[0].className, "vido::TVidoStop");
}

}  // namespace
