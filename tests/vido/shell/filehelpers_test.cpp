// Whole-file helpers on a temp folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vido/shell/filehelpers.h"

namespace {

using namespace vido;

// Each test gets a fresh temporary folder that QTemporaryDir removes afterwards. The tests that
// count directory entries rely on it starting empty.
class FileHelpers : public ::testing::Test {
protected:
    // Only joins the name onto the folder and creates nothing, so "no/such/folder/x.txt" names a
    // path whose parent folders do not exist.
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
    QTemporaryDir dir_;
};

TEST_F(FileHelpers, EveryByteRoundTrips) {
    std::string bytes;
    // All 256 char values, NUL and bytes above 127 among them. A helper that stopped at a zero
    // byte or changed line ends would alter the size or the content.
    for (int i = 0; i < 256; ++i) bytes += char(i);
    ASSERT_TRUE(FILESAVE(Path("all.bin"), bytes));
    EXPECT_EQ(std::filesystem::file_size(Path("all.bin")), 256u);
    EXPECT_EQ(FILELOAD(Path("all.bin")), bytes);

    // An existing file is replaced whole, and no temporary file is left beside it.
    ASSERT_TRUE(FILESAVE(Path("all.bin"), "short"));
    EXPECT_EQ(FILELOAD(Path("all.bin")), "short");
    // Exactly one entry means only all.bin remains, with no temporary file left over from the
    // save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path().toStdString()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(FileHelpers, FailuresAreReported) {
    EXPECT_FALSE(FILESAVE(Path("no/such/folder/x.txt"), "x"));
    // FILELOAD reports a missing file only as empty text. FileBytes, further down, is the call
    // that tells an empty file from a missing one.
    EXPECT_EQ(FILELOAD(Path("missing.txt")), "");
    EXPECT_FALSE(FILEDELETE(Path("missing.txt")));
    EXPECT_FALSE(FILEDELETE(dir_.path().toStdString()));  // a folder is not a file
    EXPECT_TRUE(std::filesystem::exists(dir_.path().toStdString()));

    ASSERT_TRUE(FILESAVE(Path("a.txt"), "A"));
    EXPECT_TRUE(FILEDELETE(Path("a.txt")));
    EXPECT_FALSE(std::filesystem::exists(Path("a.txt")));
    // A second delete of the same file fails, so FILEDELETE gives true only when it removed
    // something.
    EXPECT_FALSE(FILEDELETE(Path("a.txt")));
}

TEST_F(FileHelpers, CopyReplacesTarget) {
    ASSERT_TRUE(FILESAVE(Path("src.txt"), "new"));
    ASSERT_TRUE(FILESAVE(Path("dst.txt"), "old content"));
    EXPECT_TRUE(FILECOPY(Path("src.txt"), Path("dst.txt")));
    EXPECT_EQ(FILELOAD(Path("dst.txt")), "new");
    EXPECT_FALSE(FILECOPY(Path("missing.txt"), Path("x.txt")));
}

// FILETOARRAY splits on CR LF and on a lone CR but not on LF alone, drops tabs, and adds no
// element for a trailing line end. For example, "a\r\rb" gives three elements with an empty one
// between the two CRs, while "a\nb\n" stays one element that keeps its LFs.
TEST(FileToArray, LineEnds) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        V want;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", V{"a", "b"}},
        {"a\r\nb", V{"a", "b"}},
        {"a\nb\n", V{"a\nb\n"}},
        {"a\tb\r\n", V{"ab"}},
        {"a\r\rb", V{"a", "", "b"}},
        {"a\rb\r", V{"a", "b"}},
        {"", V{}},
        {"\r\n", V{""}},
        {"x\r\n\t", V{"x"}},
        {"čaj\r\nšž", V{"čaj", "šž"}},
    };
    // Streaming c.text names the failing case in the message.
    for (const Case& c : cases) EXPECT_EQ(FILETOARRAY(c.text), c.want) << c.text;
}

}  // namespace

namespace {

// Files may grow to `bytes` at most while it lives (a full disk, as the writer sees it).
class FileSizeLimit {
public:
    // Only the soft limit (rlim_cur) is lowered and the hard one is kept, so the destructor can
    // raise it back without privileges. With SIGXFSZ ignored, a write past the limit fails with
    // EFBIG.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing us
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    // The limit is raised before the old SIGXFSZ handler returns, so no write meets the low limit
    // with the default handler in place.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// FileBytes gives an engaged empty string for an empty file, but nullopt for a missing path, a
// folder or an empty path.
TEST_F(FileHelpers, FileBytesTellsAnEmptyFileFromNone) {
    ASSERT_TRUE(FILESAVE(Path("empty.bin"), ""));
    // The length 3 is given because the literal starts with a NUL, at which the const char*
    // constructor would stop and give an empty string.
    ASSERT_TRUE(FILESAVE(Path("zero.bin"), std::string("\0\x27\x5c", 3)));
    std::filesystem::create_directory(Path("folder"));
    struct Case {
        std::string path;
        std::optional<std::string> bytes;
    } cases[] = {
        {Path("empty.bin"), std::string()},
        {Path("zero.bin"), std::string("\0\x27\x5c", 3)},
        {Path("missing.bin"), std::nullopt},
        {Path("folder"), std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FileBytes(c.path), c.bytes) << c.path;
}

}  // namespace

TEST_F(FileHelpers, FailedCopyLeavesTheOldTargetWhole) {
    const std::string big(200000, 'n');
    // "old receipt file\r\n" is 18 bytes, plus 5000 gives 5018, which fits under the 65536 limit.
    // The 200000-byte source cannot fit, so the copy fails partway.
    const std::string old = "old receipt file\r\n" + std::string(5000, 'o');
    ASSERT_TRUE(FILESAVE(Path("src.txt"), big));
    ASSERT_TRUE(FILESAVE(Path("dst.txt"), old));
    {
        FileSizeLimit full(65536);  // the disk fills up in the middle of the copy
        EXPECT_FALSE(FILECOPY(Path("src.txt"), Path("dst.txt")));
    }
    // The target still holds its old bytes and only two entries remain, so the failed copy left no
    // partial file behind.
    EXPECT_EQ(FILELOAD(Path("dst.txt")), old);
    // Nothing but the two files is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path().toStdString()),
                            std::filesystem::directory_iterator()),
              2);
    // With room the copy goes through.
    EXPECT_TRUE(FILECOPY(Path("src.txt"), Path("dst.txt")));
    EXPECT_EQ(FILELOAD(Path("dst.txt")), big);
    // A folder is no source, and no target.
    EXPECT_FALSE(FILECOPY(dir_.path().toStdString(), Path("x.txt")));
    std::filesystem::create_directory(Path("sub"));
    // A folder as target fails the copy, and the next line checks it is still a folder.
    EXPECT_FALSE(FILECOPY(Path("src.txt"), Path("sub")));
    EXPECT_TRUE(std::filesystem::is_directory(Path("sub")));
}

TEST_F(FileHelpers, LoadingAFolderOrUnreadableFileGivesEmptyText) {
    std::filesystem::create_directory(Path("folder"));
    std::string got = "x";
    // Loading a folder must return empty text rather than throw.
    EXPECT_NO_THROW(got = FILELOAD(Path("folder")));
    EXPECT_EQ(got, "");
    EXPECT_NO_THROW(got = FILELOAD(dir_.path().toStdString()));
    EXPECT_EQ(got, "");
    ASSERT_TRUE(FILESAVE(Path("secret.txt"), "abc"));
    // perms::none makes the file unreadable to any user but root.
    std::filesystem::permissions(Path("secret.txt"), std::filesystem::perms::none);
    if (geteuid() != 0) {  // root reads it anyway
        EXPECT_NO_THROW(got = FILELOAD(Path("secret.txt")));
        EXPECT_EQ(got, "");
    }
    EXPECT_EQ(FILELOAD(""), "");
}

TEST_F(FileHelpers, FailedSaveLeavesTheOldFileWhole) {
    const std::string old = "old settings\r\n";
    ASSERT_TRUE(FILESAVE(Path("hba.conf"), old));
    {
        FileSizeLimit full(4096);  // the disk fills up in the middle of the save
        // 100000 bytes against a 4096 limit makes the save fail. The 14-byte old file must survive
        // whole, with no second entry left in the folder.
        EXPECT_FALSE(FILESAVE(Path("hba.conf"), std::string(100000, 'n')));
    }
    EXPECT_EQ(FILELOAD(Path("hba.conf")), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path().toStdString()),
                            std::filesystem::directory_iterator()),
              1);
}

namespace {

// A file of that size taking no room: its bytes read as zeros.
void Sparse(const std::string& path, off_t size) {
    ASSERT_TRUE(FILESAVE(path, ""));
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

TEST_F(FileHelpers, ReadsRefuseLinksDevicesAndWhatIsPastTheBound) {
    ASSERT_TRUE(FILESAVE(Path("small.txt"), "small"));
    // off_t(3) << 30 is 3 GiB, which the cases below expect refused at kFileLoadBytes. A failed
    // ASSERT inside Sparse only returns from Sparse, so ASSERT_NO_FATAL_FAILURE stops the test
    // too.
    ASSERT_NO_FATAL_FAILURE(Sparse(Path("big.bin"), off_t(3) << 30));
    // A 4096-byte file tests the bound exactly: a bound of 4096 reads all of it, while 4095 gives
    // nullopt rather than a shortened read.
    ASSERT_NO_FATAL_FAILURE(Sparse(Path("bound.bin"), 4096));
    // Even a link to the readable small.txt is refused, so a read is refused for being a link,
    // whatever its target.
    for (const auto& [link, target] :
         {std::pair{"small.lnk", Path("small.txt")}, std::pair{"big.lnk", Path("big.bin")},
          std::pair{"zero.lnk", std::string("/dev/zero")}})
        ASSERT_EQ(::symlink(target.c_str(), Path(link).c_str()), 0);
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);  // no writer: a plain open would hang
    struct Case {
        std::string path;
        std::size_t bound;
        std::optional<std::string> bytes;
    } cases[] = {
        {Path("small.txt"), kFileLoadBytes, "small"},
        {Path("small.lnk"), kFileLoadBytes, std::nullopt},
        {Path("big.bin"), kFileLoadBytes, std::nullopt},
        {Path("big.lnk"), kFileLoadBytes, std::nullopt},
        {Path("zero.lnk"), kFileLoadBytes, std::nullopt},
        {"/dev/zero", kFileLoadBytes, std::nullopt},
        {Path("pipe"), kFileLoadBytes, std::nullopt},
        {Path("bound.bin"), 4096, std::string(4096, '\0')},
        {Path("bound.bin"), 4095, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileBytes(c.path, c.bound), c.bytes) << c.path << " " << c.bound;
        // FILELOAD must agree with FileBytes: the same bytes, or empty text wherever FileBytes
        // gives nullopt.
        EXPECT_EQ(FILELOAD(c.path, c.bound), c.bytes.value_or("")) << c.path << " " << c.bound;
    }
}

TEST_F(FileHelpers, SavingNeverWritesThroughALinkAndKeepsTheMode) {
    ASSERT_TRUE(FILESAVE(Path("target.conf"), "the target's own lines\n"));
    ASSERT_EQ(::symlink(Path("target.conf").c_str(), Path("pg_hba.conf").c_str()), 0);
    // A save onto a symlink fails, the target keeps its content, and the link stays a link.
    EXPECT_FALSE(FILESAVE(Path("pg_hba.conf"), "written through\n"));
    EXPECT_EQ(FILELOAD(Path("target.conf")), "the target's own lines\n");
    EXPECT_TRUE(std::filesystem::is_symlink(Path("pg_hba.conf")));
    // Nor a link to a file not there yet, nor a pipe (a device's stand-in here: a save that
    // went wrong must not replace a real one).
    ASSERT_EQ(::symlink(Path("planted.conf").c_str(), Path("dangling.conf").c_str()), 0);
    EXPECT_FALSE(FILESAVE(Path("dangling.conf"), "x"));
    // The dangling link's target must not come into being.
    EXPECT_FALSE(std::filesystem::exists(Path("planted.conf")));
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(FILESAVE(Path("pipe"), "x"));
    EXPECT_TRUE(std::filesystem::is_fifo(Path("pipe")));

    // A file replaced keeps its mode; only the links, the pipe and the files are left.
    ASSERT_TRUE(FILESAVE(Path("mode.conf"), "old"));
    // The save after this must keep mode 0640. Masking with 07777 also compares the setuid, setgid
    // and sticky bits.
    ASSERT_EQ(::chmod(Path("mode.conf").c_str(), 0640), 0);
    ASSERT_TRUE(FILESAVE(Path("mode.conf"), "new"));
    EXPECT_EQ(FILELOAD(Path("mode.conf")), "new");
    struct stat st {};
    // lstat reads mode.conf itself, not anything it might point to.
    ASSERT_EQ(::lstat(Path("mode.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // target.conf, pg_hba.conf, dangling.conf, pipe and mode.conf make five entries, so none of
    // the saves left a temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path().toStdString()),
                            std::filesystem::directory_iterator()),
              5);
}

}  // namespace
