// The serial-port functions on a pseudo-terminal: exclusive opening, raw binary-clean
// transfer both ways, the read wait, flushing, line parameters and the port setting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/serial/comports.h"
#include "platform/serial/lineparams.h"
#include "platform/serial/serial.h"
#include "tests/support/registryfile.h"

using namespace platform::serial;
using namespace std::chrono;

namespace {

// A terminal pair; the test plays the device on the master side.
class Pty {
public:
    // Opens a master/slave pseudo-terminal pair. path is set only when openpty succeeds, and SetUp
    // asserts that it is not empty, so a failed open stops the test before any port is used.
    Pty() {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
        // With a non-blocking master, read() in Read returns at once when poll has timed out with
        // nothing, so only the two-second deadline bounds that loop.
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    // Both ends stay open until the fixture ends, so tests can query the terminal's settings
    // through slave while the port under test holds its own descriptor on the same path.
    ~Pty() {
        close(master);
        close(slave);
    }
    // Bytes written on the master arrive as input for whoever opened the slave path, which here is
    // the port under test. The write result is ignored.
    void Write(const std::string& bytes) const { (void)!write(master, bytes.data(), bytes.size()); }
    // Gathers bytes from the master in 50 ms poll slices until at least `want` have arrived or two
    // seconds pass. It can return fewer bytes than asked, and the caller's comparison then shows
    // the shortfall.
    std::string Read(std::size_t want) const {
        std::string out;
        auto end = steady_clock::now() + seconds(2);
        char buf[512];
        while (out.size() < want && steady_clock::now() < end) {
            pollfd pfd{master, POLLIN, 0};
            poll(&pfd, 1, 50);
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) out.append(buf, std::size_t(n));
        }
        return out;
    }
    int master = -1, slave = -1;
    std::string path;
};

// Returns the values 0 to 255 in order, so a transfer that drops, translates or strips any byte
// fails the comparison with the original.
std::string AllBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += char(i);
    return s;
}

// Each test gets a new settings file and a new terminal mapped to port 3. TearDown closes ports 3
// and 4 unconditionally, which is harmless because closing a port that is not open just returns
// false.
class SerialTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(pty.path.empty());
        // The registry member is declared before pty, so it is constructed first.
        ASSERT_TRUE(SetComPortPath(3, pty.path));
    }
    void TearDown() override {
        COM_CLOSE(3);
        COM_CLOSE(4);
    }
    vt::RegistryFile registry;
    Pty pty;
};

TEST(SerialSettings, PortPathsComeFromTheSettingWithATtySDefault) {
    vt::RegistryFile registry;
    // An unset port n falls back to /dev/ttyS(n-1): port 1 gives ttyS0 and port 4 gives ttyS3.
    EXPECT_EQ(ComPortPath(1), "/dev/ttyS0");
    EXPECT_EQ(ComPortPath(4), "/dev/ttyS3");
    ASSERT_TRUE(SetComPortPath(1, "/dev/ttyUSB0"));
    EXPECT_EQ(ComPortPath(1), "/dev/ttyUSB0");
    EXPECT_EQ(ComPortPath(2), "/dev/ttyS1");
    // Rereading the file shows that the setting was written there, not only cached.
    registry.Reload();
    EXPECT_EQ(ComPortPath(1), "/dev/ttyUSB0");  // kept in the file
    // An empty path removes the setting, so the default comes back.
    ASSERT_TRUE(SetComPortPath(1, ""));
    EXPECT_EQ(ComPortPath(1), "/dev/ttyS0");
}

TEST(SerialSettings, LineParameters) {
    speed_t speed{};
    EXPECT_TRUE(BaudToSpeed(19200, &speed));
    EXPECT_EQ(speed, speed_t(B19200));
    EXPECT_TRUE(BaudToSpeed(9600, &speed));
    EXPECT_EQ(speed, speed_t(B9600));
    // A rate without a matching speed constant is refused, and so is zero.
    EXPECT_FALSE(BaudToSpeed(12345, &speed));
    EXPECT_FALSE(BaudToSpeed(0, &speed));

    termios t{};
    // MakeRaw runs first, so the later checks on the local, input and output flags show that
    // SetFraming leaves the raw settings alone.
    MakeRaw(t);
    ASSERT_TRUE(SetFraming(t, "N", 8, 1));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB));
    ASSERT_TRUE(SetFraming(t, "E", 7, 2));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS7));
    // Even parity means PARENB set without PARODD. Two stop bits set CSTOPB.
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CSTOPB), tcflag_t(PARENB | CSTOPB));
    // The parity letter is also accepted in lower case.
    ASSERT_TRUE(SetFraming(t, "o", 8, 1));
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD), tcflag_t(PARENB | PARODD));
    // The snapshot shows that each refusal (an unknown parity letter, 9 data bits or 3 stop bits)
    // fails without changing c_cflag at all.
    termios before = t;
    EXPECT_FALSE(SetFraming(t, "X", 8, 1));
    EXPECT_FALSE(SetFraming(t, "N", 9, 1));
    EXPECT_FALSE(SetFraming(t, "N", 8, 3));
    EXPECT_EQ(t.c_cflag, before.c_cflag);
    // Binary-clean transfer needs canonical input, echo, signals, CR translation, high-bit
    // stripping, XON/XOFF and output processing all off.
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_iflag & (ICRNL | ISTRIP | IXON));
    EXPECT_FALSE(t.c_oflag & OPOST);
}

TEST_F(SerialTest, OpenIsExclusive) {
    ASSERT_TRUE(COM_OPEN(3));
    EXPECT_FALSE(COM_OPEN(3));
    // The same device under another number is held too.
    ASSERT_TRUE(SetComPortPath(4, pty.path));
    EXPECT_FALSE(COM_OPEN(4));
    // So is it for an opener outside the port table that asks for the device alone.
    int fd = open(pty.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        // A nonzero result means the exclusive flock taken by port 3's open blocks this separate
        // opener.
        EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
        close(fd);
    }
    EXPECT_TRUE(COM_CLOSE(3));
    EXPECT_FALSE(COM_CLOSE(3));
    // Once port 3 has released the device, port 4 can take it.
    EXPECT_TRUE(COM_OPEN(4));
}

TEST_F(SerialTest, OpenRefusesWhatIsNoTerminal) {
    ASSERT_TRUE(SetComPortPath(4, registry.Folder().toStdString() + "/missing"));
    // A path that does not exist fails, and so does an existing device that is not a terminal.
    EXPECT_FALSE(COM_OPEN(4));
    ASSERT_TRUE(SetComPortPath(4, "/dev/null"));
    EXPECT_FALSE(COM_OPEN(4));
}

TEST_F(SerialTest, FunctionsOnAPortThatIsNotOpen) {
    EXPECT_FALSE(COM_INIT(3, 19200, "N", 8, 1));
    EXPECT_FALSE(COM_FLUSH(3));
    // On a port that is not open, send reports -1 and read returns an empty string instead of
    // waiting.
    EXPECT_EQ(COM_SEND(3, "x"), -1);
    EXPECT_EQ(COM_READ(3), "");
    EXPECT_FALSE(COM_CLOSE(3));
}

TEST_F(SerialTest, LineSetup) {
    ASSERT_TRUE(COM_OPEN(3));
    EXPECT_TRUE(COM_INIT(3, 9600, "E", 7, 2));
    termios t{};
    // The settings are read through the slave descriptor, which refers to the same terminal that
    // COM_OPEN opened by path.
    ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    // A pseudo-terminal keeps 8 bits without parity whatever it is told; the flags
    // themselves are checked in LineParameters.
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    // A rate with no speed constant makes the whole COM_INIT fail.
    EXPECT_FALSE(COM_INIT(3, 12345, "N", 8, 1));
    ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));  // a refused setting changes nothing
    EXPECT_TRUE(COM_SOFT(3, true));
    ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
    // Software flow control appears as IXON in the input flags.
    EXPECT_TRUE(t.c_iflag & IXON);
    EXPECT_TRUE(COM_SOFT(3, false));
    EXPECT_TRUE(COM_INIT(3, 19200, "N", 8, 1));
}

TEST_F(SerialTest, EveryByteValuePassesBothWays) {
    ASSERT_TRUE(COM_OPEN(3));
    ASSERT_TRUE(COM_INIT(3, 19200, "N", 8, 1));
    COM_SOFT(3, false);
    // Mode 2 makes each COM_READ wait up to the given milliseconds, 100 here, as
    // ReadWaitsAsTheReadModeSays measures for 300.
    COM_READMODE(3, 2, 100);
    const std::string all = AllBytes();
    EXPECT_EQ(COM_SEND(3, all), 256);
    EXPECT_EQ(pty.Read(256), all);

    pty.Write(all);
    std::string got;
    auto end = steady_clock::now() + seconds(2);
    while (got.size() < 256 && steady_clock::now() < end) got += COM_READ(3);
    EXPECT_EQ(got, all);
}

TEST_F(SerialTest, ReadWaitsAsTheReadModeSays) {
    ASSERT_TRUE(COM_OPEN(3));
    ASSERT_TRUE(COM_INIT(3, 19200, "N", 8, 1));
    auto start = steady_clock::now();
    EXPECT_EQ(COM_READ(3), "");  // a new port does not wait
    EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 50);

    COM_READMODE(3, 2, 300);
    start = steady_clock::now();
    EXPECT_EQ(COM_READ(3), "");
    auto waited = duration_cast<milliseconds>(steady_clock::now() - start).count();
    // The wait is accepted from 280 ms, which allows timer slack below the 300 asked for, up to
    // one second.
    EXPECT_GE(waited, 280);
    EXPECT_LT(waited, 1000);

    // The device writes after 50 ms. The read must return once the data arrives, well before its
    // 300 ms wait runs out, hence the 250 ms limit.
    std::thread device([&] {
        std::this_thread::sleep_for(milliseconds(50));
        pty.Write("abc");
    });
    start = steady_clock::now();
    std::string got = COM_READ(3);
    device.join();
    EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 250);
    ASSERT_FALSE(got.empty());
    // The bytes can arrive in parts, so only a non-empty prefix of "abc" is required.
    EXPECT_EQ(std::string("abc").substr(0, got.size()), got);
}

TEST_F(SerialTest, FlushDiscardsWhatArrived) {
    ASSERT_TRUE(COM_OPEN(3));
    ASSERT_TRUE(COM_INIT(3, 19200, "N", 8, 1));
    // The pause lets the bytes reach the port's input queue before the flush, so the flush has
    // something to discard.
    pty.Write("stale");
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_TRUE(COM_FLUSH(3));
    EXPECT_TRUE(COM_SFLUSH(3));
    EXPECT_EQ(COM_READ(3), "");
    pty.Write("new");
    std::this_thread::sleep_for(milliseconds(50));
    // Data written after the flush is read normally.
    EXPECT_EQ(COM_READ(3), "new");
}

TEST_F(SerialTest, ModemLinesOfATerminalWithoutThem) {
    ASSERT_TRUE(COM_OPEN(3));
    // A pseudo-terminal has no DTR or RTS; asking is harmless and reported.
    EXPECT_FALSE(COM_DTR(3, false));
    // Each call on a line the terminal lacks returns false, and port 5, which was never opened,
    // also gives false.
    EXPECT_FALSE(COM_RTS(3, false));
    EXPECT_FALSE(COM_DTR(5, true));
    // Hardware flow control is a termios setting, so it succeeds even on a pseudo-terminal.
    EXPECT_TRUE(COM_HARD(3, true));
    EXPECT_TRUE(COM_HARD(3, false));
}

}  // namespace
