// The device operations of the login dialog's options menu, each through the device start
// routine on a recording test driver: the questions, the operation, open and close.
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/money.h"
#include "tests/support/modalscript.h"
#include "tests/vido/setup/setup_fixture.h"
#include "vido/controls/ticon.h"
#include "vido/setup/tlogin.h"
#include "vido/shell/tfpdriver.h"

namespace {

// What the test driver was asked, and how it answers.
struct DeviceLog {
    // calls logs every driver call in order, comma-separated. openReceipt is what RacunInfo
    // reports, and clockChanges decides the result of Letnje and Zimsko. reportOwner, od and to
    // record the last Izvestaj arguments.
    std::string calls;
    bool openReceipt = false;
    bool clockChanges = true;
    QWidget* reportOwner = nullptr;
    rt::Date od, to;
};
// A function-local static, so the driver instance built through the registry and the test read the
// same log. Tests reset it by assigning a fresh DeviceLog.
DeviceLog& Device() {
    static DeviceLog log;
    return log;
}

// A recording driver: each logged override appends its name through Note. Note always returns
// true, so Open, Close and the reports succeed, and Letnje and Zimsko fail only when clockChanges
// is false.
class TFpProba : public vido::TFpDriver {
public:
    std::string ClassName() const override { return "TFpProba"; }
    void Init(const vido::FpArgs&) override { Note("Init"); }
    void Create(const vido::FpArgs&) override { Note("Create"); }
    bool Open() override { return Note("Open"); }
    bool Close() override { return Note("Close"); }
    void Destroy() override { Note("Destroy"); }
    std::pair<rt::Date, std::string> Vreme(const rt::Date& date, const std::string& time) override {
        Note("Vreme");
        return {date, time};
    }
    std::pair<bool, rt::Money> RacunInfo() override {
        Note("RacunInfo");
        // The open flag comes from the log, so a test can make the start routine see a receipt
        // left open; the amount is 1250 para.
        return {Device().openReceipt, rt::Money::FromPara(1250)};
    }
    bool RacunPlati(rt::Money) override { return Note("RacunPlati"); }
    // Receipts are not part of these operations, so this override logs nothing.
    rt::Value Racun(QWidget*, const std::string&, vido::TType&) override { return {}; }
    bool Izvestaj(QWidget* owner, const std::string& tip, const rt::Date& od,
                  const rt::Date& to) override {
        Device().reportOwner = owner;
        Device().od = od;
        Device().to = to;
        return Note("Izvestaj " + tip);
    }
    // Note runs first, so the call is logged even when the clock change is reported as failed.
    bool Letnje() override { return Note("Letnje") && Device().clockChanges; }
    bool Zimsko() override { return Note("Zimsko") && Device().clockChanges; }

private:
    static bool Note(const std::string& call) {
        Device().calls += (Device().calls.empty() ? "" : ",") + call;
        return true;
    }
};

// The calls the start routine makes before any operation: the driver's three setup calls, then it
// reads the clock and the receipt state. kClosed always follows, so every case is checked as
// kOpened, the operation, then kClosed.
const char* const kOpened = "Init,Create,Open,Vreme,RacunInfo";
const char* const kClosed = "Close,Destroy";

class FpOperacije : public vt::SetupTest {
protected:
    void SetUp() override {
        vt::SetupTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Pos_Driver holds "FpProba" padded with blanks, and the start routine still has to reach
        // the driver registered as TFpProba.
        vido::RegisterFpDriver("TFpProba", [] { return std::make_unique<TFpProba>(); });
        SysPos->SetNoIVar("Pos_Driver", "FpProba   ");
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
        // The log is static and outlives each test, so it is reset before the login window is
        // built.
        Device() = DeviceLog();
        login.Create();
        login.show();
        QApplication::setActiveWindow(&login);
    }

    // Pops the options menu up under the mouse and clicks the entry.
    void Choose(const QString& entry) {
        QTest::mouseClick(login.IcoFp, Qt::LeftButton, {}, QPoint(12, 12));
        ASSERT_TRUE(login.Opcije->isVisible());
        for (QAction* a : login.Opcije->actions())
            if (a->text() == entry) {
                QTest::mouseClick(login.Opcije, Qt::LeftButton, {},
                                  login.Opcije->actionGeometry(a).center());
                return;
            }
        FAIL() << "no entry " << entry.toStdString();
    }

    // One line per dialog the script answered, as title|text|buttons. For example "Paznja|Uraditi
    // dnevni izvestaj ?|Ne,Da".
    static std::string Questions(const vt::ModalScript& s) {
        std::string out;
        for (const auto& d : s.Shown())
            out += (out.empty() ? "" : "\n") + d.title.toStdString() + "|" + d.text.toStdString() +
                   "|" + d.buttons.join(",").toStdString();
        return out;
    }

    vido::TLogIn login;
};

TEST_F(FpOperacije, QuestionThenOperationOnTheOpenDevice) {
    struct Case {
        const char* entry;
        const char* answer;
        bool clockChanges;
        const char* question;
        const char* operation;  // between the start and the close
        const char* message;
    } cases[] = {
        {"Dnevni izvestaj", "Da", true, "Paznja|Uraditi dnevni izvestaj ?", "Izvestaj D", ""},
        {"Dnevni izvestaj", "Ne", true, "Paznja|Uraditi dnevni izvestaj ?", "", ""},
        {"Presek stanja", "Da", true, "Paznja|Uraditi presek stanja ?", "Izvestaj P", ""},
        {"Presek stanja", "Ne", true, "Paznja|Uraditi presek stanja ?", "", ""},
        {"Letnje vreme +1h", "Da", true, "Paznja !|Postaviti FP na letnje vreme (+1 h) ?", "Letnje",
         "Paznja|Letnje vreme uspesno postavljeno !"},
        {"Letnje vreme +1h", "Da", false, "Paznja !|Postaviti FP na letnje vreme (+1 h) ?",
         "Letnje", "Paznja|Neuspesno prebacivanje na letnje vreme !"},
        {"Zimsko vreme -1h", "Da", true, "Paznja !|Postaviti FP na zimsko vreme (-1 h) ?", "Zimsko",
         "Paznja|Zimsko vreme uspesno postavljeno !"},
        {"Zimsko vreme -1h", "Da", false, "Paznja !|Postaviti FP na zimsko vreme (-1 h) ?",
         "Zimsko", "Paznja|Neuspesno prebacivanje na zimsko vreme !"},
        {"Zimsko vreme -1h", "Ne", true, "Paznja !|Postaviti FP na zimsko vreme (-1 h) ?", "", ""},
    };
    // Each case uses a fresh log, the case's clock result, cleared boxes and a new script
    // answering the question. The device is opened and closed even when the answer is Ne; only the
    // operation between is then missing. For example, Presek stanja with Da gives kOpened +
    // ",Izvestaj P," + kClosed.
    for (const Case& c : cases) {
        const std::string where = std::string(c.entry) + " " + c.answer;
        Device() = DeviceLog();
        Device().clockChanges = c.clockChanges;
        boxes.Clear();
        vt::ModalScript script;
        script.Press(c.answer);
        Choose(c.entry);
        EXPECT_EQ(Questions(script), std::string(c.question) + "|Ne,Da") << where;
        // An empty operation string adds nothing, so Ne cases expect kOpened directly followed by
        // kClosed.
        const std::string op = *c.operation ? std::string(c.operation) + "," : "";
        EXPECT_EQ(Device().calls, std::string(kOpened) + "," + op + kClosed) << where;
        EXPECT_EQ(Shown(), c.message) << where;
        // The daily report is given the login window as the owner of its boxes.
        if (std::string(c.operation) == "Izvestaj D") {
            EXPECT_EQ(Device().reportOwner, &login);
        }
        EXPECT_TRUE(login.isVisible()) << where;
        // No operation closes the login window or sets its modal result.
        EXPECT_EQ(login.ModalResult(), 0) << where;
    }
}

// The periodic report asks for its dates in a dialog of its own. Ok with the untouched dates sends
// report R from today to today. Odustani still opens and closes the device but sends no report.
TEST_F(FpOperacije, PeriodicReportDatesFromTheirDialog) {
    vt::ModalScript ok;
    ok.Press("Ok");
    Choose("Periodicni izvestaj");
    ASSERT_EQ(ok.Shown().size(), 1u);
    EXPECT_EQ(ok.Shown()[0].title, "Periodicni izvestaj");
    EXPECT_EQ(Device().calls, std::string(kOpened) + ",Izvestaj R," + kClosed);
    EXPECT_EQ(Device().od, vido::Today());
    EXPECT_EQ(Device().to, vido::Today());
    EXPECT_NE(Device().reportOwner, &login);  // the date dialog owns the driver's boxes

    Device() = DeviceLog();
    vt::ModalScript cancel;
    cancel.Press("Odustani");
    Choose("Periodicni izvestaj");
    EXPECT_EQ(Device().calls, std::string(kOpened) + "," + kClosed);
}

// With a receipt left open, the start routine asks first: Da pays it (RacunPlati) before the
// operation's own question. Ne ends the start with a halt message, so the operation is neither
// asked nor run.
TEST_F(FpOperacije, ReceiptLeftOpenIsSettledFirst) {
    Device().openReceipt = true;
    vt::ModalScript pay;
    pay.Press("Da").Press("Da");
    Choose("Presek stanja");
    ASSERT_EQ(pay.Shown().size(), 2u);
    EXPECT_EQ(pay.Shown()[0].title, "Paznja !");  // the start routine's question comes first
    EXPECT_EQ(pay.Shown()[1].text, "Uraditi presek stanja ?");
    EXPECT_EQ(Device().calls, std::string(kOpened) + ",RacunPlati,Izvestaj P," + kClosed);

    Device() = DeviceLog();
    Device().openReceipt = true;
    boxes.Clear();
    vt::ModalScript decline;
    decline.Press("Ne");
    Choose("Presek stanja");
    EXPECT_EQ(decline.Shown().size(), 1u);  // no question of the operation
    EXPECT_EQ(Device().calls, std::string(kOpened) + "," + kClosed);
    EXPECT_EQ(
        Shown(),
        "Paznja !|Zbog nezatvorenog fiskalnog isecka, dalji rad sa programom se obustavlja !");
}

// The name is prefixed with T and not found, so no driver call is logged and no question is asked.
// The single message names TFpNepoznat, and the login window stays open.
TEST_F(FpOperacije, UnknownDriverShowsOnlyTheStartFailure) {
    SysPos->SetNoIVar("Pos_Driver", "FpNepoznat");
    vt::ModalScript none;
    Choose("Dnevni izvestaj");
    EXPECT_TRUE(none.Shown().empty());
    EXPECT_EQ(Device().calls, "");
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_NE(boxes.Messages()[0].text.find("TFpNepoznat"), std::string::npos);
    EXPECT_TRUE(login.isVisible());
}

}  // namespace
