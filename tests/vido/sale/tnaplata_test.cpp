// The payment dialog driven by keys as a cashier would: amounts typed, Tab, End, Esc.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "platform/gui/keys.h"
#include "runtime/number.h"
#include "tests/support/fitcheck.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "vido/controls/teditnumber.h"
#include "vido/data/sysrecords.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/appsys.h"

using vido::TNaplata;
using vido::TType;

namespace {

// Fixture shared by every test. Each test queues key presses and checks in a vt::ModalScript, then
// calls TNaplata::Run, which blocks until Enter/Esc closes the dialog.
class TNaplataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both change limits are set before any dialog opens. The table cases below sit exactly on
        // them: cash change of 5000.00 passes and 5000.01 is refused. A cheque of 1400 on 950
        // (change 450) passes, and 1500 (change 550) is refused.
        vido::APPSYS();
        SysApp->SetNoIVar("MaxKusur", 5000);
        SysApp->SetNoIVar("MaxKusurCek", 500);
    }

    // The record the sale window hands over for a total and a mode letter.
    static TType Pay(double total, char mode) {
        // The amount goes into Izn, Upl and the one payment field picked by the mode letter; the
        // other two stay 0. For example, Pay(950, 'K') gives Got 0, Cek 0, Kre 950, Upl 950.
        TType pay;
        pay.SetNoIVar("Izn", total);
        pay.SetNoIVar("Got", mode == 'G' ? total : 0.0);
        pay.SetNoIVar("Cek", mode == 'C' ? total : 0.0);
        pay.SetNoIVar("Kre", mode == 'K' ? total : 0.0);
        pay.SetNoIVar("Rac", 0);
        pay.SetNoIVar("Upl", total);
        return pay;
    }

    // Sends one key event per character, so the field's own input handling sees every keystroke as
    // a cashier's key would.
    static void Type(QWidget* target, const std::string& text) {
        for (char c : text) platform::SendKey(target, c, true);
    }

    static TNaplata* Dialog(QWidget* w) { return qobject_cast<TNaplata*>(w); }

    // Compares amounts as whole para (hundredths) instead of doubles. For example, 950 becomes
    // 95000 and a change of 50.00 becomes 5000.
    static long long Para(const TType& pay, const char* name) {
        return rt::Money::FromValue(pay.Get(name)).Para();
    }

    // Records every message box the dialog raises; loop tests clear it per case, so counts refer
    // to one dialog only.
    vt::MessageRecorder boxes;
};

}  // namespace

TEST_F(TNaplataTest, OpensWithTheTotalInTheChosenField) {
    TType pay = Pay(950, 'K');
    vt::ModalScript script;
    std::string focused, got, kre, upl, pov;
    script
        .Do([&](QWidget* w) {
            TNaplata* d = Dialog(w);
            ASSERT_TRUE(d);
            focused = QApplication::focusWidget() == d->EdtKre ? "kre" : "other";
            // The cash field must hold exactly zero when the card mode opens the dialog; any other
            // value is recorded as "?" so the expectation fails visibly.
            got = d->EdtGot->GetData().value() == 0 ? "0" : "?";
            kre = d->EdtKre->text().trimmed().toStdString();
            upl = d->InfUpl->text().trimmed().toStdString();
            pov = d->InfPov->text().trimmed().toStdString();
            vt::SaveScreenshot(w, "tnaplata_card");
        })
        .Key(Qt::Key_Escape);
    // Run returns 2 when the dialog is left with Esc and 1 when End confirms.
    EXPECT_EQ(TNaplata::Run(nullptr, "Naplata racuna", pay, 'K'), 2);
    EXPECT_EQ(focused, "kre");
    EXPECT_EQ(got, "0");
    EXPECT_EQ(kre, "950");
    EXPECT_EQ(upl, "950.00");
    EXPECT_EQ(pov, "0.00");
    EXPECT_EQ(pay.Size(), 0u) << "Esc before any End leaves the record empty";
}

// One table: what is typed into which field, and what End does.
TEST_F(TNaplataTest, EndConfirmsOnlyWhatThePaymentCheckAccepts) {
    // result 1 means End confirmed and closed the dialog. Result 2 means End was refused with a
    // warning whose text starts with message, and Esc then closed it. In "hundredths add up", 0.7
    // plus 0.1 has to match 0.80, which plain double addition misses (0.7999…).
    struct Case {
        const char* name;
        double total;
        char mode;
        const char* cash;  // typed over the cash field (nullptr: untouched)
        const char* cek;
        const char* kre;
        int result;
        long long pov;  // para, when confirmed
        const char* message;
    } cases[] = {
        {"cash exact", 950, 'G', nullptr, nullptr, nullptr, 1, 0, nullptr},
        {"cash with change", 950, 'G', "1000", nullptr, nullptr, 1, 5000, nullptr},
        {"cash short", 950, 'G', "900", nullptr, nullptr, 2, 0, "Nekorektno zadata placanja !"},
        {"card short", 950, 'K', nullptr, nullptr, "900", 2, 0, "Nedovoljno novca !"},
        {"cheque within limit", 950, 'C', nullptr, "1400", nullptr, 1, 45000, nullptr},
        {"cheque over limit", 950, 'C', nullptr, "1500", nullptr, 2, 0,
         "Nekorektno zadata placanja !"},
        {"change at limit", 1000, 'G', "6000", nullptr, nullptr, 1, 500000, nullptr},
        {"change over limit", 1000, 'G', "6000.01", nullptr, nullptr, 2, 0,
         "Povracaj novca preveliki !"},
        {"cash and card", 950, 'G', "500", nullptr, "450", 1, 0, nullptr},
        {"hundredths add up", 0.80, 'G', "0.7", nullptr, "0.1", 1, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing, a warning from an earlier case would make the message count wrong for
        // this one.
        boxes.Clear();
        TType pay = Pay(c.total, c.mode);
        vt::ModalScript script;
        script.Do([&](QWidget* w) {
            TNaplata* d = Dialog(w);
            // A field left null keeps the amount the dialog filled in. Select-all makes the typed
            // text replace the prefilled amount rather than append to it, and Tab leaves the field
            // so the totals are recomputed.
            auto retype = [&](vido::TEditNumber* f, const char* text) {
                if (!text) return;
                f->setFocus();
                f->selectAll();
                Type(f, text);
                platform::SendKey(f, platform::K_TAB);
            };
            retype(d->EdtGot, c.cash);
            retype(d->EdtCek, c.cek);
            retype(d->EdtKre, c.kre);
            // End goes to whichever widget holds focus after the last Tab, as it would for a
            // cashier.
            platform::SendKey(QApplication::focusWidget(), platform::K_END);
        });
        // A refused End leaves the dialog open, so an Esc is queued to close it; otherwise Run
        // would not return.
        if (c.result == 2) script.Key(Qt::Key_Escape);
        int result = TNaplata::Run(nullptr, "Naplata racuna", pay, c.mode);
        EXPECT_EQ(result, c.result);
        if (c.message) {
            ASSERT_EQ(boxes.Messages().size(), 1u);
            EXPECT_EQ(boxes.Messages()[0].title, "Upozorenje");
            // rfind at position 0 returns 0 only when the text starts with the expected message,
            // so extra detail after it is allowed.
            EXPECT_EQ(boxes.Messages()[0].text.rfind(c.message, 0), 0u) << boxes.Messages()[0].text;
        } else {
            EXPECT_TRUE(boxes.Messages().empty());
            EXPECT_EQ(Para(pay, "Pov"), c.pov);
            std::string names;
            // A confirmed record lists its fields upper-cased in this order, with Pov appended
            // after the six fields Pay set.
            for (std::size_t i = 0; i < pay.Size(); ++i) names += pay.NameAt(i) + " ";
            EXPECT_EQ(names, "IZN GOT CEK KRE RAC UPL POV ");
        }
    }
}

// After a refused End the focus is back in the amount to correct: what the cashier types
// next goes there, and End takes it.
TEST_F(TNaplataTest, ARefusedPaymentGoesBackToTheAmountToCorrect) {
    struct Case {
        const char* name;
        double total;
        char mode;
        const char* cash;
        const char* cek;
        const char* kre;
        // "card covering with cash" is refused with 100 cash and 500 on card for 370. Retyping the
        // card field to 270 gives 100 + 270 = 370, which End accepts.
        const char* corrected;  // typed into the focused field after the refusal
        const char* field;      // the field expected to have the focus
        const char* paid;       // Got Cek Kre in para once confirmed
    } cases[] = {
        {"cheque over limit", 950, 'C', nullptr, "1500", nullptr, "1400", "cek", "0 140000 0"},
        {"card covering with cash", 370, 'G', "100", nullptr, "500", "270", "kre", "10000 0 27000"},
        {"cash short", 950, 'G', "900", nullptr, nullptr, "950", "got", "95000 0 0"},
        {"change over limit", 1000, 'G', "6000.01", nullptr, nullptr, "1000", "got", "100000 0 0"},
        {"card short", 950, 'K', nullptr, nullptr, "900", "950", "kre", "0 0 95000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        TType pay = Pay(c.total, c.mode);
        std::string focused;
        vt::ModalScript script;
        script.Do([&](QWidget* w) {
            TNaplata* d = Dialog(w);
            auto retype = [&](vido::TEditNumber* f, const char* text) {
                if (!text) return;
                f->setFocus();
                f->selectAll();
                Type(f, text);
                platform::SendKey(f, platform::K_TAB);
            };
            retype(d->EdtGot, c.cash);
            retype(d->EdtCek, c.cek);
            retype(d->EdtKre, c.kre);
            platform::SendKey(QApplication::focusWidget(), platform::K_END);
            // Focus is read right after the refused End, before anything else can move it.
            QWidget* now = QApplication::focusWidget();
            focused = now == d->EdtGot   ? "got"
                      : now == d->EdtCek ? "cek"
                      : now == d->EdtKre ? "kre"
                                         : "other";
            // The field still holds the refused amount, so it is selected first so that the
            // correction replaces it.
            if (auto* field = qobject_cast<QLineEdit*>(now)) field->selectAll();
            Type(now, c.corrected);
            platform::SendKey(QApplication::focusWidget(), platform::K_END);
        });
        script.Key(Qt::Key_Escape);  // ends the dialog if the second End was refused too
        EXPECT_EQ(TNaplata::Run(nullptr, "Naplata racuna", pay, c.mode), 1);
        // Exactly one warning: the first End was refused and the corrected one went through
        // silently.
        EXPECT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(focused, c.field);
        EXPECT_EQ(std::to_string(Para(pay, "Got")) + " " + std::to_string(Para(pay, "Cek")) + " " +
                      std::to_string(Para(pay, "Kre")),
                  c.paid);
    }
}

TEST_F(TNaplataTest, TabShowsPaidTotalAndChangeColours) {
    TType pay = Pay(950, 'G');
    vt::ModalScript script;
    std::string upl, pov, shortPov;
    script
        .Do([&](QWidget* w) {
            TNaplata* d = Dialog(w);
            // 1000 against 950 shows the paid total 1,000.00 and change 50.00. Retyping 900 shows
            // -50.00, so a shortfall appears as negative change.
            d->EdtGot->selectAll();
            Type(d->EdtGot, "1000");
            platform::SendKey(d->EdtGot, platform::K_TAB);
            upl = d->InfUpl->text().trimmed().toStdString();
            pov = d->InfPov->text().trimmed().toStdString();
            d->EdtGot->setFocus();
            d->EdtGot->selectAll();
            Type(d->EdtGot, "900");
            platform::SendKey(d->EdtGot, platform::K_TAB);
            shortPov = d->InfPov->text().trimmed().toStdString();
        })
        .Key(Qt::Key_Escape);
    TNaplata::Run(nullptr, "Naplata racuna", pay, 'G');
    EXPECT_EQ(upl, "1,000.00");
    EXPECT_EQ(pov, "50.00");
    EXPECT_EQ(shortPov, "-50.00");
}

// The paid total and the change follow each key the cashier types, before the field is left.
TEST_F(TNaplataTest, PaidTotalAndChangeFollowEachKey) {
    // Steps are cumulative on a total of 5149.74. "6" gives 6 - 5149.74 = -5143.74. "000" makes
    // 6000 and 850.26. Backspace leaves 600. "0.5" appended gives 6000.5. Card 100 and cheque 1
    // then add to 6,101.50 and change 951.76.
    struct Step {
        char field;        // 'G', 'C', 'K'
        const char* keys;  // typed with real key events; "\b" is Backspace
        const char* upl;
        const char* pov;
    } steps[] = {
        {'G', "6", "6.00", "-5,143.74"},    {'G', "000", "6,000.00", "850.26"},
        {'G', "\b", "600.00", "-4,549.74"}, {'G', "0.5", "6,000.50", "850.76"},
        {'K', "100", "6,100.50", "950.76"}, {'C', "1", "6,101.50", "951.76"},
    };
    TType pay = Pay(5149.74, 'G');
    vt::ModalScript script;
    std::vector<std::string> upl, pov;
    script
        .Do([&](QWidget* w) {
            TNaplata* d = Dialog(w);
            for (const Step& s : steps) {
                vido::TEditNumber* f = s.field == 'G'   ? d->EdtGot
                                       : s.field == 'C' ? d->EdtCek
                                                        : d->EdtKre;
                // Only a change of field selects its contents, so successive steps in the same
                // field extend what is already typed there.
                if (QApplication::focusWidget() != f) {
                    f->setFocus();
                    f->selectAll();
                }
                for (char c : std::string(s.keys)) {
                    // QTest clicks produce real key events, so the displays must update while
                    // editing, not only when the field is left.
                    if (c == '\b') QTest::keyClick(f, Qt::Key_Backspace);
                    else QTest::keyClicks(f, QString(QChar(c)));
                }
                upl.push_back(d->InfUpl->text().trimmed().toStdString());
                pov.push_back(d->InfPov->text().trimmed().toStdString());
            }
            vt::SaveScreenshot(w, "tnaplata_typing");
        })
        .Key(Qt::Key_Escape);
    TNaplata::Run(nullptr, "Naplata racuna", pay, 'G');
    // Guards the indexed comparisons below if the script stopped early.
    ASSERT_EQ(upl.size(), std::size(steps));
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(upl[i], steps[i].upl) << i;
        EXPECT_EQ(pov[i], steps[i].pov) << i;
    }
}

TEST_F(TNaplataTest, EscAfterARefusedEndKeepsTheRefusedAmounts) {
    TType pay = Pay(950, 'G');
    pay.SetNoIVar("Rac", 0);
    vt::ModalScript script;
    script
        .Do([&](QWidget* w) {
            TNaplata* d = Dialog(w);
            d->EdtGot->selectAll();
            Type(d->EdtGot, "900");
            platform::SendKey(d->EdtGot, platform::K_END);
        })
        .Key(Qt::Key_Escape);
    // Unlike Esc with no End, which empties the record, a refused End has already written its
    // amounts. 900 against 950 leaves Got and Upl at 90000 and Pov at -5000 para.
    EXPECT_EQ(TNaplata::Run(nullptr, "Korektura placanja", pay, 'G'), 2);
    EXPECT_EQ(Para(pay, "Got"), 90000);
    EXPECT_EQ(Para(pay, "Upl"), 90000);
    EXPECT_EQ(Para(pay, "Pov"), -5000);
    EXPECT_EQ(boxes.Messages().size(), 1u) << "one End press, one check";
}

// A receipt of more than a hundred million shows whole in every display, the labels keep
// their letters, and an amount field takes no more digits than its picture shows.
TEST_F(TNaplataTest, LargeAmountsAndCaptionsFitTheirRectangles) {
    TType pay = Pay(137793622.05, 'C');
    vt::ModalScript script;
    std::string izn, upl, cek, typed;
    std::vector<std::string> clipped, clippedAfter;
    script
        .Do([&](QWidget* w) {
            TNaplata* d = Dialog(w);
            ASSERT_TRUE(d);
            izn = d->InfIzn->text().toStdString();
            upl = d->InfUpl->text().toStdString();
            clipped = vt::ClippedTexts(d);
            vt::SaveScreenshot(w, "tnaplata_large");
            // processEvents lets the focus change settle before typing starts.
            d->EdtGot->setFocus();
            QApplication::processEvents();
            // Eleven digits are typed and only the first eight are kept, as the field's picture
            // allows.
            Type(d->EdtGot, "12345678901");
            typed = d->EdtGot->text().toStdString();
            // One Tab leaves the cash field so the paid total and change are recomputed before the
            // clipping check runs again.
            vt::TabChain(1);  // on to the cheque field: the paid total and the change
            cek = d->EdtCek->text().toStdString();
            clippedAfter = vt::ClippedTexts(d);
            vt::SaveScreenshot(w, "tnaplata_large_paid");
        })
        .Key(Qt::Key_Escape);
    TNaplata::Run(nullptr, "Naplata racuna", pay, 'C');
    EXPECT_EQ(izn, "137,793,622.05");
    EXPECT_EQ(upl, "137,793,622.05");
    EXPECT_EQ(typed, "12345678");
    // ClippedTexts lists texts that do not fit their widgets; both before and after typing the
    // list must be empty.
    EXPECT_TRUE(clipped.empty()) << testing::PrintToString(clipped);
    EXPECT_TRUE(clippedAfter.empty()) << testing::PrintToString(clippedAfter);
}
