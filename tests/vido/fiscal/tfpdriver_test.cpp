// The driver interface: the registry by class name, what an operation a class lacks
// answers, and the completion pair of Racun's result.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "runtime/money.h"
#include "tests/support/messagerecorder.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fiscaldrivers.h"
#include "vido/shell/tfpdriver.h"

namespace {

using rt::Value;
using vido::TFpDriver;

// A driver with only what every class must answer; it remembers its Init arguments.
class Bare : public TFpDriver {
public:
    // Init stores its argument here, so the registry test can read back the ip and speed that
    // NewFpDriver passed on to Init.
    vido::FpArgs args;
    std::string ClassName() const override { return "TFpBare"; }
    void Init(const vido::FpArgs& a) override { args = a; }
    void Create(const vido::FpArgs&) override {}
    bool Open() override { return true; }
    bool Close() override { return true; }
    // Vreme hands back the date and time it was given, unchanged.
    std::pair<rt::Date, std::string> Vreme(const rt::Date& d, const std::string& t) override {
        return {d, t};
    }
    // Racun builds its result only through FpRacunResult with false, so the completion-pair test
    // sees exactly what that helper adds.
    Value Racun(QWidget*, const std::string&, vido::TType& pay) override {
        return vido::FpRacunResult(pay, false);
    }
};

TEST(TFpDriver, RegistryFindsClassesByNameWithoutCase) {
    // RegisterFiscalDrivers has to run before "TFpTest" can be found; registering TFpBare
    // afterwards adds to the same registry.
    vido::RegisterFiscalDrivers();
    vido::RegisterFpDriver("TFpBare", [] { return std::make_unique<Bare>(); });
    // The three spellings show that lookup ignores case and surrounding blanks; each one must
    // still return a driver whose ClassName is "TFpTest".
    for (const char* name : {"TFpTest", "tfptest", " TFPTEST "}) {
        auto d = vido::NewFpDriver(name);
        ASSERT_TRUE(d) << name;
        EXPECT_EQ(d->ClassName(), "TFpTest");
    }
    // An unknown name gives an empty pointer, whether or not arguments are passed.
    EXPECT_FALSE(vido::NewFpDriver("TFpNema"));
    EXPECT_FALSE(vido::NewFpDriver("TFpNema", {}));
    // The braces fill FpArgs in declaration order, so ip comes second and speed fourth. The cast
    // below is valid only because the factory registered for "TFpBare" makes a Bare.
    auto bare = vido::NewFpDriver("TFpBare", {"COM", "10.0.0.9", 3, 19200, false});
    ASSERT_TRUE(bare);
    EXPECT_EQ(static_cast<Bare&>(*bare).args.ip, Value("10.0.0.9"));
    EXPECT_EQ(static_cast<Bare&>(*bare).args.speed, Value(19200));
    // Only membership is checked, because the registry also holds whatever other names have been
    // registered.
    const auto names = vido::FpDriverNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "TFpTest"), names.end());
}

// Each operation that Bare leaves to the base class returns its failure value and shows exactly
// one box naming the class and the operation.
TEST(TFpDriver, LackingOperationsSaySoAndFail) {
    // The recorder collects the boxes shown while it lives; clearing it before each case keeps the
    // count per operation.
    vt::MessageRecorder boxes;
    Bare d;
    struct Case {
        const char* operation;
        std::function<Value()> run;
        Value failure;
    };
    // Every lambda captures d by reference, so all cases call the same Bare.
    const std::vector<Case> cases = {
        {"RacunPlati", [&] { return Value(d.RacunPlati(rt::Money())); }, false},
        {"Izvestaj", [&] { return Value(d.Izvestaj(nullptr, "D")); }, false},
        {"Letnje", [&] { return Value(d.Letnje()); }, false},
        {"Zimsko", [&] { return Value(d.Zimsko()); }, false},
        {"Fioka", [&] { return Value(d.Fioka()); }, false},
        {"Papir", [&] { return Value(d.Papir()); }, false},
        {"Depozit", [&] { return d.Depozit(rt::Money::FromPara(100)); }, false},
        {"Status", [&] { return Value(d.Status()); }, false},
        {"ArtikalTest", [&] { return Value(d.ArtikalTest()); }, false},
        {"ArtikalBrisi", [&] { return Value(d.ArtikalBrisi(1, "A")); }, false},
        {"ArtikleBrisi", [&] { return d.ArtikleBrisi(); }, false},
        {"Tekst",
         [&] {
             // Tekst with lines counts as an unsupported operation, unlike the call without lines
             // further down. It returns nothing, so the expected value is an empty Value.
             d.Tekst({"a"});
             return Value();
         },
         Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        boxes.Clear();
        EXPECT_EQ(c.run(), c.failure);
        // ASSERT stops the case here, because indexing Messages()[0] below needs exactly one box.
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].title, "Paznja");
        EXPECT_EQ(boxes.Messages()[0].text,
                  std::string("Uredjaj TFpBare ne podrzava operaciju ") + c.operation + ".");
    }
    // What the start-up routine and the sale window call on every device stays quiet.
    boxes.Clear();
    // Tekst without lines, Poruka and RacunInfo must show no box: Poruka answers true, and
    // RacunInfo reports no open receipt and a zero amount.
    d.Tekst();
    EXPECT_TRUE(d.Poruka());
    auto [open, due] = d.RacunInfo();
    EXPECT_FALSE(open);
    EXPECT_EQ(due, rt::Money());
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST(TFpDriver, RacunResultAddsTheCompletionPairOnly) {
    Bare d;
    auto pay = vido::TType::New();
    pay->SetNoIVar("Izn", Value::Num(12.5, 2));
    pay->SetNoIVar("Got", 20);
    // The result lists the payment's two pairs, then a third pair whose value is the false that
    // Bare::Racun passed.
    const Value result = d.Racun(nullptr, "001255000001", *pay);
    ASSERT_EQ(result.Size(), 3u);
    // Indexing is 1-based: result[3] is the added pair, with [1] its name and [2] its value.
    EXPECT_EQ(result[3][1], Value("ZAVRSEN"));
    EXPECT_EQ(result[3][2], Value(false));
    // The pair goes into the result only; pay still has its two fields.
    EXPECT_EQ(pay->Size(), 2u);
    // Names come back upper-cased: the field was set as "Izn" and is read as "IZN".
    EXPECT_EQ(result[1][1], Value("IZN"));
}

}  // namespace
