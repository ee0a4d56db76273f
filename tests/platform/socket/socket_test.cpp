// The socket functions against peers on 127.0.0.1: connecting, sending and receiving,
// the receive wait, and what a refused, ended or reset connection reports.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/socket/socket.h"
#include "platform/socket/socketerrors.h"

using namespace platform::socket;
using namespace std::chrono;

namespace {

// A listening socket on 127.0.0.1; the test plays the peer.
class Listener {
public:
    // Binds to loopback port 0, so the kernel picks a free port, which getsockname then reads
    // back. With listening false, the port is bound but never listens, so a connect to it is
    // refused, which RefusedConnection relies on.
    explicit Listener(bool listening = true) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        if (listening) listen(fd, 4);
    }
    ~Listener() { close(fd); }
    // Blocks until a connection is queued. Pair calls it only after SOCKETCONNECT has succeeded,
    // so the wait ends.
    int Accept() const { return accept(fd, nullptr, nullptr); }
    int fd;
    int port;
};

// A connected socket of ours with the peer's end.
struct Pair {
    // The listener is declared first, so it exists and its port is known before the constructor
    // connects.
    Listener listener;
    long ours = -1;
    int theirs = -1;
    // theirs stays -1 when the connect fails, and every test asserts on it before using the peer.
    Pair() {
        int error = 0;
        ours = SOCKETNEW(kAfInet, kSockStream, 0, error);
        if (SOCKETCONNECT(ours, kAfInet, "127.0.0.1", listener.port, error))
            theirs = listener.Accept();
    }
    ~Pair() {
        int error = 0;
        SOCKETCLOSE(ours, error);
        if (theirs >= 0) close(theirs);
    }
    // SO_LINGER on with a zero timeout makes close send a reset instead of an orderly end. Setting
    // theirs to -1 keeps the destructor from closing the descriptor a second time.
    void Reset() {
        linger hard{1, 0};
        setsockopt(theirs, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        close(theirs);
        theirs = -1;
    }
};

long Millis(steady_clock::time_point since) {
    return long(duration_cast<milliseconds>(steady_clock::now() - since).count());
}

TEST(Socket, ErrorTexts) {
    struct Case {
        int code;
        const char* text;
    };
    // Codes 11001 and 10009 have empty texts, while codes with no entry (here 0 and 10000) get the
    // unknown-error text.
    for (const Case& c :
         {Case{10054, "Konekcija resetovana od noda"}, Case{10061, "Konekcija odbijena"},
          Case{10014, "Loša adresa"}, Case{10101, "Proces gašenja u toku"}, Case{11001, ""},
          Case{10009, ""}, Case{10000, "Nepoznata greska"}, Case{0, "Nepoznata greska"}})
        EXPECT_EQ(SocketErrorText(c.code), c.text) << c.code;
    // Each errno is mapped to its code, and an errno with no mapping becomes 20000 plus the errno,
    // whose text is the unknown one.
    EXPECT_EQ(WsaError(ECONNREFUSED), 10061);
    EXPECT_EQ(WsaError(ECONNRESET), 10054);
    EXPECT_EQ(WsaError(EPIPE), 10058);
    EXPECT_EQ(WsaError(EBADF), 10038);
    EXPECT_EQ(WsaError(EIO), 20000 + EIO);
    EXPECT_EQ(SocketErrorText(WsaError(EIO)), "Nepoznata greska");
}

TEST(Socket, CreationArgumentsAndOptions) {
    int error = -1;
    // Family 10 and type 2 are each refused with their own code, and SOCKETNEW returns -1.
    EXPECT_EQ(SOCKETNEW(10, kSockStream, 0, error), -1);
    EXPECT_EQ(error, 10047);
    EXPECT_EQ(SOCKETNEW(kAfInet, 2, 0, error), -1);
    EXPECT_EQ(error, 10044);

    long s = SOCKETNEW(kAfInet, kSockStream, 0, error);
    ASSERT_GE(s, 0);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(SOCKETSETOPTION(s, kSoKeepAlive, 1));
    EXPECT_TRUE(SOCKETSETOPTION(s, kSoSndBuf, 256));
    EXPECT_TRUE(SOCKETSETOPTION(s, kSoRcvBuf, 256));
    // An option number the function does not know returns false.
    EXPECT_FALSE(SOCKETSETOPTION(s, 12345, 1));
    int keep = 0;
    socklen_t len = sizeof keep;
    // The handle is cast to int and used directly with getsockopt, showing that SOCKETNEW returns
    // an operating-system descriptor.
    getsockopt(int(s), SOL_SOCKET, SO_KEEPALIVE, &keep, &len);
    EXPECT_EQ(keep, 1);
    EXPECT_TRUE(SOCKETCLOSE(s, error));
    // A second close fails with 10038, the code WsaError gives for EBADF. Setting an option on the
    // closed handle fails as well.
    EXPECT_FALSE(SOCKETCLOSE(s, error));
    EXPECT_EQ(error, 10038);
    EXPECT_FALSE(SOCKETSETOPTION(s, kSoKeepAlive, 1));
}

TEST(Socket, RefusedConnection) {
    Listener bound(false);
    int error = 0;
    long s = SOCKETNEW(kAfInet, kSockStream, 0, error);
    EXPECT_FALSE(SOCKETCONNECT(s, kAfInet, "127.0.0.1", bound.port, error));
    EXPECT_EQ(error, 10061);
    // Family 23 is refused with the same code as an unknown family in SOCKETNEW.
    EXPECT_FALSE(SOCKETCONNECT(s, 23, "127.0.0.1", bound.port, error));
    EXPECT_EQ(error, 10047);
    SOCKETCLOSE(s, error);
}

TEST(Socket, SendAndReceiveBinaryBytes) {
    Pair p;
    ASSERT_GE(p.theirs, 0);
    int error = -1;
    // The explicit length is needed because the frame holds a zero byte, which would end a C
    // string early.
    std::string frame("\x01\x24\x21\x3E\x00\x05\xFF\x03", 8);
    EXPECT_EQ(SOCKETSEND(p.ours, frame, long(frame.size()), 0, error), 8);
    EXPECT_EQ(error, 0);
    // Only the first 3 bytes of "abcdef" are sent, since the length argument governs.
    EXPECT_EQ(SOCKETSEND(p.ours, "abcdef", 3, 0, error), 3);  // only the length given
    char got[64] = {};
    std::size_t n = 0;
    auto start = steady_clock::now();
    // TCP may deliver the 8 + 3 bytes in several pieces, so the loop gathers until 11 bytes are in
    // or two seconds pass.
    while (n < 11 && Millis(start) < 2000) {
        ssize_t r = recv(p.theirs, got + n, sizeof got - n, 0);
        if (r > 0) n += std::size_t(r);
    }
    EXPECT_EQ(std::string(got, n), frame + "abc");

    ASSERT_EQ(send(p.theirs, frame.data(), frame.size(), 0), 8);
    char buffer[256];
    long received = 0;
    start = steady_clock::now();
    // SOCKETRECV returns 0 when nothing arrived during its wait, so the loop retries until data
    // comes.
    while (received == 0 && Millis(start) < 2000)
        received = SOCKETRECV(p.ours, buffer, sizeof buffer, 0, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(std::string(buffer, std::size_t(received)), frame);
}

TEST(Socket, ReceiveWaitsAndReportsHowTheConnectionEnded) {
    char buffer[256];
    int error = -1;
    {
        Pair p;
        ASSERT_GE(p.theirs, 0);
        auto start = steady_clock::now();
        // With nothing to read, SOCKETRECV returns 0 with error 0 after its whole wait of
        // kRecvWaitMs. The 5 ms subtracted is slack for timer granularity.
        EXPECT_EQ(SOCKETRECV(p.ours, buffer, sizeof buffer, 0, error), 0);
        EXPECT_EQ(error, 0);
        EXPECT_GE(Millis(start), kRecvWaitMs - 5);
        EXPECT_LT(Millis(start), 2000);

        // An orderly end: nothing, no error, and still the whole wait.
        close(p.theirs);
        p.theirs = -1;
        start = steady_clock::now();
        // Through SOCKETRECV, an orderly end looks exactly like silence.
        // ReceiveWithWaitTellsSilenceFromTheEnd shows how SOCKETRECVWAIT tells the two apart.
        EXPECT_EQ(SOCKETRECV(p.ours, buffer, sizeof buffer, 0, error), 0);
        EXPECT_EQ(error, 0);
        EXPECT_GE(Millis(start), kRecvWaitMs - 5);
    }
    {
        Pair p;
        ASSERT_GE(p.theirs, 0);
        p.Reset();
        EXPECT_EQ(SOCKETRECV(p.ours, buffer, sizeof buffer, 0, error), 0);
        // A reset is reported as 0 bytes with error 10054, the code WsaError gives for ECONNRESET.
        EXPECT_EQ(error, 10054);
        EXPECT_EQ(SocketErrorText(error), "Konekcija resetovana od noda");
    }
}

TEST(Socket, SendAfterShutdownAndAfterReset) {
    int error = -1;
    {
        Pair p;
        ASSERT_GE(p.theirs, 0);
        EXPECT_TRUE(SOCKETSHUTDOWN(p.ours, kShutSend, error));
        SOCKETSEND(p.ours, "x", 1, 0, error);  // no SIGPIPE either
        // 10058 is the code WsaError gives for EPIPE. The test process surviving the send shows
        // that SIGPIPE is not raised.
        EXPECT_EQ(error, 10058);
        EXPECT_FALSE(SOCKETSHUTDOWN(p.ours, 7, error));
        // An unknown shutdown direction fails with code 10022.
        EXPECT_EQ(error, 10022);
    }
    {
        Pair p;
        ASSERT_GE(p.theirs, 0);
        p.Reset();
        char buffer[8];
        // The reset has arrived once a receive sees it; the next send fails on it.
        auto start = steady_clock::now();
        // Receives repeat until one reports the reset or two seconds pass, so the following send
        // meets a connection already known to be reset.
        while (error != 10054 && Millis(start) < 2000)
            SOCKETRECV(p.ours, buffer, sizeof buffer, 0, error);
        SOCKETSEND(p.ours, "x", 1, 0, error);
        EXPECT_NE(error, 0);
    }
}

TEST(Socket, ErrorTableHoldsEveryKnownCode) {
    auto table = SocketErrorTable();
    // The table holds 51 codes, and every entry must give back the same text through
    // SocketErrorText.
    EXPECT_EQ(table.size(), 51u);
    for (const auto& [code, text] : table) EXPECT_EQ(SocketErrorText(code), text) << code;
}

TEST(Socket, UrgentDataInlineOption) {
    int error = -1;
    long s = SOCKETNEW(kAfInet, kSockStream, 0, error);
    ASSERT_EQ(error, 0);
    EXPECT_TRUE(SOCKETSETOPTION(s, kSoOobInline, 1));
    int on = 0;
    socklen_t len = sizeof on;
    getsockopt(int(s), SOL_SOCKET, SO_OOBINLINE, &on, &len);
    EXPECT_NE(on, 0);
    SOCKETCLOSE(s, error);
}

TEST(Socket, ReceiveWithWaitTellsSilenceFromTheEnd) {
    char buffer[256];
    int error = -1;
    bool ended = true;
    Pair p;
    ASSERT_GE(p.theirs, 0);
    auto start = steady_clock::now();
    // With no data, the call waits its 30 ms, returns 0 and leaves ended false. The 25 ms lower
    // bound allows timer slack.
    EXPECT_EQ(SOCKETRECVWAIT(p.ours, buffer, sizeof buffer, 30, ended, error), 0);
    EXPECT_FALSE(ended);
    EXPECT_EQ(error, 0);
    EXPECT_GE(Millis(start), 25);

    ASSERT_EQ(send(p.theirs, "abc", 3, 0), 3);
    EXPECT_EQ(SOCKETRECVWAIT(p.ours, buffer, sizeof buffer, 2000, ended, error), 3);
    EXPECT_FALSE(ended);
    close(p.theirs);
    p.theirs = -1;
    start = steady_clock::now();
    // After the peer closes, the call returns 0 at once with ended true, so an ended connection is
    // told apart from silence.
    EXPECT_EQ(SOCKETRECVWAIT(p.ours, buffer, sizeof buffer, 2000, ended, error), 0);
    EXPECT_TRUE(ended);
    EXPECT_EQ(error, 0);
    EXPECT_LT(Millis(start), 1000);  // at once, not after the wait
}

TEST(Socket, ConnectWaitAndInjectedCloseFailure) {
    int error = -1;
    Listener bound(false);
    long s = SOCKETNEW(kAfInet, kSockStream, 0, error);
    // Passing a wait to SOCKETCONNECT still reports a refusal as 10061.
    EXPECT_FALSE(SOCKETCONNECT(s, kAfInet, "127.0.0.1", bound.port, error, 500));
    EXPECT_EQ(error, 10061);
    // Only the next SOCKETCLOSE fails, with the given code. The close of t right after succeeds.
    FailNextClose(10038);
    EXPECT_FALSE(SOCKETCLOSE(s, error));
    EXPECT_EQ(error, 10038);
    long t = SOCKETNEW(kAfInet, kSockStream, 0, error);
    EXPECT_TRUE(SOCKETCLOSE(t, error));  // only the next one fails
}

}  // namespace
