/*
 * Checks the layer over a dynamically loaded libpq. A PqLib comes from a file chosen by the
 * environment, and a file already loaded is shared. The PQ* wrappers take that library as their
 * first argument and return fixed failure values when it is null or failed to load. With a working
 * library they write into buffers the caller supplies. The cursor functions hand out system cursor
 * ids and switch the recorded wait pointer.
 */
#include <string>

#include "relata/cursor.h"
#include "relata/pqlib.h"
#include "relata/trelata.h"
#include "tests/relata/relata_fixture.h"

using relata::PqLib;

// A library that failed to load and a null library behave alike. Each wrapper returns the same
// fixed failure value, and the clear and finish calls simply return.
TEST(PqLib, MissingLibraryGivesFailureValues) {
    auto lib = PqLib::Load("/nonexistent/libpq-h3.so");
    EXPECT_FALSE(lib->Loaded());
    EXPECT_FALSE(lib->LoadError().empty());
    const PqLib* none = nullptr;
    for (const PqLib* l : {lib.get(), none}) {
        EXPECT_EQ(relata::PQCONNECTDB(l, "dbname=x"), nullptr);
        EXPECT_EQ(relata::PQSTATUS(l, nullptr), 1);  // bad, never "ok"
        EXPECT_EQ(relata::PQRESULTSTATUS(l, nullptr), 7);
        EXPECT_EQ(relata::PQSOCKET(l, nullptr), -1);
        EXPECT_EQ(relata::PQLOOPEN(l, nullptr, 1, 0x40000), -1);
        EXPECT_EQ(relata::PQGETVALUE(l, nullptr, 0, 0), nullptr);
        relata::PQCLEAR(l, nullptr);
        relata::PQFINISH(l, nullptr);
    }
    EXPECT_EQ(relata::PqText(nullptr), "");
}

// DefaultFile reads VIDO_LIBPQ on every call and falls back to "libpq.so.5" when it is unset.
TEST(PqLib, DefaultFileFollowsTheEnvironment) {
    ::unsetenv("VIDO_LIBPQ");
    EXPECT_EQ(PqLib::DefaultFile(), "libpq.so.5");
    ::setenv("VIDO_LIBPQ", "/opt/pg/libpq.so", 1);
    EXPECT_EQ(PqLib::DefaultFile(), "/opt/pg/libpq.so");
    ::unsetenv("VIDO_LIBPQ");
    auto lib = PqLib::Load(PqLib::DefaultFile());
    EXPECT_TRUE(lib->Loaded());
    // A second Load of the same file returns the same shared library object.
    EXPECT_EQ(PqLib::Load(PqLib::DefaultFile()), lib);  // loaded once
}

TEST_F(RelataTest, WrappersWriteThroughTheCallersBuffers) {
    const PqLib* lib = conn->Handle().get();
    relata::PgConn* c = conn->ConnId();

    // Escaping into a target of seven spaces: four characters and a zero byte written.
    std::string to(7, ' ');
    // The return value counts the four written characters. The zero byte follows them, and the
    // last two spaces are untouched.
    EXPECT_EQ(relata::PQESCAPESTRING(lib, to.data(), "a'b", 3), 4u);
    EXPECT_EQ(to, std::string("a''b\0  ", 7));

    std::size_t len = 0;
    // The unescaped bytes come from the library and are released with PQFREEMEM.
    unsigned char* raw = relata::PQUNESCAPEBYTEA(lib, (const unsigned char*)"\\x616263", &len);
    EXPECT_EQ(len, 3u);
    relata::PQFREEMEM(lib, raw);

    // A four-byte large object read into a ten-space buffer.
    ASSERT_TRUE(conn->Exec("begin"));
    relata::PgOid oid = relata::PQLOCREAT(lib, c, 0x60000);
    ASSERT_GT(oid, 0u);
    int fd = relata::PQLOOPEN(lib, c, oid, 0x60000);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(relata::PQLOWRITE(lib, c, fd, "abcd", 4), 4);
    EXPECT_EQ(relata::PQLOSEEK(lib, c, fd, 0, 0), 0);
    std::string buf(10, ' ');
    // Only the four stored bytes are read; the rest of the buffer keeps its spaces.
    EXPECT_EQ(relata::PQLOREAD(lib, c, fd, buf.data(), 10), 4);
    EXPECT_EQ(buf, "abcd      ");
    EXPECT_EQ(relata::PQLOTELL(lib, c, fd), 4);
    EXPECT_EQ(relata::PQLOCLOSE(lib, c, fd), 0);
    EXPECT_EQ(relata::PQLOUNLINK(lib, c, oid), 1);
    ASSERT_TRUE(conn->Exec("commit"));
}

TEST(Cursor, SystemCursorsDriveTheWaitPointer) {
    vt::MessageRecorder ui;
    // The id can be a number or a "#number" text.
    const long wait = relata::LOADCURSOR(0, 32514);
    const long arrow = relata::LOADCURSOR(0, rt::Value("#32512"));
    EXPECT_EQ(wait, 32514);
    EXPECT_EQ(arrow, 32512);
    // An unknown id, a non-zero first argument, or an unreadable "#" text each give 0.
    EXPECT_EQ(relata::LOADCURSOR(0, 1), 0);
    EXPECT_EQ(relata::LOADCURSOR(5, 32514), 0);
    EXPECT_EQ(relata::LOADCURSOR(0, rt::Value("#x")), 0);
    relata::SETCURSOR(wait);
    // SETCURSOR returns the cursor it replaces. The recorder sees the wait pointer turned on and
    // then off.
    EXPECT_EQ(relata::SETCURSOR(arrow), wait);
    EXPECT_EQ(ui.Pointer(), (std::vector<bool>{true, false}));
}
