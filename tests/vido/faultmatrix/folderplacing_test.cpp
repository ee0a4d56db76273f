// Files the program puts where a device program watches: a sale on the real sale window
// shows no name there but the final ones (watched with inotify while the sale closes); and
// the drop-folder register, slow to take its files, with the program ended between placing
// the receipt file and completing the sale's note: the next start settles it from the
// note's record and the folders, without asking, and the register prints it once. A folder
// that takes no file is told once; a device program under another account reads the files.

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/text.h"
#include "tests/support/anotheraccount.h"
#include "tests/support/colibriregister.h"
#include "tests/support/fakeclock.h"
#include "tests/support/namewatch.h"
#include "tests/support/nounnamedfiles.h"
#include "tests/support/swappedbeforerename.h"
#include "tests/support/testmount.h"
#include "tests/vido/faultmatrix/matrixfixture.h"
#include "tests/vido/faultmatrix/quickcomtrade.h"
#include "vido/fiscal/colibri/tfpcolibri.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/fiscal/link/tfplink.h"

namespace {

using namespace fm;
namespace fs = std::filesystem;

class FolderPlacing : public FaultMatrix {
protected:
    // The register's receipt lines as stored: article name, quantity in thousandths, price
    // in para, in the document's order.
    std::vector<std::string> StoredLines(const std::string& dokId) {
        std::vector<std::string> out;
        for (const auto& r : Rows("select trim(a.naziv), (s.kol * 1000)::bigint::text, "
                                  "(s.cena * 100)::bigint::text from " +
                                  Year() +
                                  ".vido_stav s join artikli a on a.sifra = s.sifra "
                                  "where s.dokid = '" +
                                  dokId + "' order by s.dokstav"))
            out.push_back(r[0] + " | " + r[1] + " | " + r[2]);
        return out;
    }

    // A sale on each folder family, the device program under another account, on a share (no
    // files without a name) with the staging folder on another disk: every file goes by the
    // driver's own subfolder and is renamed in. The start of ComTrade and Link gets its
    // answer, and each family prints the sale that is stored, line for line. shared readies
    // the folder the program watches, after looks at it once the program has ended.
    void SaleWithTheProgramAs(const vt::AnotherAccount& account,
                              const std::function<void(const std::string&)>& shared,
                              const std::function<void(const std::string&)>& after) {
        vt::NoUnnamedFiles share;
        const struct {
            const char* cls;
            const char* family;
            std::function<std::unique_ptr<vido::TFpDriver>()> make;
        } families[] = {
            {"TFpComTrade", "ComTrade", [] { return std::make_unique<fm::QuickComTrade>(); }},
            {"TFpLink", "Link", [] { return std::make_unique<vido::TFpLink>(); }},
            {"TFpColibri", "Colibri", [] { return std::make_unique<vido::TFpColibri>(); }},
        };
        int n = 80;
        for (const auto& f : families) {
            SCOPED_TRACE(f.cls);
            // The program's folder and journal, its account's to write; the staging folder on
            // another disk.
            QTemporaryDir base, elsewhere("/dev/shm/vido-XXXXXX");
            ASSERT_TRUE(base.isValid() && elsewhere.isValid());
            const std::string folder = base.filePath("ex").toStdString();
            const std::string journal = base.filePath("journal.txt").toStdString();
            fs::create_directory(folder);
            std::ofstream(journal).close();
            fs::permissions(base.path().toStdString(), fs::perms(0755));
            shared(folder);
            fs::permissions(journal, fs::perms(0666));
            fs::create_directory(elsewhere.path().toStdString() + "/Temp");
            SysApp->SetNoIVar("Path", elsewhere.path().toStdString());

            QProcess program;
            account.Start(program, VIDO_FPSIM,
                          {"--family", f.family, "--folder", QString::fromStdString(folder),
                           QString::fromStdString(journal)});
            ASSERT_TRUE(program.waitForStarted(10000));
            ASSERT_TRUE(program.waitForReadyRead(30000)) << "the device program started";
            EXPECT_EQ(program.readLine().trimmed().toStdString(), folder);

            std::optional<vt::FakeClock> fast;  // a Link request unread is not waited for 30 s
            if (std::string(f.cls) == "TFpLink") fast.emplace(50);
            driver = std::make_unique<Watched>(f.make(), [](const rt::Value&) {});
            driver->Init({folder, {}, 2, 19200, {}});
            driver->Create();
            boxes.Clear();
            EXPECT_TRUE(driver->Open()) << "the start command answered";
            EXPECT_EQ(driver->Vreme().first, rt::Date::Today()) << "the clock read";
            auto& w = Open();
            const std::string dokId = w.DokId;
            RingUp(w, ++n);
            End(w);
            const bool closed = w.DokId != dokId;
            EXPECT_TRUE(closed) << "stored";
            EXPECT_EQ(boxes.Messages().size(), 0u)
                << (boxes.Messages().empty() ? "" : boxes.Messages().front().text);
            window.reset();
            driver->Close();
            driver.reset();
            fast.reset();

            // Ended, the program has written all it printed.
            program.closeWriteChannel();
            ASSERT_TRUE(program.waitForFinished(30000));
            std::vector<std::string> printed;
            std::ifstream in(journal);
            for (std::string line; std::getline(in, line);) {
                const std::size_t x = line.find(" x ");
                if (x == std::string::npos) continue;
                const std::string left = line.substr(0, x);  // name, quantity
                const std::size_t blank = left.rfind(' ');
                const std::string right = line.substr(x + 3);  // price = amount tax
                printed.push_back(rt::AllTrim(left.substr(0, blank)) + " | " +
                                  left.substr(blank + 1) + " | " +
                                  right.substr(0, right.find(' ')));
            }
            std::vector<std::string> stored;
            for (const auto& r :
                 Rows("select rtrim(a.naziv), s.kol::numeric(14,3)::text, "
                      "s.cena::text from " +
                      Year() + ".vido_stav s join artikli a on a.sifra=s.sifra where s.dokid='" +
                      dokId + "' order by s.dokstav"))
                stored.push_back(r[0] + " | " + r[1] + " | " + r[2]);
            EXPECT_EQ(stored.size(), 3u);
            EXPECT_EQ(printed, stored) << "printed what is stored, line for line";
            after(folder);
            // A sale left open goes: the next family's is a sale of its own.
            if (!closed)
                Exec("delete from " + Year() + ".vido_stav where dokid='" + dokId +
                     "'; delete from vido_fiskal_stav; delete from vido_fiskal;");
        }
    }
};

// A sale on each folder driver, the watched folders seen with inotify while it closes: only
// the final names show. Also where the folder is a share or a USB disk (no files without a
// name) and the staging folder on another disk: the files are written in the driver's own
// subfolder and renamed in, whole.
TEST_F(FolderPlacing, ASaleShowsOnlyFinalNamesInTheWatchedFolders) {
    const std::map<std::string, QRegularExpression> finalNames = {
        {"TFpColibri", QRegularExpression(R"(^(Bon/\d{5}\.bon|UKasu/(of|ik)\.sys)$)")},
        {"TFpLink", QRegularExpression(R"(^(P[A-Z0-9]+\.DAT|Odgovor/V[A-Z0-9]+\.DAT)$)")},
        {"TFpComTrade",
         QRegularExpression(
             R"(^(MainIn\.Dat|MainOut\.Dat|Art(ikli|ikliRead|Racun)\.Xml|Placanja\.Xml)$)")},
    };
    // The driver's own subfolder, and the files it writes there.
    const QRegularExpression own(R"(^\.vido-temp(/v\d+-\d+\.tmp)?$)");
    int n = 40;
    for (bool share : {false, true}) {
        for (const auto& [cls, pattern] : finalNames) {
            SCOPED_TRACE(cls + (share ? " on a share" : ""));
            std::optional<vt::NoUnnamedFiles> refusing;
            if (share) refusing.emplace();
            StartRig(cls);
            const std::string folder = rig->Args().file.ToText();
            const std::string dokId = OpenSale(++n);
            QTemporaryDir elsewhere("/dev/shm/vido-XXXXXX");
            if (share) {
                ASSERT_TRUE(elsewhere.isValid());
                fs::create_directory(elsewhere.path().toStdString() + "/Temp");
                SysApp->SetNoIVar("Path", elsewhere.path().toStdString());
            }
            std::vector<std::string> seen;
            boxes.Clear();
            {
                vt::NameWatch watch(folder);
                ASSERT_TRUE(watch.IsValid());
                End(*window);
                rig->Device();  // the device program has taken what it was given
                seen = watch.Stop();
            }
            EXPECT_NE(window->DokId, dokId) << "the sale closed";
            EXPECT_EQ(Closed(), 1u);
            EXPECT_EQ(StoredLines(dokId).size(), 3u);
            EXPECT_EQ(boxes.Messages().size(), 0u) << "no box";
            EXPECT_FALSE(seen.empty()) << "the watch saw the request";
            for (const std::string& name : seen) {
                const QString shown = QString::fromStdString(name);
                EXPECT_TRUE(pattern.match(shown).hasMatch() ||
                            (share && own.match(shown).hasMatch()))
                    << name;
            }
            window.reset();
            driver->Close();
            driver.reset();
            rig.reset();
        }
    }
}

// A folder the driver cannot write (a share mounted read-only): End shows one box, with the
// reason in words and what to do, and the sale stays on screen; however often the cashier
// says "Da", nothing is asked again and nothing loops. Once the folder takes files again,
// End closes the sale.
TEST_F(FolderPlacing, APlacingThatCannotSucceedIsToldOnceAndTheSaleStays) {
    int n = 70;
    for (const std::string cls : {"TFpLink", "TFpComTrade", "TFpColibri"}) {
        SCOPED_TRACE(cls);
        StartRig(cls);
        const std::string folder = rig->Args().file.ToText();
        const std::string dokId = OpenSale(++n);
        std::size_t questions = 0, box = 0;
        std::string text;
        {
            vt::TestMount readOnly = vt::TestMount::ReadOnly(folder);
            if (!readOnly.IsValid()) GTEST_SKIP() << readOnly.Why();
            boxes.Clear();
            vt::ModalScript script;
            for (int i = 0; i < 8; ++i)
                script.Do(
                    [&](QWidget* d) {
                        if (qobject_cast<vido::TNaplata*>(d)) return Answer(d);
                        // "Da" to whatever is asked, a few times over, then "Ne".
                        const QString press = ++questions < 5 ? "Da" : "Ne";
                        for (auto* b : d->findChildren<QPushButton*>())
                            if (b->text().remove('&').remove('~') == press) return b->click();
                        d->close();
                    },
                    true);
            window->Racun("G");
            box = boxes.Messages().size();
            if (box > 0) text = boxes.Messages().front().text;
        }
        EXPECT_EQ(window->DokId, dokId) << "the sale stays on screen";
        EXPECT_EQ(questions, 0u) << "nothing asked";
        EXPECT_EQ(box, 1u) << "one box";
        std::cout << "[ box ] " << cls << ": " << text << "\n";
        // The folder refused (Colibri's register reads "Bon" below it), and why in words.
        const std::size_t at = text.find(folder);
        const std::size_t why = text.find(": disk je samo za citanje.");
        ASSERT_TRUE(at != std::string::npos && why != std::string::npos && at < why) << text;
        const std::string named = text.substr(at, why - at);
        EXPECT_TRUE(named == folder || named == folder + "/Bon") << text;
        EXPECT_NE(text.find("Racun je ostao otvoren: otklonite uzrok, pa pritisnite End."),
                  std::string::npos)
            << text;
        // No sentence twice.
        std::vector<std::string> sentences;
        for (const std::string& line : rt::Split(rt::StrTran(text, ". ", ".\r\n"), "\r\n"))
            if (!rt::AllTrim(line).empty()) sentences.push_back(rt::AllTrim(line));
        std::sort(sentences.begin(), sentences.end());
        EXPECT_EQ(std::adjacent_find(sentences.begin(), sentences.end()), sentences.end()) << text;
        EXPECT_EQ(Closed(), 0u);
        // The folder back: End closes it.
        boxes.Clear();
        End(*window);
        EXPECT_NE(window->DokId, dokId) << "closed once the folder takes files";
        EXPECT_EQ(Closed(), 1u);
        EXPECT_EQ(boxes.Messages().size(), 0u);
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        window.reset();
        driver->Close();
        driver.reset();
        rig.reset();
    }
}

// The device program under another account, on a share (no files without a name) with the
// staging folder on another disk: every file goes by the driver's own subfolder and is
// renamed in, and the program reads it as it reads any file given it.
TEST_F(FolderPlacing, ADeviceProgramUnderAnotherAccountReadsWhatIsPlaced) {
    const vt::AnotherAccount account;
    if (!account.IsValid()) GTEST_SKIP() << account.Why();
    SaleWithTheProgramAs(
        account, [](const std::string& folder) { fs::permissions(folder, fs::perms(0777)); },
        [](const std::string&) {});
}

// The folder the device program watches is shared by every account (its account's, mode
// 1777), and that account made the driver's own subfolder first, open to all, with a file of
// its own in it; at every file written, before its rename, the account tries to put its own
// bytes under the name. The subfolder is not used and nothing is swapped: each family prints
// the sale that is stored, line for line, and the account's file stays as it was.
TEST_F(FolderPlacing, AnotherAccountsSubfolderIsNotUsed) {
    const vt::AnotherAccount account;
    if (!account.IsValid()) GTEST_SKIP() << account.Why();
    const auto theirs = [&](const std::string& path) {
        EXPECT_EQ(::chown(path.c_str(), account.Uid(), account.Gid()), 0) << path;
    };
    vt::SwappedBeforeRename swap(account);
    SaleWithTheProgramAs(
        account,
        [&](const std::string& folder) {
            const std::string own = folder + "/.vido-temp";
            fs::create_directory(own);
            std::ofstream(own + "/theirs.txt") << "THEIRS";
            for (const std::string& path : {folder, own, own + "/theirs.txt"}) theirs(path);
            fs::permissions(folder, fs::perms(01777));
            fs::permissions(own, fs::perms(0777));
        },
        [](const std::string& folder) {
            std::ifstream in(folder + "/.vido-temp/theirs.txt");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "THEIRS");
        });
    EXPECT_GT(swap.Written(), 0) << "the files went by a subfolder";
    EXPECT_EQ(swap.Swapped(), 0) << "another account put its bytes in";
    for (const struct stat& used : swap.Folders()) {
        EXPECT_EQ(used.st_uid, ::geteuid());
        EXPECT_EQ(used.st_mode & 077, 0u);
    }
}

// The register on a folder of its own, slow or not, and its staging folder.
class SlowRegisterRig : public vt::FaultRig {
public:
    std::string ClassName() const override { return vido::TFpColibri::kClassName; }
    bool Start() override {
        Staging();
        return reg.IsValid() && work_.isValid();
    }
    void Settings() override {
        Staging();
        FaultRig::Settings();
    }
    vido::FpArgs Args() const override { return {reg.Folder(), {}, {}, {}, {}}; }
    std::unique_ptr<vido::TFpDriver> NewDriver() override {
        Staging();
        if (!crashing) return std::make_unique<vido::TFpColibri>();
        crashing = false;
        return std::make_unique<Crashing>();
    }
    vt::FiscalDeviceModel& Device() override {
        reg.Drain();
        return reg.Device();
    }
    bool Arm(vt::MatrixFault) override { return true; }
    void Disarm() override {}
    std::string Staged(const std::string& name) const {
        return (fs::path(work_.path().toStdString()) / "Temp" / name).string();
    }

    // The program ends right after the driver's receipt: the note is never completed.
    class Crashing : public vido::TFpColibri {
    public:
        rt::Value Racun(QWidget* owner, const std::string& dokId, vido::TType& pay) override {
            TFpColibri::Racun(owner, dokId, pay);
            return vido::FpRacunResult(pay, false, vido::fpstop::kNoAnswer);
        }
    };

    bool crashing = false;  // the next driver is the one the program ends in
    vt::ColibriRegister reg;

private:
    void Staging() {
        if (SysApp) SysApp->SetNoIVar("Path", work_.path().toStdString());
    }
    QTemporaryDir work_;
};

TEST_F(FolderPlacing, ColibriEndedBetweenPlacingAndCompletion) {
    // A placing record the server refuses to move on to the state given: the program
    // ended before it wrote it.
    auto refuseState = [this](const char* state) {
        Exec(std::string("create or replace function public.fp_refuse_state() returns trigger "
                         "language plpgsql as $$ begin if new.stanje = '") +
             state +
             "' then raise exception 'Server ne upisuje stanje.'; end if; return new; end $$;"
             "create trigger fp_refuse_state before update on vido_fiskal_fajl for each row "
             "execute function public.fp_refuse_state();");
    };
    SlowRegisterRig* r = nullptr;
    struct Cell {
        const char* name;
        std::function<void()> arm;
        bool takenBeforeStart;  // the register took the file before the program came back
        bool placed;            // false: never placed, the sale comes back on screen
    };
    const Cell cells[] = {
        {"placed and recorded, still lying in Bon", [] {}, false, true},
        {"placed, the record of it never written, still lying", [&] { refuseState("P"); }, false,
         true},
        {"placed, not recorded, taken before the start", [&] { refuseState("P"); }, true, true},
        {"never placed: Bon gone, the program ended before recording it",
         [&] {
             refuseState("X");
             r->reg.RemoveFolder("Bon");
         },
         false, false},
    };
    int n = 60;
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<SlowRegisterRig>();
        r = owned.get();
        rig = std::move(owned);
        ASSERT_TRUE(rig->Start());
        rig->Settings();
        r->reg.Slow(c.takenBeforeStart ? 300 : 3000);
        r->crashing = true;
        const std::string dokId = OpenSale(++n);
        const std::string name = dokId.substr(7) + ".bon";
        c.arm();
        boxes.Clear();
        End(*window);
        ASSERT_EQ(window->DokId, dokId) << "the sale did not close: the program ended";
        Exec("drop trigger if exists fp_refuse_state on vido_fiskal_fajl");
        r->reg.RestoreFolder("Bon");
        if (c.takenBeforeStart)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !r->reg.Receipts().empty(); }, 5000));
        else EXPECT_EQ(fs::exists(r->reg.Folder() + "/Bon/" + name), c.placed);
        const std::size_t printedBefore = r->reg.Receipts().size();
        // The start: the note is settled before the window opens.
        window.reset();
        driver.reset();
        vido::RegisterFpDriver(rig->ClassName(), [this] { return NewDriver(); });
        vido::SetOpenReceiptClaim(vido::ClaimOpenReceipt);
        SysPos->SetNoIVar("Pos_Driver", rig->ClassName().substr(1));
        rig->Settings();
        asked.clear();
        std::vector<std::string> onScreen;
        std::string stored;
        {
            auto script = Script();
            vido::KASAINIT([&](vido::TFpDriver& fp) {
                window = SaleWindowOn(fp);
                stored = Scalar("select count(*) from " + Year() + ".vido_dok where dokid='" +
                                dokId + "'");
                if (window->DokId == dokId) {
                    for (window->Ds->GoTop(); !window->Ds->Eof(); window->Ds->Skip())
                        onScreen.push_back(window->Ds->Get("sifra").ToText());
                    r->reg.Slow(0);
                    End(*window);
                }
                window.reset();
            });
        }
        EXPECT_EQ(asked, "") << "the cashier is not asked";
        EXPECT_EQ(stored, c.placed ? "1" : "0") << "stored at the start only when placed";
        EXPECT_EQ(onScreen.size(), c.placed ? 0u : 3u) << "back on screen when never placed";
        EXPECT_EQ(printedBefore, c.takenBeforeStart ? 1u : 0u);
        // The register takes the file in its own time and prints it once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !r->reg.Receipts().empty(); }, 6000));
        QTest::qWait(100);
        const auto receipts = r->reg.Receipts();
        ASSERT_EQ(receipts.size(), 1u) << "printed once";
        std::vector<std::string> printed;
        for (const auto& line : receipts[0].lines)
            printed.push_back(rt::AllTrim(line.name) + " | " + std::to_string(line.quantity) +
                              " | " + std::to_string(line.price.Para()));
        EXPECT_EQ(StoredLines(dokId), printed) << "stored = printed, line for line";
        EXPECT_EQ(Rows("select iznos::text, stt_fp::text from " + Year() +
                       ".vido_dok where dokid='" + dokId + "'"),
                  (std::vector<std::vector<std::string>>{{"193.50", "true"}}));
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal_fajl"), "0") << "gone with the note";
        EXPECT_FALSE(fs::exists(r->Staged(name))) << "nothing left staged";
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        EXPECT_EQ(r->reg.Errors(), std::vector<std::string>{});
        window.reset();
        driver.reset();
        vido::SetOpenReceiptClaim({});
        rig.reset();
    }
}

}  // namespace
