// Where the device's figures tell nothing, the cashier says from the paper which receipt the
// device finished: on every class, Enter on the question (real key events) chooses nothing,
// so it never prints the receipt again nor stores one the device did not finish; the question
// offers only what the device can have finished (a payment went after every line: nothing or
// all of it); and the answer from the paper ends the sale stored once, line for line with the
// device's journal.

#include <QApplication>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/modalscript.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_pay.h"

namespace {

using namespace fm;

class Question : public RiggedMatrix {
protected:
    // End with the question answered: Enter first, which must leave it open and changed
    // nothing, then the paper's answer. What the question offered.
    QStringList EndAnswering(const QString& answer) {
        QStringList offered;
        vt::ModalScript script;
        const std::size_t journal = rig->Device().Journal().size();
        script.Do(
            [&](QWidget* d) {
                for (auto* b : d->findChildren<QPushButton*>()) offered << b->text();
                QWidget* focus = d->focusWidget() ? d->focusWidget() : d;
                QTest::keyClick(focus, Qt::Key_Return);
                QTest::keyClick(focus, Qt::Key_Enter);
                vt::Pump(2);
                EXPECT_TRUE(d->isVisible()) << "Enter answered the question";
                EXPECT_EQ(rig->Device().Journal().size(), journal) << "Enter sent something";
                // Pressed here: a step of its own could run on the question during the pump
                // above, before the check.
                for (auto* b : d->findChildren<QPushButton*>())
                    if (b->text() == answer) return b->click();
                ADD_FAILURE() << "no button " << answer.toStdString();
            },
            true);
        for (int i = 0; i < 4; ++i) script.Do([this](QWidget* d) { Answer(d); }, true);
        window->Racun("G");
        EXPECT_NE(script.Shown().size(), 0u) << "the question was not asked";
        if (!script.Shown().empty()) {
            EXPECT_NE(script.Shown()[0].text.indexOf(kWhichBeginningQuestion), -1);
        }
        return offered;
    }

    // After the payment, only nothing or every line can have been finished.
    static QStringList Expected() { return {"Nista", "Stavke 1-3"}; }
};

// The device printed the receipt, the reply that said so was lost, and its figures tell
// nothing: Enter does not send the sale again, and "Stavke 1-3" stores it without printing.
TEST_P(Question, EnterNeverPrintsAPrintedReceiptAgain) {
    const std::string dokId = OpenSale(71);
    driver->hideCompletion = true;
    driver->blind = true;
    End(*window);
    ASSERT_EQ(Closed(), 1u) << "the device printed the receipt";
    ASSERT_EQ(window->DokId, dokId) << "not known to be printed: the sale stays";
    driver->hideCompletion = false;
    const QStringList offered = EndAnswering("Stavke 1-3");
    EXPECT_EQ(offered, Expected());
    EXPECT_NE(window->DokId, dokId) << "stored";
    EXPECT_EQ(Closed(), 1u) << "printed once";
    JournalAgrees(dokId);
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
}

// Every line and the payment went out as far as the note knows, the device printed nothing
// and tells nothing: Enter does not store the unprinted sale, and "Nista" lets End print it
// once.
TEST_P(Question, EnterNeverStoresAnUnprintedSale) {
    const std::string dokId = OpenSale(72);
    driver->blind = true;
    // The note as a closing cut off after sending every line leaves it, the device having
    // printed none of them.
    vido::PendingReceipt note;
    note.kid = "001";
    note.dokid = dokId;
    note.tip = "S";
    note.iznos = note.got = rt::Money::FromPara(19350);
    ASSERT_TRUE(vido::SavePending(note));
    const std::vector<vido::FpAckedLine> sent = {{1, 2, rt::Money::FromPara(4525), 0},
                                                 {2, 1, rt::Money::FromPara(7000), 1},
                                                 {3, 0.5, rt::Money::FromPara(6600), 2}};
    ASSERT_TRUE(vido::NoteSentAll(dokId, 0, sent));
    ASSERT_TRUE(vido::NotePaid(dokId, 0, {{vido::FpPaidPart::Cash, rt::Money::FromPara(50000)}}));
    const QStringList offered = EndAnswering("Nista");
    EXPECT_EQ(offered, Expected());
    EXPECT_NE(window->DokId, dokId) << "printed and stored at this End";
    EXPECT_EQ(Closed(), 1u) << "printed once";
    JournalAgrees(dokId);
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
}

std::vector<std::string> Every() {
    std::vector<std::string> classes = LineByLine();
    for (const char* cls : {"TFpLink", "TFpComTrade", "TFpColibri"}) classes.push_back(cls);
    return classes;
}

INSTANTIATE_TEST_SUITE_P(EveryClass, Question, testing::ValuesIn(Every()), ClassOf);

}  // namespace
