// The kit's byte carriers: the TCP listener round trip with its network faults, and the
// pseudo-terminal keeping software handshake when the program asks its port for it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "platform/serial/comports.h"
#include "platform/serial/serial.h"
#include "tests/support/ptyendpoint.h"
#include "tests/support/tcpendpoint.h"

namespace {

using namespace std::chrono;
namespace com = platform::serial;

std::vector<vt::LineOutput> Echo(std::string_view in) { return {{0, "<" + std::string(in) + ">"}}; }

// A connection to the endpoint; what it reads until the peer closes or ms pass quietly.
class Client {
public:
    explicit Client(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Client() { close(fd_); }
    bool Connected() const { return connected_; }
    void Send(const std::string& s) { (void)!send(fd_, s.data(), s.size(), MSG_NOSIGNAL); }
    // The bytes, and whether the peer closed.
    std::pair<std::string, bool> Read(int ms) {
        std::string got;
        char buf[256];
        pollfd p{fd_, POLLIN, 0};
        while (poll(&p, 1, ms) > 0) {
            ssize_t n = recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return {got, true};
            got.append(buf, std::size_t(n));
        }
        return {got, false};
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

TEST(TcpEndpoint, RoundTripsAndEndsAsTheFaultsSay) {
    struct Case {
        const char* name;
        vt::TcpFaults faults;
        std::string reply;
        bool closed;
    };
    const Case cases[] = {
        {"round trip", {}, "<ping>", false},
        {"closed mid reply", {.closeMidReply = true}, "<pi", true},
        {"reset mid reply", {.resetMidReply = true}, "<pi", true},
        {"reset on accept", {.resetOnAccept = true}, "", true},
    };
    vt::TcpEndpoint endpoint(Echo);
    ASSERT_TRUE(endpoint.IsValid());
    ASSERT_GT(endpoint.Port(), 0);
    int accepted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endpoint.SetFaults(c.faults);
        {
            Client client(endpoint.Port());
            ASSERT_TRUE(client.Connected());
            client.Send("ping");
            auto [got, closed] = client.Read(1000);
            EXPECT_EQ(got, c.reply);
            EXPECT_EQ(closed, c.closed);
        }
        EXPECT_EQ(endpoint.Accepted(), ++accepted);
    }
    // The first connection was closed by the client: the endpoint saw it end.
    EXPECT_GE(endpoint.Ended(), 1);
}

// The program's side of the pseudo-terminal, through the program's own serial port.
class PtyFlow : public ::testing::Test {
protected:
    static constexpr int kPort = 9;
    void SetUp() override {
        ASSERT_TRUE(endpoint.IsValid());
        ASSERT_TRUE(com::SetComPortPath(kPort, endpoint.Path()));
        ASSERT_TRUE(com::COM_OPEN(kPort));
        com::COM_READMODE(kPort, 2, 20);
    }
    void TearDown() override { com::COM_CLOSE(kPort); }

    // What the port reads within ms, or sooner once it has `enough` bytes.
    static std::string ReadFor(int ms, std::size_t enough = std::string::npos) {
        std::string got;
        for (auto end = steady_clock::now() + milliseconds(ms);
             steady_clock::now() < end && got.size() < enough;)
            got += com::COM_READ(kPort);
        return got;
    }
    std::string Heard() {
        std::lock_guard lock(mu);
        return heard;
    }

    std::mutex mu;
    std::string heard;
    vt::PtyEndpoint endpoint{[this](std::string_view in) {
        std::lock_guard lock(mu);
        heard += in;
        return Echo(in);
    }};
};

TEST_F(PtyFlow, WithoutHandshakeTheFlowBytesAreData) {
    EXPECT_FALSE(endpoint.SoftwareHandshake());
    EXPECT_FALSE(endpoint.HoldProgram(true));
    com::COM_SEND(kPort,
                  "a\x13"
                  "b");
    EXPECT_EQ(ReadFor(2000, 5),
              "<a\x13"
              "b>");
    EXPECT_EQ(Heard(),
              "a\x13"
              "b");
}

TEST_F(PtyFlow, TheProgramsXoffHoldsTheAnswerUntilXon) {
    ASSERT_TRUE(com::COM_SOFT(kPort, true));
    EXPECT_TRUE(endpoint.SoftwareHandshake());
    com::COM_SEND(kPort, "\x13");
    std::this_thread::sleep_for(50ms);
    com::COM_SEND(kPort, "ping");
    EXPECT_EQ(ReadFor(200), "");
    EXPECT_EQ(Heard(), "ping");
    com::COM_SEND(kPort, "\x11");
    EXPECT_EQ(ReadFor(2000, 6), "<ping>");
}

TEST_F(PtyFlow, TheDevicesXoffStopsTheProgramsSendingUntilXon) {
    ASSERT_TRUE(com::COM_SOFT(kPort, true));
    ASSERT_TRUE(endpoint.HoldProgram(true));
    std::this_thread::sleep_for(50ms);
    // The port waits for room while the line is held.
    long sent = 0;
    std::thread sender([&] { sent = com::COM_SEND(kPort, "abc"); });
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Heard(), "");
    ASSERT_TRUE(endpoint.HoldProgram(false));
    sender.join();
    EXPECT_EQ(sent, 3);
    EXPECT_EQ(ReadFor(2000, 5), "<abc>");
    EXPECT_EQ(Heard(), "abc");
}

}  // namespace
