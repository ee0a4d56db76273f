// A refund's proof printed by the framed-protocol driver on the simulated device behind a
// pseudo-terminal: the device's journal holds the non-fiscal document line by line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

#include "tests/support/modalscript.h"
#include "tests/vido/controls/controls_host.h"
#include "tests/vido/fiscal/framed/framed_db_fixture.h"
#include "tests/vido/sale/storno_fixture.h"
#include "vido/documents/tstorno.h"
#include "vido/fiscal/framed/devicetext.h"
#include "vido/sale/tmain.h"

namespace {

class StornoOnDevice : public FramedDbTest<vt::Galeb> {
protected:
    void SetUp() override {
        // The clock is replaced before the base SetUp and restored after the base TearDown, so it
        // covers everything the window does.
        vido::SetTimeOfDay([] { return QTime(14, 5, 9); });
        FramedDbTest<vt::Galeb>::SetUp();
        // The base skips when no cluster is reachable, and nothing below should touch the database
        // then.
        if (IsSkipped() || HasFatalFailure()) return;
        // The register, the cashier and the receipt of the two-line example.
        SysPos->SetNoIVar("Pos_Sifra", "003");
        SysPos->SetNoIVar("Obj_Sifra", "002");
        SysUsr->SetNoIVar("Sifra", "01");
        SysUsr->SetNoIVar("Ime", "Petar");
        SysUsr->SetNoIVar("Prezime", "Petrović");
        Article("000001", "ČOKOLADA ĐAK", 1, "120");
        Article("000003", "SIR BELI", 2, "500");
        Exec("insert into " + Year() +
             ".vido_dok (kid,objekat,vd,broj,tip,kasir,iznos,pl_got,pl_kre) values "
             "('001','003','255','000001','S','01',1740,1000,740)");
        Exec("insert into " + Year() +
             ".vido_stav (kid,dokid,sifra,tarifa,stopa,kol,cena,iznos) values "
             "('001','003255000001','000001',1,20,2,120,240),"
             "('001','003255000001','000003',2,10,3,500,1500)");
    }
    void TearDown() override {
        // The window is destroyed while the base's driver and database, which it uses, still
        // exist.
        window.reset();
        FramedDbTest<vt::Galeb>::TearDown();
        vido::SetTimeOfDay({});
    }
    std::unique_ptr<vido::TMain> window;
};

TEST_F(StornoOnDevice, TheProofIsInTheJournal) {
    window = std::make_unique<vido::TMain>();
    window->Fp = &fp;
    window->Create();
    window->show();
    vt::Pump(5);
    // The stored receipt holds number 000001, so the window's new open receipt is 000002, and that
    // number becomes the refund.
    ASSERT_EQ(window->DokId, "003255000002");
    // The journal length is noted first so that only the lines the refund adds are compared.
    const std::size_t before = sim.Device().Journal().size();
    vt::ModalScript script;
    // Racun("S") opens the refund dialog modally; the queued step presses Ok in it.
    script.Do([](QWidget* top) {
        auto* d = qobject_cast<vido::TStorno*>(top);
        ASSERT_TRUE(d);
        QTest::mouseClick(d->BtnOk, Qt::LeftButton);
    });
    window->Racun("S");
    // The refund took 000002 and was stored with type T, and the window moved on to 000003.
    EXPECT_EQ(window->DokId, "003255000003");
    EXPECT_EQ(Scalar("select tip from " + Year() + ".vido_dok where broj='000002'"), "T");

    auto journal = sim.Device().Journal();
    journal.erase(journal.begin(), journal.begin() + long(before));
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "NEFISKALNI DOKUMENT");
    EXPECT_EQ(journal.back(), "KRAJ NEFISKALNOG DOKUMENTA");
    std::vector<std::string> printed;
    // The first and last journal entries are the document's frame. Each line between them is
    // turned back into text by FormatTxt with the two code pages, so it can be compared with the
    // expected proof.
    for (std::size_t i = 1; i + 1 < journal.size(); ++i)
        printed.push_back(
            fp.FormatTxt(journal[i], vido::framed::kCpFpr, vido::framed::kCp852, "*"));
    EXPECT_EQ(printed, vt::TwoLineProof(rt::Date::Today()));
    // A successful print shows no message box.
    EXPECT_TRUE(boxes.Messages().empty());
}

}  // namespace
