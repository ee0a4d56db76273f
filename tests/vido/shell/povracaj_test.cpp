// Payment mixes, limits and messages of the payment check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/value.h"
#include "tests/support/messagerecorder.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appsys.h"
#include "vido/shell/povracaj.h"

namespace {

using vido::TType;

// Warning text expected when POVRACAJ refuses the mix of payment kinds; each case compares the
// recorded box text with it exactly.
constexpr const char* kMix = "Nekorektno zadata placanja !";
// Warning text expected when the change goes over 5000, two lines joined by CR LF.
constexpr const char* kTooMuch =
    "Povracaj novca preveliki !\r\nPovracaj novca mora biti < od 5000 dinara.";

// One row of the table: amount due (izn), the cash, cheque, card and transfer parts, the cheque
// limit written to MaxKusurCek, the expected warning ("" when accepted), and the expected Upl and
// Pov.
struct Case {
    const char* name;
    double izn, got, cek, kre, rac;
    int maxCek;
    std::string message;  // "" = accepted
    double upl, pov;
};

// Expected text for a paid sum below the amount due, with the amount written by NTRIM of a
// two-decimal number, the same way the Upl and Pov checks format theirs.
std::string Short(double izn) {
    return "Nedovoljno novca !\r\nSuma placanja mora biti >= od " + rt::NTRIM(rt::Number(izn, 2)) +
           " dinara.";
}

// The record as the callers make it: Izn, Got, Cek, Kre, Rac, Upl, two decimals each.
std::shared_ptr<TType> Record(const Case& c) {
    auto pay = TType::New();
    // Upl is set last, as the sixth field, so the Pov that POVRACAJ adds lands at index 6, where
    // the loop checks its name.
    for (auto [name, v] : std::vector<std::pair<const char*, double>>{{"Izn", c.izn},
                                                                      {"Got", c.got},
                                                                      {"Cek", c.cek},
                                                                      {"Kre", c.kre},
                                                                      {"Rac", c.rac},
                                                                      {"Upl", 0}})
        pay->SetNoIVar(name, rt::Value::Num(v, 2));
    return pay;
}

// Worked limits: 6000 cash against 1000 leaves Pov 5000, which is accepted, while 6000.01 is
// refused with kTooMuch; a 1500 cheque against 1000 is 500 over, equal to maxCek 500 and so
// accepted, while 1500.01 is refused as a bad mix.
TEST(Povracaj, MixesLimitsAndMessages) {
    vido::APPSYS();
    vt::MessageRecorder boxes;
    const Case cases[] = {
        {"nothing due, nothing paid", 0, 0, 0, 0, 0, 500, "", 0, 0},
        {"cash exactly", 1000, 1000, 0, 0, 0, 500, "", 1000, 0},
        {"change equal to the limit", 1000, 6000, 0, 0, 0, 500, "", 6000, 5000},
        {"change above the limit", 1000, 6000.01, 0, 0, 0, 500, kTooMuch, 6000.01, 5000.01},
        {"cheque over by the cheque limit", 1000, 0, 1500, 0, 0, 500, "", 1500, 500},
        {"cheque over the cheque limit", 1000, 0, 1500.01, 0, 0, 500, kMix, 1500.01, 500.01},
        {"cheque short", 1000, 0, 900, 0, 0, 500, Short(1000), 900, -100},
        {"cash and a cheque of the whole amount", 1000, 100, 1000, 0, 0, 500, kMix, 1100, 100},
        {"cash and card", 1000, 200, 0, 900, 0, 500, "", 1100, 100},
        {"cash, cheque and card", 1000, 300, 200, 600, 0, 500, "", 1100, 100},
        {"cheque and card over", 1000, 0, 600, 900, 0, 500, "", 1500, 500},
        {"transfer exactly", 1000, 0, 0, 0, 1000, 500, "", 1000, 0},
        {"transfer a para short", 1000, 0, 0, 0, 999.99, 500, kMix, 999.99, -0.01},
        {"transfer with cash", 1000, 1, 0, 0, 1000, 500, kMix, 1001, 1},
        {"card over without a cheque limit", 999.99, 0, 0, 1000, 0, 0, kMix, 1000, 0.01},
        {"card exactly without a cheque limit", 999.99, 0, 0, 999.99, 0, 0, "", 999.99, 0},
        {"hundredths add up exactly", 0.80, 0.70, 0, 0.10, 0, 500, "", 0.80, 0},
        {"negative card part", 1000, 1100, 0, -100, 0, 500, kMix, 1000, 0},
        {"negative cheque part", 1000, 0, -100, 1100, 0, 500, kMix, 1000, 0},
    };
    for (const Case& c : cases) {
        // The cheque limit is set before each call, so cases with maxCek 0 refuse card overpayment
        // that the 500 limit would allow.
        SysApp->SetNoIVar("MaxKusurCek", c.maxCek);
        // Cleared so that each case counts only the boxes its own call showed.
        boxes.Clear();
        auto pay = Record(c);
        EXPECT_EQ(vido::POVRACAJ(*pay), c.message.empty()) << c.name;
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.Messages().empty()) << c.name;
        } else if (boxes.Messages().size() == 1u) {
            EXPECT_EQ(boxes.Messages()[0].text, c.message) << c.name;
            EXPECT_EQ(boxes.Messages()[0].title, "Upozorenje") << c.name;
        } else {
            ADD_FAILURE() << c.name << ": " << boxes.Messages().size() << " boxes";
        }
        // Written always, refused or not, as whole para.
        EXPECT_EQ(rt::NTRIM(pay->Get("Upl").Num()), rt::NTRIM(rt::Number(c.upl, 2))) << c.name;
        // Pov may be negative: a 900 cheque against 1000 gives -100.
        EXPECT_EQ(rt::NTRIM(pay->Get("Pov").Num()), rt::NTRIM(rt::Number(c.pov, 2))) << c.name;
        // Pov is stored under the upper-cased name "POV".
        EXPECT_EQ(pay->NameAt(6), "POV") << c.name;
    }
}

// A refused call (50 against 100) followed by an accepted one (120) still leaves 7 fields, so Pov
// is replaced, not appended again, and reads 120 - 100 = 20.
TEST(Povracaj, SecondCallOverwritesInPlace) {
    vido::APPSYS();
    vt::MessageRecorder boxes;
    auto pay = Record({"", 100, 50, 0, 0, 0, 500, "", 0, 0});
    EXPECT_FALSE(vido::POVRACAJ(*pay));
    pay->SetNoIVar("Got", rt::Value::Num(120, 2));
    EXPECT_TRUE(vido::POVRACAJ(*pay));
    EXPECT_EQ(pay->Size(), 7u);
    EXPECT_EQ(rt::NTRIM(pay->Get("Upl").Num()), "120.00");
    EXPECT_EQ(rt::NTRIM(pay->Get("Pov").Num()), "20.00");
}

}  // namespace
