// The harness answers modal boxes from a script and records what they showed.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"

// The script answers the outer box with "Da", whose click handler runs a nested box; the second
// step then presses the nested box's first button.
TEST(ModalScript, AnswersNestedBoxesAndRecordsThem) {
    vt::ModalScript script;
    // Press waits until its dialog closes or another opens above it, so Press(1) lands on the
    // inner box and not on the outer one.
    script.Press("Da").Press(1);

    QMessageBox outer(QMessageBox::Question, "Paznja", "Zatvoriti račun ?");
    outer.addButton("Ne", QMessageBox::ActionRole);
    auto* yes = outer.addButton("Da", QMessageBox::ActionRole);
    int innerResult = -1;
    QObject::connect(yes, &QPushButton::clicked, [&] {
        QMessageBox inner(QMessageBox::Information, "Greska", "Štampač nije spreman");
        inner.addButton("Ok", QMessageBox::AcceptRole);
        innerResult = inner.exec();
    });
    outer.exec();

    EXPECT_EQ(outer.clickedButton(), yes);
    EXPECT_EQ(innerResult, 0);
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[0].title, "Paznja");
    EXPECT_EQ(script.Shown()[0].text, QString("Zatvoriti račun ?"));
    EXPECT_EQ(script.Shown()[0].buttons, (QStringList{"Ne", "Da"}));
    EXPECT_EQ(script.Shown()[1].text, QString("Štampač nije spreman"));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.Unanswered(), 0);
}

// With no steps, the script waits out its idle ticks, then closes the box itself and counts it as
// unanswered, so exec returns instead of hanging.
TEST(ModalScript, ClosesUnexpectedBoxesSoTestsDoNotHang) {
    vt::ModalScript script;
    QMessageBox box(QMessageBox::Warning, "Upozorenje", "Neočekivano");
    box.exec();
    EXPECT_EQ(script.Unanswered(), 1);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_FALSE(vt::SaveScreenshot(&box, "modalscript_box").isEmpty());
}
