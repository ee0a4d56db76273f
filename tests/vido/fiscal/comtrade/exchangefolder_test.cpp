// Exchange folders named Windows-style in the settings, and file names kept inside them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/anotheraccount.h"
#include "tests/support/namewatch.h"
#include "tests/support/nounnamedfiles.h"
#include "tests/support/registryfile.h"
#include "tests/support/swappedbeforerename.h"
#include "tests/support/testmount.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/exchangefolder.h"

namespace {

// Fixture for the folder-name tests: each test runs with the program's Path set to /work/prog and
// the settings file variable set, and both are put back afterwards so later tests see the Path
// they had before.
class ExchangeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SysApp is created only when no earlier test made one; the Path it held is saved before
        // being overwritten so TearDown can restore it.
        if (!SysApp) SysApp = vido::TType::New();
        saved_ = SysApp->Get("Path");
        SysApp->SetNoIVar("Path", "/work/prog");
        // Base name for the settings files: Ini appends a counter to it, so the first call writes
        // vido.ini.1, the next vido.ini.2, and so on.
        ini_ = registry.Folder().toStdString() + "/vido.ini";
        // Points the settings variable at the base name before any Ini call, so a test that never
        // calls Ini still has a settings path.
        qputenv("VIDO_SETTINGS", QByteArray::fromStdString(ini_));
    }
    void TearDown() override {
        // Restores the saved Path and drops the variable, undoing both changes SetUp made.
        SysApp->SetNoIVar("Path", saved_);
        qunsetenv("VIDO_SETTINGS");
    }
    // A new file each time: two texts of one size written within the file time's resolution
    // would look unchanged to the settings cache.
    void Ini(const std::string& text) {
        // The counter is incremented before use, so no two calls in one test share a file; an
        // empty text still makes a file, which the cases with no drive entries rely on.
        const std::string file = ini_ + "." + std::to_string(++written_);
        // The temporary stream is closed at the end of the statement, so the text is flushed
        // before the variable points at the file.
        std::ofstream(file) << text;
        qputenv("VIDO_SETTINGS", QByteArray::fromStdString(file));
    }

    // Supplies the folder that holds every settings file a test writes.
    vt::RegistryFile registry;
    std::string ini_;
    // Number of settings files written so far; it names the next one.
    int written_ = 0;
    // Path as it was before SetUp, put back in TearDown.
    rt::Value saved_;
};

// With no drive entry, C: and a bare leading backslash map to /work/prog. A drive_X entry replaces
// only its own letter: with drive_d=/mnt/d, "D:\Razmena\ComTrade" gives /mnt/d/Razmena/ComTrade,
// while C:\FisCtt still gives /work/prog/FisCtt. Spaces and a trailing separator are dropped; "."
// or ".." parts, empty and blank settings all give an empty string.
TEST_F(ExchangeFolderTest, DriveLettersAndSeparators) {
    struct Case {
        const char* ini;
        const char* setting;
        const char* folder;
    } cases[] = {
        {"", "C:\\FisCtt", "/work/prog/FisCtt"},
        {"", " c:\\FisCtt\\In ", "/work/prog/FisCtt/In"},
        {"", "C:", "/work/prog"},
        {"", "C:\\", "/work/prog"},
        {"[fiscal]\ndrive_c=/srv/c\n", "C:\\FisCtt", "/srv/c/FisCtt"},
        {"[fiscal]\ndrive_d=/mnt/d\n", "D:\\Razmena\\ComTrade", "/mnt/d/Razmena/ComTrade"},
        {"[fiscal]\ndrive_d=/mnt/d\n", "C:\\FisCtt", "/work/prog/FisCtt"},
        {"", "/var/spool/fp", "/var/spool/fp"},
        {"", "\\FisCtt", "/work/prog/FisCtt"},
        {"[fiscal]\ndrive_c=/srv/c\n", " \\FisCtt\\In", "/srv/c/FisCtt/In"},
        {"", "FisCtt\\Sub", "/work/prog/FisCtt/Sub"},
        {"", "C:\\FisCtt\\", "/work/prog/FisCtt"},
        {"", "C:\\..\\etc", ""},
        {"", "FisCtt\\.\\x", ""},
        {"", "", ""},
        {"", "   ", ""},
    };
    // Each case writes its own settings file first, so no drive entry from one case carries into
    // the next.
    for (const auto& c : cases) {
        Ini(c.ini);
        // The message names both the setting and the settings text, since one setting is tried
        // under several settings texts.
        EXPECT_EQ(vido::ExchangeFolder(c.setting), c.folder) << c.setting << " / " << c.ini;
    }
}

// Expects both separators to be accepted and turned into '/', and a name that is absolute, carries
// a drive, is empty, is ".", or has an empty or ".." part to be refused with an empty optional.
TEST_F(ExchangeFolderTest, NamesStayInsideTheFolder) {
    struct Case {
        const char* name;
        const char* path;  // nullptr: refused
    } cases[] = {
        {"MainIn.Dat", "/x/MainIn.Dat"},
        {"Odgovor\\P1.DAT", "/x/Odgovor/P1.DAT"},
        {"Odgovor/P1.DAT", "/x/Odgovor/P1.DAT"},
        {"..\\evil", nullptr},
        {"a/../../b", nullptr},
        {"/etc/passwd", nullptr},
        {"\\etc", nullptr},
        {"C:\\x", nullptr},
        {"", nullptr},
        {".", nullptr},
        {"a//b", nullptr},
    };
    for (const auto& c : cases) {
        // The folder is a plain string, so the expected paths are just "/x/" plus the name with
        // its separators turned to '/'.
        auto p = vido::InFolder("/x", c.name);
        // value_or makes a refusal show as "(refused)" in the failure message, instead of reading
        // an empty optional.
        if (c.path) EXPECT_EQ(p.value_or("(refused)"), c.path) << c.name;
        else EXPECT_FALSE(p) << c.name;
    }
}

// Expects a missing file to give no value and an empty file to give an empty string, so a caller
// can tell a missing file from an empty one.
TEST_F(ExchangeFolderTest, SettledFileWaitsForTheWriter) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("a").toStdString();
    EXPECT_FALSE(vido::SettledFile(path, 20));
    std::ofstream(path) << "";
    // The stream is a temporary and is closed before the call, so the writer has already finished
    // when the file is checked.
    EXPECT_EQ(vido::SettledFile(path, 20).value_or("(none)"), "");
    std::ofstream(path) << "-22";
    EXPECT_EQ(vido::SettledFile(path, 20).value_or("(none)"), "-22");
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a missing file fails to open, leaving the iterator at its
// end, so the result is an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a hostile hand may leave under a request's name before the driver writes it.
enum class Planted {
    // Nothing is planted: the name is free.
    None,
    Plain,
    // Each link points outside the exchange folder, at victim.txt, nowhere.txt or victims, so any
    // write through it shows up in the checks that follow.
    LinkToFile,
    DanglingLink,
    LinkToFolder,
    Pipe,
    EmptyFolder,
    // A second name of victim.txt: writing into it in place would change VICTIM.
    HardLink,
    // A folder that is not empty, which an ordinary remove cannot take away; the tests expect
    // Failed for it.
    FullFolder
};

class PlaceFileTest : public ::testing::Test {
protected:
    // Makes the given kind of entry at the path; the targets it links to are created in SetUp,
    // except nowhere.txt, which must stay missing.
    void Plant(Planted what, const std::string& at) {
        const std::string victim = dir.filePath("victim.txt").toStdString();
        switch (what) {
            case Planted::None: break;
            case Planted::Plain: std::ofstream(at) << "UNREAD"; break;
            case Planted::LinkToFile: fs::create_symlink(victim, at); break;
            case Planted::DanglingLink:
                fs::create_symlink(dir.filePath("nowhere.txt").toStdString(), at);
                break;
            case Planted::LinkToFolder:
                fs::create_directory_symlink(dir.filePath("victims").toStdString(), at);
                break;
            // A fatal assertion inside a void helper returns only from Plant, so the test goes on
            // and its own checks report what follows.
            case Planted::Pipe: ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); break;
            case Planted::EmptyFolder: fs::create_directory(at); break;
            case Planted::HardLink: fs::create_hard_link(victim, at); break;
            case Planted::FullFolder:
                fs::create_directory(at);
                std::ofstream(at + "/x") << "x";
                break;
        }
    }
    void SetUp() override {
        // ex is the exchange folder; victims and victim.txt are decoys that stay untouched only if
        // nothing is written through a planted entry.
        fs::create_directory(dir.filePath("ex").toStdString());
        fs::create_directory(dir.filePath("victims").toStdString());
        std::ofstream(dir.filePath("victim.txt").toStdString()) << "VICTIM";
    }
    // Every entry of a folder but those named.
    static std::vector<std::string> Entries(const std::string& folder) {
        // Lists every entry of the folder, without "." and "..", sorted so that comparisons do not
        // depend on directory order; it throws if the folder is missing.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir dir;
};

// When replacing, any planted entry except a folder with files gives Done. When keeping, an unread
// file and a second name of a file are left in place and give Occupied. A folder with files gives
// Failed either way.
TEST_F(PlaceFileTest, NothingIsWrittenThroughWhatStandsUnderTheName) {
    using vido::Placed;
    struct Case {
        const char* name;
        Planted planted;
        Placed replacing;  // keepPlain false
        Placed keeping;    // keepPlain true
    } cases[] = {
        {"nothing", Planted::None, Placed::Done, Placed::Done},
        {"an unread file", Planted::Plain, Placed::Done, Placed::Occupied},
        {"a link to a file", Planted::LinkToFile, Placed::Done, Placed::Done},
        {"a link to nowhere", Planted::DanglingLink, Placed::Done, Placed::Done},
        {"a link to a folder", Planted::LinkToFolder, Placed::Done, Placed::Done},
        {"a pipe", Planted::Pipe, Placed::Done, Placed::Done},
        {"an empty folder", Planted::EmptyFolder, Placed::Done, Placed::Done},
        {"a second name of a file", Planted::HardLink, Placed::Done, Placed::Occupied},
        {"a folder with files", Planted::FullFolder, Placed::Failed, Placed::Failed},
    };
    // All placing goes into ex under a single name, MainIn.Dat.
    const std::string folder = dir.filePath("ex").toStdString();
    const std::string target = folder + "/MainIn.Dat";
    for (const Case& c : cases) {
        // Each planted entry is tried twice, once replacing and once keeping, with the target
        // cleared and planted again before each try.
        for (bool keepPlain : {false, true}) {
            const std::string label = std::string(c.name) + (keepPlain ? " (kept)" : "");
            std::error_code ec;
            // The error_code form does not throw when nothing is there, and it clears even a full
            // folder left by the previous round.
            fs::remove_all(target, ec);
            Plant(c.planted, target);
            const Placed placed = vido::PlaceFile(folder, "MainIn.Dat", "0_1_1", keepPlain);
            EXPECT_EQ(placed, keepPlain ? c.keeping : c.replacing) << label;
            // After every try, however it ended, victim.txt, nowhere.txt and victims are checked
            // unchanged.
            EXPECT_EQ(Slurp(dir.filePath("victim.txt").toStdString()), "VICTIM") << label;
            EXPECT_FALSE(fs::exists(dir.filePath("nowhere.txt").toStdString())) << label;
            EXPECT_TRUE(fs::is_empty(dir.filePath("victims").toStdString())) << label;
            if (placed == Placed::Done) {
                // symlink_status does not follow a link, so a link to a regular file fails this
                // check; a link count of 1 shows the result is not a second name of victim.txt.
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << label;
                EXPECT_EQ(fs::hard_link_count(target), 1u) << label;
                EXPECT_EQ(Slurp(target), "0_1_1") << label;
            }
            if (placed == Placed::Occupied) {
                // Occupied leaves the entry as it was; for a second name that means victim.txt's
                // contents.
                EXPECT_EQ(Slurp(target), c.planted == Planted::Plain ? "UNREAD" : "VICTIM")
                    << label;
            }
            // No file of the driver's own is left beside it.
            EXPECT_EQ(Entries(folder), std::vector<std::string>{"MainIn.Dat"}) << label;
        }
    }
}

// The staging file under Path/Temp also has a link planted under its name; the copy must not write
// through it, and Temp must be empty afterwards.
TEST_F(PlaceFileTest, TheStagingFolderIsNotWrittenThroughEither) {
    if (!SysApp) SysApp = vido::TType::New();
    const rt::Value saved = SysApp->Get("Path");
    // Path is set to the temporary folder, so staging happens in its Temp subfolder.
    SysApp->SetNoIVar("Path", dir.path().toStdString());
    fs::create_directory(dir.filePath("Temp").toStdString());
    Plant(Planted::LinkToFile, dir.filePath("Temp/MainIn.Dat").toStdString());
    const std::string folder = dir.filePath("ex").toStdString();
    EXPECT_EQ(vido::StageAndCopy(folder, "MainIn.Dat", "4"), vido::Placed::Done);
    EXPECT_EQ(Slurp(dir.filePath("victim.txt").toStdString()), "VICTIM");
    EXPECT_EQ(Slurp(folder + "/MainIn.Dat"), "4");
    EXPECT_TRUE(Entries(dir.filePath("Temp").toStdString()).empty());
    // Path is restored by hand, since this fixture does not save it.
    SysApp->SetNoIVar("Path", saved);
}

// A device program that takes every file it sees must see only the final name, complete:
// whichever way the file goes in, with the staging folder on the folder's file system or
// on another.
TEST_F(PlaceFileTest, TheWatchedFolderSeesOnlyTheFinalName) {
    // For each staging location, each way of placing, and each keep and plain-file mode, the watch
    // on ex must record exactly the final name, or no name at all when an existing file is kept.
    if (!SysApp) SysApp = vido::TType::New();
    const rt::Value saved = SysApp->Get("Path");
    // If /dev/shm cannot be used, isValid is false, otherDisk stays false, and only the same-disk
    // staging is tested.
    QTemporaryDir elsewhere("/dev/shm/vido-XXXXXX");  // another file system, where there is one
    struct stat here {
    }, there{};
    // Two folders are on different file systems when their st_dev values differ.
    const bool otherDisk = elsewhere.isValid() && ::stat(dir.path().toUtf8(), &here) == 0 &&
                           ::stat(elsewhere.path().toUtf8(), &there) == 0 &&
                           here.st_dev != there.st_dev;
    const std::string folder = dir.filePath("ex").toStdString();
    const std::string bytes(70000, 'R');  // more than one write's worth
    struct Way {
        const char* name;
        std::function<vido::Placed(bool keepPlain)> put;
    } ways[] = {
        {"placed", [&](bool keep) { return vido::PlaceFile(folder, "MainIn.Dat", bytes, keep); }},
        {"staged and moved",
         [&](bool keep) { return vido::StageAndCopy(folder, "MainIn.Dat", bytes, false, keep); }},
    };
    // The first staging location is always on the same disk as ex; the second is added only when
    // another file system was found.
    std::vector<std::string> stagings = {dir.path().toStdString()};
    if (otherDisk) stagings.push_back(elsewhere.path().toStdString());
    for (const std::string& staging : stagings) {
        // The staging folder is Path/Temp, so changing Path moves where StageAndCopy stages.
        SysApp->SetNoIVar("Path", staging);
        fs::create_directories(staging + "/Temp");
        for (const Way& way : ways) {
            for (bool keepPlain : {false, true}) {
                // With keepPlain and a plain file already there, the expected result is Occupied
                // and no name event at all, so the name is not touched.
                for (bool plainThere : {false, true}) {
                    const std::string label = std::string(way.name) + (keepPlain ? " kept" : "") +
                                              (plainThere ? ", a file there" : "") +
                                              (staging == stagings[0] ? "" : ", other disk");
                    std::error_code ec;
                    fs::remove_all(folder + "/MainIn.Dat", ec);
                    if (plainThere) Plant(Planted::Plain, folder + "/MainIn.Dat");
                    std::vector<std::string> seen;
                    vido::Placed placed;
                    {
                        // The watch lives only in this block; Stop returns the names it saw before
                        // it is destroyed.
                        vt::NameWatch watch(folder);
                        ASSERT_TRUE(watch.IsValid());
                        placed = way.put(keepPlain);
                        seen = watch.Stop();
                    }
                    // A file is kept only when both flags are set; in every other combination it
                    // is replaced.
                    const bool occupied = keepPlain && plainThere;
                    EXPECT_EQ(placed, occupied ? vido::Placed::Occupied : vido::Placed::Done)
                        << label;
                    // Exactly one name: no temporary name shows in the watched folder, and the
                    // final name shows up once.
                    EXPECT_EQ(seen, occupied ? std::vector<std::string>{}
                                             : std::vector<std::string>{"MainIn.Dat"})
                        << label;
                    EXPECT_EQ(Slurp(folder + "/MainIn.Dat"), occupied ? "UNREAD" : bytes) << label;
                    EXPECT_EQ(Entries(folder), std::vector<std::string>{"MainIn.Dat"}) << label;
                    // The staging folder is empty after both Done and Occupied.
                    EXPECT_TRUE(Entries(staging + "/Temp").empty()) << label;
                }
            }
        }
    }
    // A move alone, across file systems, is refused and says why; the staged file stays.
    if (otherDisk) {
        // Removes the file left by the last round, so the check below that ex is empty holds.
        fs::remove(folder + "/MainIn.Dat");
        // Stages the file under Path/Temp, which Path still places on the other disk from the last
        // loop round.
        ASSERT_TRUE(vido::StageFile("MainIn.Dat", "4"));
        bool across = false;
        // The move across file systems must fail, set across to true, leave the staged file in
        // Temp, and leave ex empty.
        EXPECT_EQ(vido::MoveStaged(folder, "MainIn.Dat", "4", true, false, &across),
                  vido::Placed::Failed);
        EXPECT_TRUE(across);
        EXPECT_EQ(Entries(stagings[1] + "/Temp"), std::vector<std::string>{"MainIn.Dat"});
        EXPECT_TRUE(Entries(folder).empty());
    }
    SysApp->SetNoIVar("Path", saved);
}

// A folder on a share or a USB disk makes no file without a name: the file is written in the
// driver's own subfolder and renamed into place, so the watched folder still sees only the
// final name, whole. Whatever was planted under the subfolder's name is never written
// through.
TEST_F(PlaceFileTest, WithoutUnnamedFilesTheWatchedFolderStillSeesOnlyTheFinalName) {
    // Stays in force for the whole test, so every placing here runs as on a share.
    vt::NoUnnamedFiles share;
    if (!SysApp) SysApp = vido::TType::New();
    const rt::Value saved = SysApp->Get("Path");
    // Staging must be on another disk so that the staged way copies rather than renames; the test
    // stops if /dev/shm cannot be used.
    QTemporaryDir elsewhere("/dev/shm/vido-XXXXXX");  // the staging folder on another disk
    ASSERT_TRUE(elsewhere.isValid());
    const std::string folder = dir.filePath("ex").toStdString();
    // The driver's own subfolder inside the watched folder.
    const std::string own = folder + "/.vido-temp";
    const std::string bytes(70000, 'R');
    struct Way {
        const char* name;
        std::function<vido::Placed(bool keepPlain)> put;
    } ways[] = {
        {"placed", [&](bool keep) { return vido::PlaceFile(folder, "MainIn.Dat", bytes, keep); }},
        {"staged on another disk and copied",
         [&](bool keep) { return vido::StageAndCopy(folder, "MainIn.Dat", bytes, false, keep); }},
    };
    // What stands under the subfolder's name before placing: nothing, links out of ex, a plain
    // file, or a real empty subfolder.
    const struct {
        const char* name;
        std::function<void()> plant;
    } owns[] = {
        {"no subfolder yet", [] {}},
        {"the subfolder a link to another folder",
         [&] { fs::create_directory_symlink(dir.filePath("victims").toStdString(), own); }},
        {"the subfolder a link to nowhere",
         [&] { fs::create_symlink(dir.filePath("nowhere.txt").toStdString(), own); }},
        {"a file in the subfolder's place", [&] { std::ofstream(own) << "x"; }},
        {"the subfolder there", [&] { fs::create_directory(own); }},
    };
    // Path on the other disk puts the staging folder there for every round.
    SysApp->SetNoIVar("Path", elsewhere.path().toStdString());
    fs::create_directories(elsewhere.path().toStdString() + "/Temp");
    for (const Way& way : ways) {
        for (const auto& o : owns) {
            for (bool keepPlain : {false, true}) {
                for (bool plainThere : {false, true}) {
                    const std::string label = std::string(way.name) + ", " + o.name +
                                              (keepPlain ? ", kept" : "") +
                                              (plainThere ? ", a file there" : "");
                    std::error_code ec;
                    // ex is remade empty each round, so nothing planted in the previous round is
                    // left under the subfolder's name.
                    fs::remove_all(folder, ec);
                    fs::create_directory(folder);
                    o.plant();
                    if (plainThere) Plant(Planted::Plain, folder + "/MainIn.Dat");
                    std::vector<std::string> seen;
                    vido::Placed placed;
                    {
                        vt::NameWatch watch(folder);
                        ASSERT_TRUE(watch.IsValid());
                        placed = way.put(keepPlain);
                        seen = watch.Stop();
                    }
                    const bool occupied = keepPlain && plainThere;
                    EXPECT_EQ(placed, occupied ? vido::Placed::Occupied : vido::Placed::Done)
                        << label;
                    // The watched folder's own names: the final one, and the driver's folder.
                    std::vector<std::string> named;
                    for (const std::string& name : seen) {
                        // rfind from position 0 is a prefix test: names inside the subfolder may
                        // appear but must end in .tmp; the subfolder's own name is ignored; every
                        // other name is collected.
                        if (name.rfind(".vido-temp/", 0) == 0) {
                            EXPECT_TRUE(name.ends_with(".tmp")) << label << ": " << name;
                        } else if (name != ".vido-temp") {
                            named.push_back(name);
                        }
                    }
                    EXPECT_EQ(named, occupied ? std::vector<std::string>{}
                                              : std::vector<std::string>{"MainIn.Dat"})
                        << label;
                    EXPECT_EQ(Slurp(folder + "/MainIn.Dat"), occupied ? "UNREAD" : bytes) << label;
                    // After Done, the subfolder's name holds a real folder, not the planted link
                    // or file, and that folder is empty.
                    if (!occupied) {
                        EXPECT_TRUE(fs::is_directory(fs::symlink_status(own))) << label;
                        EXPECT_TRUE(fs::is_empty(own)) << label << ": nothing left of its own";
                    }
                    // None of the planted links was written through, in any combination.
                    EXPECT_TRUE(fs::is_empty(dir.filePath("victims").toStdString())) << label;
                    EXPECT_FALSE(fs::exists(dir.filePath("nowhere.txt").toStdString())) << label;
                    EXPECT_EQ(Slurp(dir.filePath("victim.txt").toStdString()), "VICTIM") << label;
                    // The staging folder on the other disk is empty afterwards too.
                    EXPECT_TRUE(Entries(elsewhere.path().toStdString() + "/Temp").empty()) << label;
                }
            }
        }
    }
    SysApp->SetNoIVar("Path", saved);
}

// A placing that fails says where and why; what stands where the file goes is named with
// what to do about it.
TEST_F(PlaceFileTest, AFailedPlacingSaysWhereAndWhy) {
    // Both failures, a missing folder and a full folder under the file's name, must give the same
    // reason by both routes, with and without the share mode.
    if (!SysApp) SysApp = vido::TType::New();
    const rt::Value saved = SysApp->Get("Path");
    // Path is set here so that StageAndCopy stages under this test's Temp.
    SysApp->SetNoIVar("Path", dir.path().toStdString());
    fs::create_directory(dir.filePath("Temp").toStdString());
    const std::string folder = dir.filePath("ex").toStdString();
    const std::string missing = dir.filePath("gone").toStdString();
    // The full folder is planted in ex, while "gone" is never created, giving one case of each
    // failure.
    Plant(Planted::FullFolder, folder + "/MainIn.Dat");
    const struct {
        const char* name;
        std::string folder;
        std::string why;
    } cases[] = {
        {"the folder missing", missing, missing + ": folder ne postoji"},
        {"a folder with files in the file's place", folder,
         vido::FolderInPlaceText(folder + "/MainIn.Dat")},
    };
    for (const auto& c : cases) {
        for (bool share : {false, true}) {
            // The optional keeps share mode on for this iteration only; it ends with the loop
            // body.
            std::optional<vt::NoUnnamedFiles> refusing;
            if (share) refusing.emplace();
            const std::string label = std::string(c.name) + (share ? ", on a share" : "");
            std::string placedWhy, copiedWhy;
            EXPECT_EQ(vido::PlaceFile(c.folder, "MainIn.Dat", "0", false, &placedWhy),
                      vido::Placed::Failed)
                << label;
            EXPECT_EQ(placedWhy, c.why) << label;
            EXPECT_EQ(vido::StageAndCopy(c.folder, "MainIn.Dat", "0", false, false, &copiedWhy),
                      vido::Placed::Failed)
                << label;
            EXPECT_EQ(copiedWhy, c.why) << label;
            // A failed staged copy leaves nothing in the staging folder.
            EXPECT_TRUE(Entries(dir.filePath("Temp").toStdString()).empty()) << label;
        }
    }
    // The full text is pinned: the path, a colon, then the words.
    EXPECT_EQ(vido::FolderInPlaceText("/x/MainIn.Dat"),
              "/x/MainIn.Dat: tu stoji folder sa fajlovima, a na tom mestu se upisuje fajl za "
              "program uredjaja (obrisite ili premestite taj folder)");
    SysApp->SetNoIVar("Path", saved);
}

// Answer files a hostile hand may leave: none is read beyond its bound or through a link,
// and none holds the driver past the limit, however it keeps growing.
TEST_F(PlaceFileTest, AnswerFilesAreReadOnlyPlainAndBounded) {
    // Each planted answer file is read with the size bound; the expected value and refusal text
    // are compared. An empty refusal text means nothing was refused, including when the file is
    // missing.
    const std::string secret = dir.filePath("secret.ini").toStdString();
    std::ofstream(secret) << "password=TOPSECRET";
    const std::string answer = dir.filePath("ex/MainOut.Dat").toStdString();
    struct Case {
        const char* name;
        std::function<void()> plant;
        std::optional<std::string> read;
        std::string refused;
    } cases[] = {
        {"plain", [&] { std::ofstream(answer) << "-22"; }, "-22", ""},
        {"at the bound", [&] { std::ofstream(answer) << std::string(vido::kAnswerBytes, '0'); },
         std::string(vido::kAnswerBytes, '0'), ""},
        {"a byte past the bound",
         [&] { std::ofstream(answer) << std::string(vido::kAnswerBytes + 1, '0'); }, std::nullopt,
         vido::kTooLarge},
        {"300 MB sparse",
         [&] {
             // 300u << 20 is 314572800 bytes; resize_file sets that size without writing the data,
             // so only the size can be the reason for refusal.
             std::ofstream(answer).close();
             fs::resize_file(answer, 300u << 20);
         },
         std::nullopt, vido::kTooLarge},
        {"a link to another file", [&] { fs::create_symlink(secret, answer); }, std::nullopt,
         vido::kNotPlainFile},
        {"a second name of another file", [&] { fs::create_hard_link(secret, answer); },
         std::nullopt, vido::kNotPlainFile},
        {"a pipe", [&] { ::mkfifo(answer.c_str(), 0600); }, std::nullopt, vido::kNotPlainFile},
        {"a folder", [&] { fs::create_directory(answer); }, std::nullopt, vido::kNotPlainFile},
        {"missing", [] {}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove_all(answer, ec);
        c.plant();
        // Starts as "(unset)", so a call that never writes the refusal text fails even in cases
        // that expect it empty.
        std::string refused = "(unset)";
        EXPECT_EQ(vido::SettledFile(answer, 20, vido::kAnswerBytes, &refused), c.read) << c.name;
        EXPECT_EQ(refused, c.refused) << c.name;
    }

    // A writer that never stops is refused once the grow limit has passed.
    std::error_code ec;
    fs::remove_all(answer, ec);
    // Starts with one byte so the file exists from the first look.
    std::ofstream(answer) << "0";
    std::atomic<bool> stop{false};
    // Appends one byte every 30 ms, at most 400 times, so the test ends even if the read keeps
    // waiting.
    std::thread writer([&] {
        for (int i = 0; !stop && i < 400; ++i) {
            std::ofstream(answer, std::ios::app) << "0";
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });
    std::string refused;
    // The file keeps growing through the whole wait, so it never settles and the read must give up
    // with kStillGrowing.
    const auto got = vido::SettledFile(answer, 100, vido::kAnswerBytes, &refused);
    // Stop is set only after the read returns, so the writer is still running while the read
    // waits.
    stop = true;
    writer.join();
    EXPECT_FALSE(got);
    EXPECT_EQ(refused, vido::kStillGrowing);
}

}  // namespace

namespace {

// A file placed gets one mode by every route: written without a name and linked in, or on a
// share (no files without a name) written in the driver's own subfolder and renamed in, or
// staged and moved, or copied from a staging folder on another disk. A device program under
// another account reads each alike.
TEST_F(PlaceFileTest, EveryRoutePlacesTheFileWithOneMode) {
    // For each share mode, staging disk and route, the placed file must have the mode a new file
    // gets under the current umask.
    if (!SysApp) SysApp = vido::TType::New();
    const rt::Value saved = SysApp->Get("Path");
    QTemporaryDir elsewhere("/dev/shm/vido-XXXXXX");
    ASSERT_TRUE(elsewhere.isValid());
    const std::string folder = dir.filePath("ex").toStdString();
    // umask only sets and returns the old mask, so it is read by setting 0 and at once putting the
    // old value back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // For example, a mask of 022 gives 0666 & ~022 = 0644.
    const mode_t wanted = 0666 & ~mask;
    for (bool share : {false, true}) {
        for (const char* staging : {"same disk", "other disk"}) {
            for (bool staged : {false, true}) {
                const std::string label = std::string(share ? "share, " : "") +
                                          (staged ? "staged on the " : "placed, ") +
                                          (staged ? staging : "");
                std::optional<vt::NoUnnamedFiles> refusing;
                if (share) refusing.emplace();
                // Choosing Path picks where staging happens: the same disk as ex, or /dev/shm.
                const std::string work = std::string(staging) == "same disk"
                                             ? dir.path().toStdString()
                                             : elsewhere.path().toStdString();
                SysApp->SetNoIVar("Path", work);
                fs::create_directories(work + "/Temp");
                // The form without error_code only returns false when the file is absent, so the
                // first round does not throw.
                fs::remove(folder + "/MainIn.Dat");
                ASSERT_EQ(staged ? vido::StageAndCopy(folder, "MainIn.Dat", "0")
                                 : vido::PlaceFile(folder, "MainIn.Dat", "0"),
                          vido::Placed::Done)
                    << label;
                struct stat st {};
                ASSERT_EQ(::stat((folder + "/MainIn.Dat").c_str(), &st), 0) << label;
                // Masking with 07777 keeps the setuid, setgid and sticky bits, so they must be
                // clear as well.
                EXPECT_EQ(st.st_mode & 07777, wanted) << label;
            }
        }
    }
    SysApp->SetNoIVar("Path", saved);
}

// On a share (no files without a name) a file is written in the driver's own subfolder and
// renamed in. In a folder shared by every account (mode 1777) that subfolder may have been
// made first by another account, or left open to others: it is not used, so another account
// that puts a file of its own under the written file's name before the rename cannot, and
// what is placed is ours; placed, or staged on another disk and copied. Another account's
// files stay as they are, and nothing of ours is left beside the file.
TEST_F(PlaceFileTest, APrivateFolderNotOurOwnIsNotUsed) {
    // Skipped where no second account can be used; Why tells the reason.
    vt::AnotherAccount other;
    if (!other.IsValid()) GTEST_SKIP() << other.Why();
    vt::NoUnnamedFiles share;
    if (!SysApp) SysApp = vido::TType::New();
    const rt::Value saved = SysApp->Get("Path");
    QTemporaryDir elsewhere("/dev/shm/vido-XXXXXX");
    ASSERT_TRUE(elsewhere.isValid());
    const std::string staging = elsewhere.path().toStdString();
    fs::create_directories(staging + "/Temp");
    SysApp->SetNoIVar("Path", staging);
    // Opens the temporary folder to others so the second account can reach ex.
    fs::permissions(dir.path().toStdString(), fs::perms(0755));  // the other account gets in
    const std::string folder = dir.filePath("ex").toStdString();
    const std::string own = folder + "/.vido-temp";
    // Kept short and different from anything the other account writes, so the final comparison
    // shows whose file was placed.
    const std::string bytes = "0_2_2";
    struct Way {
        const char* name;
        std::function<vido::Placed()> put;
    } ways[] = {
        {"placed", [&] { return vido::PlaceFile(folder, "MainIn.Dat", bytes); }},
        {"staged on another disk and copied",
         [&] { return vido::StageAndCopy(folder, "MainIn.Dat", bytes); }},
    };
    const struct {
        const char* name;
        uid_t owner;
        mode_t mode;
        bool theirFile;  // another account's file in it
        bool used;
    } cases[] = {
        {"another account's, open to all", other.Uid(), 0777, false, false},
        {"another account's, its own alone", other.Uid(), 0700, false, false},
        {"another account's with its file, open to all", other.Uid(), 0777, true, false},
        {"ours, open to all", ::geteuid(), 0777, false, false},
        {"ours, open to read", ::geteuid(), 0755, false, false},
        {"ours alone", ::geteuid(), 0700, false, true},
    };
    // Only a subfolder owned by this process's user with mode 0700 is expected to be reused; every
    // other premade subfolder must be passed over.
    for (const auto& c : cases) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            std::error_code ec;
            fs::remove_all(folder, ec);
            fs::create_directory(folder);
            // Mode 01777: anyone may create entries in ex, and the sticky bit keeps them from
            // removing others' entries.
            fs::permissions(folder, fs::perms(01777));
            fs::create_directory(own);
            if (c.theirFile) {
                std::ofstream(own + "/theirs.txt") << "THEIRS";
                ASSERT_EQ(::chown((own + "/theirs.txt").c_str(), c.owner, other.Gid()), 0);
            }
            // Group is the other account's in every case; only the owner and the mode differ
            // between cases.
            ASSERT_EQ(::chown(own.c_str(), c.owner, other.Gid()), 0);
            ASSERT_EQ(::chmod(own.c_str(), c.mode), 0);
            struct stat premade {};
            // lstat records the subfolder's inode, so the check below can tell whether that same
            // folder was used.
            ASSERT_EQ(::lstat(own.c_str(), &premade), 0);

            {
                vt::SwappedBeforeRename swap(other);
                EXPECT_EQ(way.put(), vido::Placed::Done);
                // Per the messages, swap counts files written in a folder and renamed in, and
                // files the other account put under the name; Folders holds the stat of each
                // folder written in.
                ASSERT_EQ(swap.Written(), 1) << "written in a folder and renamed in";
                EXPECT_EQ(swap.Swapped(), 0) << "another account put its file under the name";
                const struct stat& used = swap.Folders().front();
                EXPECT_EQ(used.st_uid, ::geteuid()) << "written in a folder of ours";
                // Masking with 077 keeps the group and other permission bits, which must all be
                // clear.
                EXPECT_EQ(used.st_mode & 077, 0u) << "open to no other account";
                if (c.used) {
                    EXPECT_EQ(used.st_ino, premade.st_ino) << "ours alone is used";
                }
            }
            struct stat file {};
            // lstat, so a link under the final name would give its own owner here, not its
            // target's.
            ASSERT_EQ(::lstat((folder + "/MainIn.Dat").c_str(), &file), 0);
            EXPECT_EQ(file.st_uid, ::geteuid());
            EXPECT_EQ(Slurp(folder + "/MainIn.Dat"), bytes) << "what is placed is ours";
            if (c.theirFile) {
                EXPECT_EQ(Slurp(own + "/theirs.txt"), "THEIRS") << "their file stays";
            }
            // Only the subfolder's name and the file remain in ex, whichever folder was used.
            EXPECT_EQ(Entries(folder), (std::vector<std::string>{".vido-temp", "MainIn.Dat"}));
            // Nothing is left in the staging folder by either route.
            EXPECT_TRUE(Entries(staging + "/Temp").empty());
        }
    }
    SysApp->SetNoIVar("Path", saved);
}

// Why a placing failed, in the cashier's words, blamed on the folder that refused it: a
// folder on a read-only disk, a full disk, and the driver's own subfolder read-only on a
// share; placed, or staged on another disk and copied. Real disks: mounted for the test.
TEST_F(PlaceFileTest, AFailedPlacingGivesItsReasonInWords) {
    // Each case mounts a real file system over ex or over the driver's subfolder; both routes must
    // fail with the reason text naming the folder that refused.
    if (!SysApp) SysApp = vido::TType::New();
    const rt::Value saved = SysApp->Get("Path");
    QTemporaryDir elsewhere("/dev/shm/vido-XXXXXX");  // staged on another disk: copied in
    ASSERT_TRUE(elsewhere.isValid());
    // Staging on /dev/shm makes the staged route copy across disks.
    SysApp->SetNoIVar("Path", elsewhere.path().toStdString());
    fs::create_directories(elsewhere.path().toStdString() + "/Temp");
    const std::string folder = dir.filePath("ex").toStdString();
    const std::string own = folder + "/.vido-temp";
    // 64 KiB of file data is written by each route.
    const std::string bytes(64 * 1024, 'R');
    const struct {
        const char* name;
        std::function<vt::TestMount()> mount;
        bool share;
        std::string why;
    } cases[] = {
        {"a read-only disk", [&] { return vt::TestMount::ReadOnly(folder); }, false,
         folder + ": disk je samo za citanje"},
        {"a read-only disk, on a share", [&] { return vt::TestMount::ReadOnly(folder); }, true,
         folder + ": disk je samo za citanje"},
        {"a full disk", [&] { return vt::TestMount::Small(folder, 16); }, false,
         folder + ": na disku nema mesta"},
        {"a full disk, on a share", [&] { return vt::TestMount::Small(folder, 16); }, true,
         own + ": na disku nema mesta"},
        {"the driver's own subfolder read-only, on a share",
         [&] {
             fs::create_directory(own);
             fs::permissions(own, fs::perms::owner_all);  // ours alone, so it is used
             return vt::TestMount::ReadOnly(own);
         },
         true, own + ": disk je samo za citanje"},
    };
    // On a full disk the share mode changes the blame: without it ex is named, with it the
    // driver's subfolder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directory(folder);
        // The mount is made after ex is remade, so it covers the fresh folder.
        vt::TestMount mounted = c.mount();
        // Skipping leaves the test at once, so the cases after it do not run either.
        if (!mounted.IsValid()) GTEST_SKIP() << mounted.Why();
        std::optional<vt::NoUnnamedFiles> refusing;
        if (c.share) refusing.emplace();
        for (bool staged : {false, true}) {
            std::string why;
            EXPECT_EQ(staged ? vido::StageAndCopy(folder, "MainIn.Dat", bytes, false, false, &why)
                             : vido::PlaceFile(folder, "MainIn.Dat", bytes, false, &why),
                      vido::Placed::Failed);
            EXPECT_EQ(why, c.why) << (staged ? "staged" : "placed");
        }
        // Neither failed route leaves a file under the final name.
        EXPECT_FALSE(fs::exists(folder + "/MainIn.Dat"));
    }
    // Reasons the tests above do not reach, and one no word is kept for.
    EXPECT_EQ(vido::ReasonText(EACCES), "nema dozvole za upis");
    // Each reason is pinned as exact text.
    EXPECT_EQ(vido::ReasonText(ENOENT), "folder ne postoji");
    EXPECT_EQ(vido::ReasonText(ESTALE), "deljeni folder nije dostupan");
    // An error number with no text of its own gives a general text followed by its number, as
    // shown with EPIPE.
    EXPECT_EQ(vido::ReasonText(EPIPE), "greska sistema broj " + std::to_string(EPIPE));
    // Puts back the Path this test saved at its start.
    SysApp->SetNoIVar("Path", saved);
}

}  // namespace
