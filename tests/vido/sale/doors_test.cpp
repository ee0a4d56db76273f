// The sale window's doors: the device operations through their questions, the period
// dialog and the device-articles screen, the dialog openers through recording doubles,
// and the discount.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>

#include "platform/gui/dialog.h"
#include "platform/gui/geometry.h"
#include "relata/tpgtable.h"
#include "tests/support/messagerecorder.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/controls/tdlgedt.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditnumber.h"
#include "vido/controls/timagemenu.h"
#include "vido/fiscal/tfpartikli.h"
#include "vido/sale/saledialogs.h"
#include "vido/sale/tpopust.h"
#include "vido/shell/hotkeys.h"

namespace {

using vt::Pump;

// A device that records the operations asked of it.
class RecordingFp : public vt::FpDisplay {
public:
    // Each operation asked, in order: "Izvestaj <tip>" (with both dates only for a dated report),
    // "Letnje" or "Zimsko". Tests compare the whole list against at most one expected entry.
    std::vector<std::string> calls;
    QWidget* owner = nullptr;
    // What both clock changes return. ClockChangesTellTheirOutcome sets it per case to get the
    // success or the failure message.
    bool clockWorks = true;
    bool Izvestaj(QWidget* w, const std::string& tip, const rt::Date& od,
                  const rt::Date& to) override {
        owner = w;
        std::string call = "Izvestaj " + tip;
        // Dates are appended only when at least one is set. Plain reports record e.g. "Izvestaj
        // P", while the period report records "Izvestaj R 2024-02-29 2024-02-01".
        if (!od.IsEmpty() || !to.IsEmpty()) call += " " + od.ToIso() + " " + to.ToIso();
        calls.push_back(call);
        // Reports always succeed on this double; only the clock changes can report failure.
        return true;
    }
    bool Letnje() override {
        calls.push_back("Letnje");
        return clockWorks;
    }
    bool Zimsko() override {
        calls.push_back("Zimsko");
        return clockWorks;
    }
};

// What a dialog of another part of the program went through.
struct DialogLog {
    // Each opener pushes the name it was registered under, so one action is expected to leave
    // exactly one entry.
    std::vector<std::string> opened;  // class names, in order
    QWidget* owner = nullptr;
    bool created = false;
    bool centred = false;
    std::string focus;  // "Brw", "EdtSearch" or "" (the dialog's own)
    bool destroyed = false;
};
// Shared by RecordingDialog, Inspect and every opener. SetUp points it at the fixture's log and
// TearDown sets it back to null, so these need a test between the two.
DialogLog* gLog = nullptr;

// Stands in for the dialogs other issues bring: records its life and closes itself.
class RecordingDialog : public platform::Dialog {
public:
    // Records the owner it is given, letting tests check that the dialog is opened over the sale
    // window.
    explicit RecordingDialog(QWidget* owner) : platform::Dialog(owner) {
        gLog->owner = owner;
        auto* own = new QLineEdit(this);  // first in the tab order: the dialog's own focus
        own->setObjectName("Own");
        Brw = new QLineEdit(this);
        EdtSearch = new QLineEdit(this);
        Brw->setObjectName("Brw");
        EdtSearch->setObjectName("EdtSearch");
        // A fixed size gives the centring check a definite dialog size to place within the window.
        resize(300, 200);
    }
    // Destruction marks the log, so tests can check the dialog is gone once the opener's call
    // returns.
    ~RecordingDialog() override { gLog->destroyed = true; }
    QLineEdit* Brw = nullptr;
    QLineEdit* EdtSearch = nullptr;
    // Marks the log and returns the same dialog, so tests can see the dialog passed through
    // Create.
    RecordingDialog* Create() {
        gLog->created = true;
        return this;
    }
};

// Looks at the dialog on top as it is shown, then closes it.
void Inspect(QWidget* d) {
    // The owner's top-level window. A dialog with no parent gets null here, and then centred stays
    // false.
    const QWidget* top = d->parentWidget() ? d->parentWidget()->window() : nullptr;
    // Exact comparison: the dialog must sit at the window's top-left plus CenterPos of the two
    // sizes, with no tolerance.
    gLog->centred =
        top && d->pos() == top->geometry().topLeft() + platform::CenterPos(d->size(), top->size());
    // focusWidget gives the child holding the dialog's focus. For this double its name is "Own",
    // "Brw" or "EdtSearch", and with no child focused it is "".
    QWidget* f = d->focusWidget();
    gLog->focus = f ? f->objectName().toStdString() : "";
    // Cancelling ends the modal run so the opener's ShowSaleDialog call returns and the dialog can
    // be destroyed.
    static_cast<platform::Dialog*>(d)->SetModalResult(platform::MRESULT_CANCEL);
}

// The opener a later issue registers, over the recording double.
template <class Control>
vido::SaleDialogOpener Recorded(const char* name, Control* RecordingDialog::*focus) {
    // name and focus are captured by value. name must point to text that outlives the opener, as
    // the vido constants do.
    return [name, focus](QWidget* owner) {
        gLog->opened.push_back(name);
        vt::ModalScript script;
        script.Do(Inspect, true);
        // With a member pointer the dialog's focus is put on that control. Without one it keeps
        // its first tab-order child, which the OpenersShowTheirDialogsOverTheWindow cases expect
        // as "Own".
        if (focus) vido::ShowSaleDialog(owner, focus);
        else vido::ShowSaleDialog<RecordingDialog>(owner);
    };
}

// Replaces the openers of the eight sale dialogs with recording ones for each test and gives the
// window the RecordingFp device.
class DoorsTest : public vt::SaleTest {
protected:
    void SetUp() override {
        vt::SaleTest::SetUp();
        // A skipped or failed base setup returns before any opener is registered and leaves gLog
        // null.
        if (IsSkipped() || HasFatalFailure()) return;
        gLog = &log;
        for (const char* name :
             {vido::kTArtikli, vido::kTPartneri, vido::kTKorisnik, vido::kTDnevni})
            vido::SetSaleDialogOpener(name, Recorded(name, &RecordingDialog::Brw));
        vido::SetSaleDialogOpener(vido::kTStanje,
                                  Recorded(vido::kTStanje, &RecordingDialog::EdtSearch));
        for (const char* name : {vido::kTSinhro, vido::kTRacuni, vido::kTBlagajna})
            vido::SetSaleDialogOpener(name, Recorded<QLineEdit>(name, nullptr));
    }
    void TearDown() override {
        // Passing nullptr clears each opener registered in SetUp, so no test's opener refers to a
        // destroyed log.
        for (const char* name : kNames) vido::SetSaleDialogOpener(name, nullptr);
        gLog = nullptr;
        vt::SaleTest::TearDown();
    }
    vido::TMain& OpenRecording() {
        // Replaces any earlier window. The device double is assigned before Create, so the window
        // is built with it.
        window = std::make_unique<vido::TMain>();
        window->Fp = &device;
        window->Create();
        window->show();
        Pump(5);
        return *window;
    }
    // The options menu's item of that caption (without its key text), run.
    bool RunMenuItem(const std::string& caption) {
        // Menu items are numbered from 1 through ItemCount inclusive.
        for (int i = 1; i <= window->Opcije->ItemCount(); ++i) {
            const auto& item = window->Opcije->GetItem(i);
            const std::string text = item.caption.value_or("");
            // Only the caption up to its first tab is compared, so "Baza artikala" matches an item
            // whose key text follows a tab. Items without an action are passed over. Returning
            // false is how MenuItemsFollowTheMasterServer sees that an item is absent.
            if (text.substr(0, text.find('\t')) == caption && item.action) {
                item.action();
                return true;
            }
        }
        return false;
    }

    // The same eight names SetUp registers, so TearDown clears every one of them.
    static constexpr const char* kNames[] = {vido::kTArtikli, vido::kTPartneri, vido::kTKorisnik,
                                             vido::kTSinhro,  vido::kTRacuni,   vido::kTBlagajna,
                                             vido::kTStanje,  vido::kTDnevni};
    // Tests reset it between cases by assigning a fresh DialogLog.
    DialogLog log;
    RecordingFp device;
};

// Every question of the device operations: its title and text, and only "Da" acting.
TEST_F(DoorsTest, DeviceQuestionsActOnlyOnDa) {
    struct Case {
        const char* code;
        const char* title;
        const char* text;
        const char* call;
    };
    const Case cases[] = {
        {"IZV_PRESEK", "Paznja", "Uraditi presek stanja ?", "Izvestaj P"},
        {"IZV_DNEVNI", "Paznja", "Uraditi dnevni izvestaj ?", "Izvestaj D"},
        {"IZV_ARTIKALA", "Pazna", "Uraditi izvestaj artikala ?", "Izvestaj A"},
        {"VRE_LETNJE", "Paznja !", "Postaviti FP na letnje vreme (+1 h) ?", "Letnje"},
        {"VRE_ZIMSKO", "Paznja !", "Postaviti FP na zimsko vreme (-1 h) ?", "Zimsko"},
    };
    vido::TMain& w = OpenRecording();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each question is answered three ways: 0 closes it, while 1 and 2 press the button of
        // that index.
        for (int answer : {0, 1, 2}) {  // closed, "Ne", "Da"
            device.calls.clear();
            vt::MessageRecorder messages;  // the clock's outcome, when there is one
            vt::ModalScript script;
            if (answer == 0) script.Close();
            else script.Press(answer);
            w.Operacije(c.code);
            // Only the first dialog shown is checked; a clock change's outcome box is caught by
            // the MessageRecorder instead.
            ASSERT_FALSE(script.Shown().empty());
            EXPECT_EQ(script.Shown()[0].title.toStdString(), c.title);
            EXPECT_EQ(script.Shown()[0].text.toStdString(), c.text);
            EXPECT_EQ(script.Shown()[0].buttons, QStringList({"Ne", "Da"}));
            if (answer == 2) {
                EXPECT_EQ(device.calls, std::vector<std::string>{c.call});
            } else {
                EXPECT_TRUE(device.calls.empty());
                // Without "Da" the device is not called and no outcome message follows either.
                EXPECT_TRUE(messages.Messages().empty());
            }
        }
    }
    // owner is set only by Izvestaj, so this checks that the reports run with the sale window as
    // their parent.
    EXPECT_EQ(device.owner, &w);
}

TEST_F(DoorsTest, ClockChangesTellTheirOutcome) {
    struct Case {
        const char* code;
        bool works;
        const char* message;
    };
    const Case cases[] = {
        {"VRE_LETNJE", true, "Letnje vreme uspesno postavljeno !"},
        {"VRE_LETNJE", false, "Neuspesno prebacivanje na letnje vreme !"},
        {"VRE_ZIMSKO", true, "Zimsko vreme uspesno postavljeno !"},
        {"VRE_ZIMSKO", false, "Neuspesno prebacivanje na zimsko vreme !"},
    };
    vido::TMain& w = OpenRecording();
    for (const Case& c : cases) {
        // Set before each case, so the message must follow what the device returned for that very
        // call.
        device.clockWorks = c.works;
        vt::MessageRecorder messages;
        vt::ModalScript script;
        script.Press("Da");
        w.Operacije(c.code);
        // Exactly one box per change, whether it succeeded or failed.
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].title, "Paznja");
        EXPECT_EQ(messages.Messages()[0].text, c.message);
    }
}

TEST_F(DoorsTest, PeriodReportTakesTheDatesAsChosen) {
    vido::TMain& w = OpenRecording();
    vt::ModalScript script;
    script.Do(
        [](QWidget* d) {
            auto* dlg = qobject_cast<vido::TDlgEdt*>(d);
            ASSERT_TRUE(dlg);
            EXPECT_EQ(dlg->windowTitle().toStdString(), "Periodicni izvestaj");
            // The "Od" item has focus when the dialog opens. Return moves focus to the next item,
            // where the second date is typed.
            EXPECT_EQ(QApplication::focusWidget(), dlg->Item(1));
            QTest::keyClicks(QApplication::focusWidget(), "29.02.2024");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), "01.02.2024");
            QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
        },
        true);
    w.Operacije("IZV_PERIOD");
    // Dates pass through as typed even when the first is later than the second: 29.02.2024 and
    // 01.02.2024 arrive as 2024-02-29 and 2024-02-01 after "R".
    EXPECT_EQ(device.calls, std::vector<std::string>{"Izvestaj R 2024-02-29 2024-02-01"});
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_TRUE(script.Shown()[0].text.contains("Od"));
    EXPECT_TRUE(script.Shown()[0].text.contains("Do"));
}

TEST_F(DoorsTest, PeriodReportLeftRunsNothing) {
    vido::TMain& w = OpenRecording();
    {
        vt::ModalScript script;
        script.Press("Odustani");
        w.Operacije("IZV_PERIOD");
    }
    {
        vt::ModalScript script;
        script.Key(Qt::Key_Escape);
        w.Operacije("IZV_PERIOD");
        EXPECT_EQ(script.Shown().size(), 1u);
    }
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(DoorsTest, UnknownCodesDoNothing) {
    vido::TMain& w = OpenRecording();
    vt::ModalScript script;
    // Codes are matched exactly: the empty code, lower case, a trailing space and unknown codes
    // are all ignored.
    for (const char* code : {"", "izv_presek", "IZV_PRESEK ", "ARTIKL", "VAGA"}) w.Operacije(code);
    // Pumping lets anything queued by those calls show before the checks.
    Pump(5);
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_TRUE(device.calls.empty());
    EXPECT_TRUE(log.opened.empty());
}

TEST_F(DoorsTest, DeviceArticlesScreenHasTheDriverBeforeItShows) {
    vido::TMain& w = OpenRecording();
    vt::ModalScript script;
    vido::TFpDriver* given = nullptr;
    bool gridFocused = false;
    script.Do(
        [&](QWidget* d) {
            // Checked while the screen is shown, so the window must have handed it the device and
            // focused Brw before showing it.
            auto* screen = qobject_cast<vido::TFpArtikli*>(d);
            ASSERT_TRUE(screen);
            given = screen->Fp;
            gridFocused = screen->focusWidget() == screen->Brw;
            screen->SetModalResult(platform::MRESULT_CANCEL);
        },
        true);
    w.Operacije("ARTIKLI");
    EXPECT_EQ(given, &device);
    EXPECT_TRUE(gridFocused);
}

TEST_F(DoorsTest, StoredReportsOpenWithTheirGridFocused) {
    vido::TMain& w = OpenRecording();
    w.Operacije("IZV_IZVESTAJI");
    // IZV_IZVESTAJI goes through the TDnevni opener, which focuses Brw.
    EXPECT_EQ(log.opened, std::vector<std::string>{"TDnevni"});
    EXPECT_EQ(log.focus, "Brw");
    EXPECT_EQ(log.owner, &w);
    EXPECT_TRUE(log.destroyed);
}

TEST_F(DoorsTest, OpenersShowTheirDialogsOverTheWindow) {
    struct Case {
        void (vido::TMain::*open)();
        const char* name;
        const char* focus;
    };
    const Case cases[] = {
        {&vido::TMain::Artikli, "TArtikli", "Brw"},
        {&vido::TMain::Partneri, "TPartneri", "Brw"},
        {&vido::TMain::Korisnici, "TKorisnik", "Brw"},
        {&vido::TMain::Sinhro, "TSinhro", "Own"},
        {&vido::TMain::Racuni, "TRacuni", "Own"},
        {&vido::TMain::Blagajna, "TBlagajna", "Own"},
        {&vido::TMain::Stanje, "TStanje", "EdtSearch"},
    };
    vido::TMain& w = OpenRecording();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh log per case, so each case sees only its own opener's record.
        log = DialogLog();
        (w.*c.open)();
        EXPECT_EQ(log.opened, std::vector<std::string>{c.name});
        EXPECT_EQ(log.owner, &w);
        EXPECT_TRUE(log.created);
        EXPECT_TRUE(log.centred);
        EXPECT_EQ(log.focus, c.focus);
        EXPECT_TRUE(log.destroyed);
    }
}

TEST_F(DoorsTest, MenuItemsFollowTheMasterServer) {
    struct Case {
        bool master;
        const char* caption;
        const char* name;
    };
    const Case cases[] = {
        {false, "Baza artikala", "TArtikli"},         {false, "Baza partnera", "TPartneri"},
        {false, "Baza korisnika", "TKorisnik"},       {true, "Sinhronizacija", "TSinhro"},
        {false, "Provera Stanja/Cena", "TStanje"},    {false, "Stanje blagajne", "TBlagajna"},
        {false, "Pregled izdatih racuna", "TRacuni"}, {false, "Fp-Izvestaji", "TDnevni"},
    };
    // The window is made anew after each change of Master_Present, so every case sees a menu built
    // under that setting.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        SysPos->SetNoIVar("Master_Present", c.master);
        OpenRecording();
        log = DialogLog();
        ASSERT_TRUE(RunMenuItem(c.caption));
        EXPECT_EQ(log.opened, std::vector<std::string>{c.name});
        window.reset();
    }
    // With a master present "Baza artikala" is missing; without one, "Sinhronizacija" is missing.
    SysPos->SetNoIVar("Master_Present", true);
    OpenRecording();
    EXPECT_FALSE(RunMenuItem("Baza artikala"));
    window.reset();
    SysPos->SetNoIVar("Master_Present", false);
    OpenRecording();
    EXPECT_FALSE(RunMenuItem("Sinhronizacija"));
}

TEST_F(DoorsTest, KeysReachTheirDoors) {
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {
        {platform::K_CTRL_LETTER('A'), "TStanje"},
        {platform::K_CTRL_LETTER('B'), "TBlagajna"},
        {platform::K_CTRL_LETTER('R'), "TRacuni"},
        {platform::K_TAB, "TDnevni"},
    };
    vido::TMain& w = OpenRecording();
    for (const Case& c : cases) {
        log = DialogLog();
        const vido::HotKey* key = vido::FindHotKey(c.code, false);
        ASSERT_TRUE(key);
        // Runs the key's action on the window, which should reach that name's opener.
        key->run(w);
        EXPECT_EQ(log.opened, std::vector<std::string>{c.name});
    }
    // These keys only raise their questions; answering "Ne" runs nothing on the device.
    const std::pair<int, const char*> questions[] = {
        {platform::K_CTRL_LETTER('P'), "Uraditi presek stanja ?"},
        {platform::K_CTRL_LETTER('D'), "Uraditi dnevni izvestaj ?"},
    };
    for (const auto& [code, text] : questions) {
        vt::ModalScript script;
        script.Press("Ne");
        vido::FindHotKey(code, false)->run(w);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].text.toStdString(), text);
    }
    vt::ModalScript period;
    period.Press("Odustani");
    // Ctrl+T brings the period dialog, which "Odustani" leaves.
    vido::FindHotKey(platform::K_CTRL_LETTER('T'), false)->run(w);
    ASSERT_EQ(period.Shown().size(), 1u);
    EXPECT_EQ(period.Shown()[0].title.toStdString(), "Periodicni izvestaj");
}

TEST_F(DoorsTest, DiscountOnAnEmptyReceiptOpensNothing) {
    vido::TMain& w = OpenRecording();
    vt::ModalScript script;
    // No Search has put a line on the receipt, so Ctrl+O must show no dialog at all.
    vido::FindHotKey(platform::K_CTRL_LETTER('O'), false)->run(w);
    Pump(5);
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(DoorsTest, DiscountRebuildsTheTotalAndKeepsTheTakeOver) {
    vido::TMain& w = OpenRecording();
    // Article 124 is searched twice, and the expected total counts it twice.
    Search("123");
    Search("124");
    Search("124");
    // Set before the discount to check that both survive it unchanged.
    w.Partner = "00001";
    w.LnkDokId = "002230000015";
    vt::ModalScript script;
    std::string dokId;
    bool gridFocused = false;
    script.Do(
        [&](QWidget* d) {
            auto* p = qobject_cast<vido::TPopust*>(d);
            ASSERT_TRUE(p);
            dokId = p->DokId;
            gridFocused = p->focusWidget() == p->Brw;
            p->EdtPop->setFocus();
            p->EdtPop->selectAll();
            // "10" replaces the selected text in EdtPop, and BtnNaSve applies it to every line
            // before the dialog is cancelled.
            QTest::keyClicks(p->EdtPop, "10");
            QTest::mouseClick(p->BtnNaSve, Qt::LeftButton);
            p->SetModalResult(platform::MRESULT_CANCEL);
        },
        true);
    w.Popust();
    EXPECT_EQ(dokId, w.DokId);
    EXPECT_TRUE(gridFocused);
    // The total shown must equal the sum of iznos stored for the window's document.
    const auto sum =
        Rows("select sum(iznos) from posl" + year + ".vido_stav where dokid='" + w.DokId + "'");
    ASSERT_EQ(sum.size(), 1u);
    EXPECT_EQ(w.GetIznos().Text(), sum[0][0]);
    EXPECT_EQ(w.GetIznos().Text(), "287.82");  // 108.00 + 2 x 89.91
    // After the discount the cursor is back on the first record and focus on the grid.
    EXPECT_EQ(w.Ds->RecNo(), 1);
    EXPECT_EQ(w.Partner, "00001");
    EXPECT_EQ(w.LnkDokId, "002230000015");
    EXPECT_EQ(w.focusWidget(), w.Brw());
}

}  // namespace
