// The drop-folder driver against the simulated register's folder and the test database:
// the receipt file reaching "Bon", the marker files, a folder the file cannot reach, and
// the operations the register does itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/codepage.h"
#include "runtime/text.h"
#include "tests/support/colibriregister.h"
#include "tests/support/modalscript.h"
#include "tests/support/registryfile.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/fiscal/payment_pairs.h"
#include "vido/data/sysrecords.h"
#include "vido/data/thash.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/colibri/colibridrivers.h"
#include "vido/fiscal/colibri/tfpcolibri.h"
#include "vido/fiscal/exchangefolder.h"
#include "vido/fiscal/tfpartikli.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_placed.h"

namespace {

using Texts = std::vector<std::string>;
// Its last five characters, "00123", give the file name "Bon/00123.bon" and the receipt number in
// the header.
constexpr const char* kDok = "001255000123";

// Now is fixed so the header record is byte-stable, and cPath is made public so tests can point
// the driver at another folder after Create.
class Colibri : public vido::TFpColibri {
public:
    using TFpColibri::cPath;
    std::pair<rt::Date, std::string> Now() const override {
        return {rt::Date::FromYmd(2024, 3, 7), "09:05:03"};
    }
};

using vt::Pairs;

// Card, cheque, transfer and cash.
std::shared_ptr<vido::TType> Payment(double kre, double cek, double rac, double got) {
    // The argument order card, cheque, transfer, cash differs from vt::Payment's field order, so
    // Payment(50, 0, 0, 200) is card 50 and cash 200.
    return vt::Payment({.got = got, .cek = cek, .rac = rac, .kre = kre});
}

class ColibriTest : public FiscalDbTest {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        // A skipped or failed base SetUp leaves no database, so nothing below may run.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(reg.IsValid());
        qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
        SysApp->SetNoIVar("Path", work.path().toStdString());
        // The folder is given with blanks around it; Init trims them
        // (TheFolderIsTrimmedUnlessCreateIsGivenOne checks cPath against reg.Folder()).
        fp.Init({"  " + reg.Folder() + "  ", {}, {}, {}, {}});
        fp.Create();
        // Each switch of the transmit lamp appends "T" for on or "t" for off, so "Tt" means
        // exactly one transmission.
        fp.SetTx = [this](bool on) { lamps += on ? "T" : "t"; };
        // Article 000003's name holds CR LF followed by "200LAZNO", text that looks like the start
        // of an article record; its price 0.29 tests the smallest price field.
        Exec(
            "insert into tarife (sifra, naziv, stopa, fp_tarifa) values (5, 'Jedan', 20, 1);"
            "insert into artikli (sifra, orgsifra, naziv, jm, tarifa, cena) values "
            "('000001', '000001', rpad('JABUKE', 30), 'KG', 5, 89.5), "
            "('000002', '000002', 'SOK', 'KOM', 1, 70), "
            "('000003', '000003', 'KAFA' || chr(13) || chr(10) || '200LAZNO', 'KOM', 2, 0.29)");
    }
    void TearDown() override {
        // Any text the simulated register could not parse or place fails the test here, for every
        // test.
        EXPECT_EQ(reg.Errors(), Texts{});
        qunsetenv("VIDO_SETTINGS");
        FiscalDbTest::TearDown();
    }

    // A new note of the sale dokId, with the driver's mark.
    void SaveNote(const std::string& dokId) {
        vido::PendingReceipt note;
        note.kid = "001";
        note.dokid = dokId;
        note.tip = "S";
        note.mark = fp.ReceiptMark(dokId);
        // A note left by an earlier Racun in the same test is dropped first, so each call starts
        // from one fresh note.
        vido::DropPending(note.kid, dokId);
        EXPECT_TRUE(vido::SavePending(note));
    }
    // Racun for dokId, its note written first as the sale window does: the pairs after
    // those passed in, which come back unchanged.
    std::string Racun(const std::shared_ptr<vido::TType>& pay, const std::string& dokId = kDok) {
        SaveNote(dokId);
        const std::string before = Pairs(pay->GetData());
        // Racun returns the payment's pairs followed by its own; the prefix check proves the
        // passed-in pairs came back unchanged, and only the driver's additions are returned.
        const std::string after = Pairs(fp.Racun(nullptr, dokId, *pay));
        EXPECT_EQ(after.substr(0, before.size()), before);
        return after.substr(before.size());
    }
    // Waits for the register to take n files in all; their names and bytes.
    std::vector<std::pair<std::string, std::string>> Taken(std::size_t n) {
        // The count is cumulative over the test, so a second delivery waits for n = 2; the wait
        // gives up after 3000 ms.
        EXPECT_TRUE(QTest::qWaitFor([&] { return reg.Files().size() >= n; }, 3000));
        return reg.Files();
    }
    Texts Staged() const {
        Texts out;
        // Temp under the work path is where the driver stages a receipt before placing it in
        // "Bon"; an empty list means nothing was left behind.
        for (const QString& f : QDir(work.path() + "/Temp").entryList(QDir::Files))
            out.push_back(f.toStdString());
        return out;
    }

    vt::RegistryFile registry;
    QTemporaryDir work;
    vt::ColibriRegister reg;
    Colibri fp;
    std::string lamps;
};

TEST_F(ColibriTest, TheWorkedReceiptReachesTheRegister) {
    // With a mirror row for PLU 7 already there, the article is sent under that number and nothing
    // new is numbered.
    Exec(
        "insert into fp_artikli (naziv, sifra, jm, tarifa, plu, cena, stt) values "
        "(rpad('JABUKE', 30), '000001', 'KG', 1, 7, 89.5, true)");
    Line(kDok, "000001", "1.25", "89.50");
    EXPECT_EQ(Racun(Payment(50, 0, 0, 200)), "ZAVRSEN=.T.;");
    const auto files = Taken(1);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].first, "Bon/00123.bon");
    EXPECT_EQ(files[0].second,
              "100070320240905030012301\r\n"
              "200JABUKE                        000089500000125000000000000000701\r\n"
              "3000000500002\r\n"
              "3000002000000\r\n");
    EXPECT_EQ(Staged(), Texts{});
    // One on and one off of the lamp: the file went out in a single transmission.
    EXPECT_EQ(lamps, "Tt");
    EXPECT_EQ(reg.Device().ReceiptsClosed(), 1);
    EXPECT_EQ(boxes.Take(), "");
}

// No mirror rows exist, so both articles must be numbered; SOK appears on two lines and both are
// sent, giving three receipt lines.
TEST_F(ColibriTest, NewArticlesAreNumberedAndEveryLineGoesOut) {
    Line("001255123456", "000002", "2", "70");
    Line("001255123456", "000003", "1.001", "0.29");
    Line("001255123456", "000002", "0.5", "70");
    EXPECT_EQ(Racun(Payment(0, 30, 20, 100), "001255123456"), "ZAVRSEN=.T.;");
    // In the mirror KAFA has tax 3 and PLU 1 and SOK tax 2 and PLU 2, matching the receipt lines
    // checked below.
    EXPECT_EQ(Mirror(), (std::vector<Texts>{
                            {"KAFA\r\n200LAZNO", "000003", "3", "1", "0.29", "true"},
                            {"SOK", "000002", "2", "2", "70.00", "true"},
                        }));
    const auto files = Taken(1);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].first, "Bon/23456.bon");
    const auto receipts = reg.Receipts();
    ASSERT_EQ(receipts.size(), 1u);
    const auto& r = receipts[0];
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0].name, "SOK" + std::string(27, ' '));
    // Control characters of a name become blanks: no record of its own.
    EXPECT_EQ(r.lines[1].name, "KAFA  200LAZNO" + std::string(16, ' '));
    // 0.29 is sent as 29 para and 1.001 as 1001 thousandths, with no rounding.
    EXPECT_EQ(r.lines[1].price.Para(), 29);
    EXPECT_EQ(r.lines[1].quantity, 1001);
    EXPECT_EQ(r.lines[1].plu, 1);
    EXPECT_EQ(r.lines[1].tax, 3);
    EXPECT_EQ(r.lines[2].quantity, 500);
    // Cheque 30 and transfer 20 become one 01 tender of 5000 para, then cash 00; the zero card
    // tender writes no record.
    ASSERT_EQ(r.tenders.size(), 2u);
    EXPECT_EQ(r.tenders[0].code, "01");
    EXPECT_EQ(r.tenders[0].amount.Para(), 5000);
    EXPECT_EQ(r.tenders[1].code, "00");
}

TEST_F(ColibriTest, AFileThatCannotReachTheRegisterLeavesTheReceiptOpen) {
    Line(kDok, "000002", "1", "70");
    struct Case {
        const char* name;
        std::function<void()> fault;
        const char* reason;
    };
    // Each case breaks "Bon", expects the receipt left open with the folder and the reason, then
    // restores "Bon" and expects the same sale to go through.
    std::vector<Case> cases = {
        {"Bon missing", [this] { reg.RemoveFolder("Bon"); }, "folder ne postoji"}};
    // Only one case remains when the test runs as root; the totals at the end use cases.size(), so
    // they hold either way.
    if (::geteuid() != 0)  // the superuser writes into a read-only folder all the same
        cases.push_back(
            {"Bon read-only", [this] { reg.ReadOnlyFolder("Bon"); }, "nema dozvole za upis"});
    for (const Case& c : cases) {
        c.fault();
        // The folder and the reason, what became of the sale and what to do.
        EXPECT_EQ(Racun(Payment(0, 0, 0, 70)),
                  "ZAVRSEN=.F.;PREKID=Racun nije predat kasi: " + reg.Folder() +
                      "/Bon: " + c.reason +
                      ".\r\nRacun je ostao otvoren: otklonite uzrok, pa pritisnite End.;")
            << c.name;
        // The file stays staged in Temp while "Bon" cannot take it, and the note still tells that
        // nothing was printed.
        EXPECT_EQ(Staged(), Texts{"00123.bon"}) << c.name;
        EXPECT_EQ(fp.Printed(fp.ReceiptMark(kDok), rt::Money()), vido::FpPrinted::No) << c.name;
        reg.RestoreFolder("Bon");
        EXPECT_EQ(Racun(Payment(0, 0, 0, 70)), "ZAVRSEN=.T.;") << c.name;
        // The successful retry places the staged file and leaves Temp empty.
        EXPECT_EQ(Staged(), Texts{}) << c.name;
    }
    // One file per case reaches the register and one receipt is closed per case.
    EXPECT_EQ(Taken(cases.size()).size(), cases.size());
    EXPECT_EQ(reg.Device().ReceiptsClosed(), int(cases.size()));
}

// The cashier is shown the folder the file was copied towards, however the setting names it;
// a setting that names no folder of this machine is shown as written.
TEST_F(ColibriTest, TheUndeliveredReceiptNamesTheFolderItWasFor) {
    Line(kDok, "000002", "1", "70");
    const QDir folder(QString::fromStdString(reg.Folder()));
    QSettings ini(registry.Folder() + "/vido.ini", QSettings::IniFormat);
    // Drive C is mapped to the parent of the register folder, so "C:\name" and "\name\" resolve to
    // the same folder that is shown.
    ini.setValue(QString::fromStdString(vido::DriveKey('c')),
                 QFileInfo(folder.absolutePath()).path());
    ini.sync();
    const std::string bon = reg.Folder() + "/Bon";
    const struct {
        std::string setting, shown, reason;
    } cases[] = {
        {reg.Folder(), bon, ": folder ne postoji"},
        {"C:\\" + folder.dirName().toStdString(), bon, ": folder ne postoji"},
        {"\\" + folder.dirName().toStdString() + "\\", bon, ": folder ne postoji"},
        {"..\\Kasa", "..\\Kasa", ""},
    };
    reg.RemoveFolder("Bon");
    for (const auto& c : cases) {
        fp.cPath = c.setting;
        EXPECT_EQ(Racun(Payment(0, 0, 0, 70)),
                  "ZAVRSEN=.F.;PREKID=Racun nije predat kasi: " + c.shown + c.reason +
                      ".\r\nRacun je ostao otvoren: otklonite uzrok, pa pritisnite End.;")
            << c.setting;
    }
    reg.RestoreFolder("Bon");
    // "Bon" was missing through every case, so no receipt was closed.
    EXPECT_EQ(reg.Device().ReceiptsClosed(), 0);
}

TEST_F(ColibriTest, AValueTooWideRefusesTheReceiptWithoutAFile) {
    // Quantity 100000 is 100000000 thousandths, one past the widest quantity field the file
    // allows.
    Line(kDok, "000002", "100000", "70");
    EXPECT_EQ(Racun(Payment(0, 0, 0, 70)),
              "ZAVRSEN=.F.;PREKID=Kolicina artikla SOK ne staje u racun kase.\r\nRacun je "
              "ostao otvoren.;");
    EXPECT_EQ(Staged(), Texts{});
    // The lamp never lit and nothing was staged, so the refusal happens before any file is
    // written.
    EXPECT_EQ(lamps, "");
    EXPECT_EQ(fp.Printed(fp.ReceiptMark(kDok), rt::Money()), vido::FpPrinted::No);
    // The pause gives the register time to take a file it might have received, so the empty list
    // below has meaning.
    QTest::qWait(50);
    EXPECT_TRUE(reg.Files().empty());
}

// Receipt numbers 100000 apart share a file name: a receipt file the register has not
// taken yet is never replaced, and the receipt stays open saying why. What a hostile hand
// planted under the name (a link, a pipe) is removed, never written through.
TEST_F(ColibriTest, AnUnreadReceiptOfTheSameNameIsNeverReplaced) {
    namespace fs = std::filesystem;
    Line(kDok, "000002", "1", "70");
    QTemporaryDir quiet;  // no register takes the files here
    // No register watches this folder, so a file placed here stays and can be checked afterwards.
    const std::string bon = quiet.path().toStdString() + "/Bon";
    fs::create_directory(bon);
    fp.cPath = quiet.path().toStdString();
    const std::string file = bon + "/00123.bon";
    const std::string victim = work.filePath("victim.txt").toStdString();
    auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The text expected when a file of the same name is still lying unread.
    const std::string occupied = "ZAVRSEN=.F.;PREKID=Kasa jos nije preuzela prethodni racun " +
                                 bon + "/00123.bon\r\nRacun je ostao otvoren.;";
    struct Case {
        const char* name;
        std::function<void()> plant;
        std::string result;
        std::string left;  // what the file holds after
    } cases[] = {
        {"an unread receipt", [&] { std::ofstream(file) << "UNREAD"; }, occupied, "UNREAD"},
        {"an empty unread file", [&] { std::ofstream(file).close(); }, occupied, ""},
        {"a link to another file", [&] { fs::create_symlink(victim, file); }, "ZAVRSEN=.T.;", ""},
        {"a pipe", [&] { ::mkfifo(file.c_str(), 0600); }, "ZAVRSEN=.T.;", ""},
        {"nothing", [] {}, "ZAVRSEN=.T.;", ""},
    };
    for (const Case& c : cases) {
        // The victim is rewritten and the name cleared each case, because a receipt written by the
        // previous case would otherwise look like an unread one.
        std::ofstream(victim) << "VICTIM";
        std::error_code ec;
        fs::remove(file, ec);
        c.plant();
        EXPECT_EQ(Racun(Payment(0, 0, 0, 70)), c.result) << c.name;
        EXPECT_EQ(slurp(victim), "VICTIM") << c.name;
        // symlink_status does not follow links, so this proves the name now holds a plain file in
        // every case.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << c.name;
        if (c.result == occupied) {
            EXPECT_EQ(slurp(file), c.left) << c.name;
            EXPECT_EQ(fp.Printed(fp.ReceiptMark(kDok), rt::Money()), vido::FpPrinted::No) << c.name;
        } else {
            // A written receipt starts with its header record, "100".
            EXPECT_EQ(slurp(file).substr(0, 3), "100") << c.name;  // the receipt's header
        }
    }
}

// A start after a crash decides from the note's placing record and the folders whether the
// receipt file reached the register: placed (lying in "Bon" or taken) prints; still staged,
// or never recorded, never went; where neither tells, the cashier is asked.
TEST_F(ColibriTest, ThePlacingRecordAndTheFoldersTellWhetherTheReceiptWent) {
    namespace fs = std::filesystem;
    using vido::FilePlacing;
    using vido::FpPrinted;
    QTemporaryDir quiet;  // no register takes the files here
    fs::create_directory(quiet.path().toStdString() + "/Bon");
    fp.cPath = quiet.path().toStdString();
    // The bytes whose digest and size go into the placing record; "100OTHER" differs from them,
    // standing for another receipt under the name.
    const std::string ours = "100070320240905030012301\r\n3000000700000\r\n";
    const std::string bon = fp.cPath + "/Bon/00123.bon";
    const std::string staged = work.path().toStdString() + "/Temp/00123.bon";
    // Bit flags, so a case can combine places, such as InBon | InTemp.
    enum Where { Nowhere = 0, InBon = 1, InTemp = 2, OtherInBon = 4 };
    struct Case {
        const char* name;
        std::optional<FilePlacing> record;  // none: the note has no placing record
        int where;
        FpPrinted printed;
    } cases[] = {
        {"no record: nothing went", std::nullopt, Nowhere, FpPrinted::No},
        {"no record, a file of the name lying", std::nullopt, InBon, FpPrinted::No},
        {"placed, lying", FilePlacing::Placed, InBon, FpPrinted::Yes},
        {"placed, taken", FilePlacing::Placed, Nowhere, FpPrinted::Yes},
        {"to be moved, still staged", FilePlacing::Move, InTemp, FpPrinted::No},
        {"to be moved, staged, another receipt lying under the name", FilePlacing::Move,
         InTemp | OtherInBon, FpPrinted::No},
        {"to be moved, lying in Bon", FilePlacing::Move, InBon, FpPrinted::Yes},
        {"to be moved, moved and taken", FilePlacing::Move, Nowhere, FpPrinted::Yes},
        {"to be copied, copied and taken", FilePlacing::Copy, Nowhere, FpPrinted::Yes},
        {"to be copied, lying in Bon and staged", FilePlacing::Copy, InBon | InTemp,
         FpPrinted::Yes},
        {"to be copied, staged, not in Bon", FilePlacing::Copy, InTemp, FpPrinted::Unknown},
        {"not placed", FilePlacing::NotPlaced, Nowhere, FpPrinted::No},
        {"a note from before the records", FilePlacing::Unknown, InBon, FpPrinted::Unknown},
    };
    // Each case clears both places, writes a fresh note and optionally a placing record, then lays
    // the files where the case says.
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove(bon, ec);
        fs::remove(staged, ec);
        SaveNote(kDok);
        if (c.record) {
            ASSERT_TRUE(vido::NotePlacing(kDok, {"Bon/00123.bon", vido::FileDigest(ours),
                                                 (long long)ours.size(), *c.record}));
        }
        if (c.where & InBon) std::ofstream(bon, std::ios::binary) << ours;
        if (c.where & OtherInBon) std::ofstream(bon, std::ios::binary) << "100OTHER\r\n";
        if (c.where & InTemp) std::ofstream(staged, std::ios::binary) << ours;
        // A fresh driver: what a start after the crash has.
        Colibri after;
        after.Init({fp.cPath, {}, {}, {}, {}});
        after.Create();
        EXPECT_EQ(after.Printed(after.ReceiptMark(kDok), rt::Money()), c.printed) << c.name;
        // Asking again says the same: the answer changes nothing it rests on.
        EXPECT_EQ(after.Printed(after.ReceiptMark(kDok), rt::Money()), c.printed) << c.name;
    }
    // Another device's mark, or a note of another mark: nothing to tell.
    Exec("update vido_fiskal set fp_mark = 5");
    EXPECT_EQ(fp.Printed(fp.ReceiptMark(kDok), rt::Money()), FpPrinted::Unknown);
    // A document number with a letter where digits are expected gives mark -1.
    EXPECT_EQ(fp.ReceiptMark("00A255000123"), -1);
}

// A subfolder the driver writes replaced by a link: nothing is written through it, and the
// cashier is told why.
TEST_F(ColibriTest, ALinkInPlaceOfASubfolderIsRefused) {
    namespace fs = std::filesystem;
    Line(kDok, "000002", "1", "70");
    QTemporaryDir quiet;
    fp.cPath = quiet.path().toStdString();
    const std::string victims = work.path().toStdString() + "/victims";
    struct Case {
        const char* sub;
        std::function<std::string()> act;  // what the driver answers
        std::string expected;
        std::string box;
    } cases[] = {
        {"UKasu", [&] { return fp.Fioka() ? "true" : "false"; }, "false",
         "Paznja | Fajl nije predat kasi: " + fp.cPath +
             "/UKasu je link na drugi folder: kasi se pise samo u njen folder."},
        {"UKasu", [&] { return fp.ArtikleBrisi().Bool() ? "true" : "false"; }, "false",
         "Paznja | Fajl nije predat kasi: " + fp.cPath +
             "/UKasu je link na drugi folder: kasi se pise samo u njen folder."},
        {"Bon", [&] { return Racun(Payment(0, 0, 0, 70)); },
         "ZAVRSEN=.F.;PREKID=Racun nije predat kasi: " + fp.cPath +
             "/Bon je link na drugi folder: kasi se pise samo u njen folder.\r\nRacun je ostao "
             "otvoren.;",
         ""},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove_all(victims, ec);
        fs::create_directory(victims);
        // Each case starts with both subfolders as real, empty folders, then replaces only c.sub
        // with a link to the victims folder.
        for (const char* sub : {"Bon", "UKasu"}) fs::remove_all(fp.cPath + "/" + sub, ec);
        fs::create_directory(fp.cPath + "/Bon");
        fs::create_directory(fp.cPath + "/UKasu");
        // remove succeeds because the folder was created empty just above;
        // create_directory_symlink would fail if the name still existed.
        fs::remove(fp.cPath + "/" + c.sub);
        fs::create_directory_symlink(victims, fp.cPath + "/" + c.sub);
        boxes.Clear();
        EXPECT_EQ(c.act(), c.expected) << c.sub;
        EXPECT_EQ(boxes.Take(), c.box) << c.sub;
        // The victims folder must stay empty, which proves nothing was written through the link.
        EXPECT_TRUE(fs::is_empty(victims)) << c.sub << ": written through the link";
    }
    // Racun was refused, so the note still tells that nothing was printed.
    EXPECT_EQ(fp.Printed(fp.ReceiptMark(kDok), rt::Money()), vido::FpPrinted::No);
}

// "Obriši sve" with a register that deletes no single article: one box, nothing deleted.
TEST_F(ColibriTest, DeleteAllOnTheArticleScreenIsOneBox) {
    Exec(
        "insert into fp_artikli (naziv, sifra, jm, tarifa, plu, cena, stt) values "
        "('SOK', '000002', 'KOM', 2, 1, 70, true), ('KAFA', '000003', 'KOM', 2, 2, 90, true)");
    vido::TFpArtikli dlg;
    dlg.Create();
    dlg.Fp = &fp;
    dlg.show();
    for (const auto& [plu, name] : {std::pair{1, "SOK"}, std::pair{2, "KAFA"}})
        dlg.Hs().Append(rt::Value::List({"sifra", "naziv"}), rt::Value::List({plu, name}));
    vt::ModalScript script;
    // The script answers "Da" to the confirmation, so the driver is actually asked and must refuse
    // with its one box.
    script.Press("Da");
    QTest::mouseClick(dlg.BtnBrisiSve, Qt::LeftButton);
    EXPECT_EQ(boxes.Take(), "Paznja | Nije podrzano od strane Fp-a.");
    EXPECT_EQ(dlg.Hs().RowCount(), 2);
    EXPECT_EQ(Scalar("select count(*) from fp_artikli"), "2");
    QTest::qWait(50);
    EXPECT_TRUE(reg.Files().empty());
}

TEST_F(ColibriTest, MarkerFilesOpenTheDrawerAndDeleteTheArticles) {
    Exec(
        "insert into fp_artikli (naziv, sifra, jm, tarifa, plu, cena, stt) values "
        "('SOK', '000002', 'KOM', 2, 1, 70, true)");
    // Without "UKasu" neither marker file can be placed.
    reg.RemoveFolder("UKasu");
    EXPECT_FALSE(fp.Fioka());
    EXPECT_FALSE(fp.ArtikleBrisi().Bool());
    // Each says it did not reach the register, where and why.
    const std::string notThere = "Paznja | Fajl nije predat kasi: " + reg.Folder() +
                                 "/UKasu: folder ne postoji.\r\nOtklonite uzrok, pa "
                                 "ponovite.";
    // Each failed call shows its own box; Take joins them with " || ".
    EXPECT_EQ(boxes.Take(), notThere + " || " + notThere);
    // The mirror is cleared only after the delete marker reaches the register.
    EXPECT_EQ(Scalar("select count(*) from fp_artikli"), "1") << "the register still has them";
    EXPECT_EQ(Staged(), Texts{});
    reg.RestoreFolder("UKasu");
    EXPECT_TRUE(fp.Fioka());
    EXPECT_TRUE(fp.ArtikleBrisi().Bool());
    const auto files = Taken(2);
    // Both marker files are empty and arrive in the order of the calls: of.sys from Fioka, then
    // ik.sys from ArtikleBrisi.
    EXPECT_EQ(files, (std::vector<std::pair<std::string, std::string>>{{"UKasu/of.sys", ""},
                                                                       {"UKasu/ik.sys", ""}}));
    EXPECT_EQ(Scalar("select count(*) from fp_artikli"), "0");
    EXPECT_EQ(reg.DrawerOpened(), 1);
    EXPECT_EQ(Staged(), Texts{});
    EXPECT_EQ(boxes.Take(), "");
}

TEST_F(ColibriTest, WhatTheRegisterDoesItselfIsToldInABox) {
    const struct {
        const char* tip;
        const char* box;
    } reports[] = {
        {"D", "Paznja | Izvodjenje 'Dnevnog izvestaja' se vrsi na kasi."},
        {"P", "Paznja | Izvodjenje 'Preseka stanja' se vrsi na kasi."},
        {"R", "Paznja | Izvodjenje 'Periodicnog izvestaja' se vrsi na kasi."},
        {"A", "Paznja | Izvodjenje 'Izvestaja pordatih artikala' se vrsi na kasi."},
        {"X", ""},
    };
    // Every report type returns true; the four the register runs itself each give a box, and any
    // other type gives none.
    for (const auto& r : reports) {
        EXPECT_TRUE(fp.Izvestaj(nullptr, r.tip)) << r.tip;
        EXPECT_EQ(boxes.Take(), r.box) << r.tip;
    }
    EXPECT_TRUE(fp.Letnje());
    EXPECT_TRUE(fp.Zimsko());
    EXPECT_EQ(boxes.Take(),
              "Paznja | Postavka 'Letnje vreme +1h' se vrsi na kasi. || Paznja | Postavka "
              "'Zimsko vreme -1h' se vrsi na kasi.");
    const std::string notSupported = "Paznja | Nije podrzano od strane Fp-a.";
    // Depozit, ArtikalTest and ArtikalBrisi each show the same box, but only ArtikalBrisi reports
    // failure.
    EXPECT_TRUE(fp.Depozit(rt::Money::FromPara(100)).Bool());
    EXPECT_EQ(boxes.Take(), notSupported);
    EXPECT_TRUE(fp.ArtikalTest());
    EXPECT_EQ(boxes.Take(), notSupported);
    EXPECT_FALSE(fp.ArtikalBrisi(1, "SOK"));
    EXPECT_EQ(boxes.Take(), notSupported);
    // Nothing else reaches the register, nor asks anything of it.
    EXPECT_TRUE(fp.Papir());
    EXPECT_TRUE(fp.Poruka("a", "b"));
    EXPECT_TRUE(fp.Status());
    EXPECT_TRUE(fp.RacunPlati(rt::Money::FromPara(100)));
    EXPECT_EQ(fp.RacunInfo(), std::make_pair(false, rt::Money()));
    fp.Tekst({"NEFISKALNI TEKST"});
    const rt::Date day = rt::Date::FromYmd(2024, 3, 7);
    // Setting the time returns the day and time passed in, while reading it returns the machine's
    // own day; no box is shown and no file is written.
    EXPECT_EQ(fp.Vreme(day, "09:05:03"), std::make_pair(day, std::string("09:05:03")));
    EXPECT_EQ(fp.Vreme().first, rt::Date::Today());
    EXPECT_EQ(boxes.Take(), "");
    EXPECT_TRUE(fp.Open());
    // Open and Close only flip lConnected; the lamp never lights.
    EXPECT_TRUE(fp.lConnected);
    EXPECT_TRUE(fp.Close());
    EXPECT_FALSE(fp.lConnected);
    EXPECT_EQ(lamps, "");
    QTest::qWait(50);
    EXPECT_TRUE(reg.Files().empty());
}

TEST_F(ColibriTest, TheFolderIsTrimmedUnlessCreateIsGivenOne) {
    EXPECT_EQ(fp.cPath, reg.Folder());
    // Create with explicit settings keeps the folder exactly as given, blanks included.
    fp.Create({" /elsewhere ", {}, {}, {}, {}});
    EXPECT_EQ(fp.cPath, " /elsewhere ");
    vido::RegisterColibriDrivers();
    // After registration the driver can be made by its class name alone.
    auto d = vido::NewFpDriver("TFpColibri", {"C:\\Kasa", {}, {}, {}, {}});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->ClassName(), "TFpColibri");
}

TEST_F(ColibriTest, TheSettingsDialogOffersTheModel) {
    // The demo setup is loaded twice, and count(*) over () of 1 proves the model's row is not
    // duplicated.
    LoadDemoTwice("40_setup.sql");
    EXPECT_EQ(Rows("select klasa, \"CommType\", count(*) over () from moduli where tip = 'FP' "
                   "and sifra = '026'"),
              (std::vector<Texts>{{"FpColibri", "Folder", "1"}}));
}

}  // namespace
