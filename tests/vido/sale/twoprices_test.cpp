// One article at two prices on one receipt. The device keeps one price per article and
// would sell every line of it at that one: such a receipt is refused before the device
// hears of it and stays open, and once the cashier has corrected the lines it is printed
// and stored once, at the total of its lines. Closed on the real sale window with the real
// framed driver on the simulator behind a pseudo-terminal, and the test database.
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "relata/tpgtable.h"
#include "tests/support/modalscript.h"
#include "tests/vido/controls/controls_host.h"
#include "tests/vido/fiscal/framed/framed_db_fixture.h"
#include "vido/controls/teditnumber.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tnaplata.h"
#include "vido/sale/tpopust.h"

namespace {

using Texts = std::vector<std::string>;

struct Ln {
    const char* sifra;
    const char* kol;
    const char* cena;
};

class TwoPrices : public FramedDbTest<vt::Galeb> {
protected:
    void SetUp() override {
        FramedDbTest<vt::Galeb>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        noteLines = false;  // the sale window notes its own receipts
        SysApp->SetNoIVar("Popis", false);
        SysApp->SetNoIVar("MaxKusur", 5000);
        Article("000001", "Kafa", 1, "45.25");
        Article("000002", "Kafa", 1, "40");  // another code, the same device article
        Article("000003", "Sok", 2, "70");
    }
    void TearDown() override {
        window.reset();
        FramedDbTest<vt::Galeb>::TearDown();
    }

    vido::TMain& Open() {
        window = std::make_unique<vido::TMain>();
        window->Fp = &fp;
        window->Create();
        window->show();
        vt::Pump(5);
        return *window;
    }

    // Typed into the search field and entered, as the cashier rings an article up.
    void Ring(const char* text) {
        QTest::keyClicks(window->edtPretraga, text);
        QTest::keyClick(window->edtPretraga, Qt::Key_Return);
    }

    // The discount dialog: percent off every line of the article of its current line.
    void Discount(const char* percent) {
        vt::ModalScript script;
        script
            .Do([percent](QWidget* d) {
                auto* p = qobject_cast<vido::TPopust*>(d);
                ASSERT_TRUE(p);
                p->EdtPop->setFocus();
                QTest::keyClicks(p->EdtPop, percent);
                QTest::keyClick(p->EdtPop, Qt::Key_Tab);
                QTest::keyClick(p->BtnNaStavku, Qt::Key_Space);
            })
            .Close();
        window->Popust();
        EXPECT_TRUE(script.Done());
    }

    // End, paying 500.00 in cash in the payment dialog. False when the dialog never came.
    bool End() {
        bool paid = false;
        vt::ModalScript script;
        script.Do(
            [&paid](QWidget* d) {
                auto* pay = qobject_cast<vido::TNaplata*>(d);
                if (!pay) {  // closed, so that a box in its place fails rather than hangs
                    ADD_FAILURE() << vt::ModalScript::Describe(d).text.toStdString();
                    d->close();
                    return;
                }
                paid = true;
                pay->EdtGot->setFocus();
                pay->EdtGot->selectAll();
                for (char c : std::string("500")) platform::SendKey(pay->EdtGot, c, true);
                platform::SendKey(QApplication::focusWidget(), platform::K_END);
            },
            true);
        window->Racun("G");
        return paid;
    }

    // What a refused closing must leave: the device not spoken to, no note, nothing stored,
    // the receipt on screen with its lines, and the cashier told which article.
    void ExpectRefused(const std::string& dokId, long lines, const std::string& article) {
        EXPECT_EQ(Sent(), std::vector<std::string>{}) << "the device heard of the receipt";
        EXPECT_FALSE(sim.Device().ReceiptOpen());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(Stored(dokId), std::vector<Texts>{});
        EXPECT_EQ(window->DokId, dokId) << "the sale stays open";
        EXPECT_EQ(window->Ds->RowCount(), lines);
        EXPECT_EQ(boxes.Take(), "Paznja | Artikal " + article +
                                    " je na racunu po dve cene.\r\nRacun se ne moze "
                                    "fiskalizovati. Racun je ostao otvoren.");
    }

    // Stored once, as fiscalised, at the lines' total; the device printed that total once.
    void ExpectStored(const std::string& dokId, std::size_t journalFrom, const std::string& total) {
        EXPECT_EQ(Stored(dokId), (std::vector<Texts>{{total, "true"}}));
        EXPECT_NE(window->DokId, dokId);
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        const auto j = sim.Device().Journal();
        const std::vector<std::string> printed(j.begin() + long(journalFrom), j.end());
        EXPECT_EQ(std::count(printed.begin(), printed.end(), vt::FiscalDeviceModel::kReceiptEnd),
                  1);
        EXPECT_NE(std::find(printed.begin(), printed.end(), "UKUPNO " + total), printed.end())
            << testing::PrintToString(printed);
        EXPECT_EQ(boxes.Take(), "");
    }

    std::vector<Texts> Stored(const std::string& dokId) {
        return Rows("select iznos::text, stt_fp::text from " + Year() + ".vido_dok where dokid='" +
                    dokId + "'");
    }

    std::unique_ptr<vido::TMain> window;
};

// Lines of one name at more than one price are refused, whatever their codes or signs.
TEST_F(TwoPrices, AReceiptIsRefusedExactlyWhenOneArticleHasTwoPrices) {
    const struct {
        const char* name;
        std::vector<Ln> lines;
        const char* refused;  // the article named; null when it closes
        const char* total;
    } cases[] = {
        {"one article, one price",
         {{"000001", "1", "45.25"}, {"000001", "2", "45.25"}},
         nullptr,
         "135.75"},
        {"one article, two prices",
         {{"000001", "1", "45.25"}, {"000003", "1", "70"}, {"000001", "1", "40"}},
         "000001 Kafa",
         nullptr},
        {"a return at another price",
         {{"000001", "2", "45.25"}, {"000001", "-1", "40"}},
         "000001 Kafa",
         nullptr},
        {"two codes of one name",
         {{"000003", "1", "70"}, {"000002", "1", "40"}, {"000001", "1", "45.25"}},
         "000002 Kafa",
         nullptr},
        {"two articles, two prices",
         {{"000001", "1", "45.25"}, {"000003", "2", "70"}},
         nullptr,
         "185.25"},
        {"two codes of one name, one price",
         {{"000001", "1", "40"}, {"000002", "1", "40"}},
         nullptr,
         "80.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        auto& w = Open();
        const std::string dokId = w.DokId;
        for (const Ln& l : c.lines) Line(dokId, l.sifra, l.kol, l.cena);
        w.Ds->ReFresh();
        const std::size_t journal = sim.Device().Journal().size();
        Sent();
        boxes.Clear();
        const bool paid = End();
        if (c.refused) {
            EXPECT_FALSE(paid) << "the payment was asked for";
            ExpectRefused(dokId, long(c.lines.size()), c.refused);
            Exec("delete from " + Year() + ".vido_stav where dokid='" + dokId + "'");  // voided
        } else {
            EXPECT_TRUE(paid);
            ExpectStored(dokId, journal, c.total);
        }
    }
}

// How a second price gets onto a receipt in the shop, and how the cashier corrects it:
// refused first, then printed and stored once at the corrected lines' total.
TEST_F(TwoPrices, TheCashierCorrectsTheLinesAndTheReceiptClosesOnce) {
    const struct {
        const char* name;
        std::function<void()> second;  // rings the article up at another price
        std::function<void()> fix;
        const char* total;
    } cases[] = {
        {"the price changed after the first line",
         [this] {
             Exec("update artikli set cena=47 where sifra='000001'");
             Ring("000001");
         },
         [this] {  // the old line goes and is rung up again
             window->Ds->GoTo(1);
             window->Storno();
             Ring("000001");
         },
         "94.00"},
        {"a discount on the article, then one more",
         [this] {
             Discount("10");
             Ring("000001");
         },
         [this] { Discount("10"); },  // the discount again, now on both lines
         "81.46"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("update artikli set cena=45.25 where sifra='000001'");
        window.reset();
        auto& w = Open();
        const std::string dokId = w.DokId;
        Ring("000001");
        c.second();
        ASSERT_EQ(w.Ds->RowCount(), 2);
        const std::size_t journal = sim.Device().Journal().size();
        Sent();
        boxes.Clear();
        EXPECT_FALSE(End());
        ExpectRefused(dokId, 2, "000001 Kafa");
        c.fix();
        EXPECT_TRUE(End());
        ExpectStored(dokId, journal, c.total);
    }
}

}  // namespace
