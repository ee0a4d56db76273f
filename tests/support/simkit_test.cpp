// The kit's own parts: the exchange folder round trip and the fast clock.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/fakeclock.h"
#include "tests/support/folderendpoint.h"
#include "vido/fiscal/fpclock.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

std::string ReadWhenThere(const fs::path& path) {
    for (int i = 0; i < 200 && !fs::exists(path); ++i) std::this_thread::sleep_for(10ms);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FolderEndpoint, RequestFileIsTakenAndAnsweredWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    vt::FolderEndpoint device(folder, [](const vt::FolderEndpoint::File& request) {
        return std::vector<vt::FolderEndpoint::File>{{"Answer.txt", "OK " + request.second}};
    });
    device.IgnorePrefix("Answer");
    { std::ofstream(fs::path(folder) / "Cmd.txt", std::ios::binary) << "1\r\n"; }
    EXPECT_EQ(ReadWhenThere(fs::path(folder) / "Answer.txt"), "OK 1\r\n");
    EXPECT_FALSE(fs::exists(fs::path(folder) / "Cmd.txt"));
    EXPECT_EQ(device.Taken(), std::vector<std::string>{"Cmd.txt"});
}

TEST(FakeClock, RunsTheDriversClockFastAndJumps) {
    const long long before = vido::FpClock::NowMs();
    {
        vt::FakeClock clock(1000);
        const long long start = vido::FpClock::NowMs();
        std::this_thread::sleep_for(20ms);
        EXPECT_GE(vido::FpClock::NowMs() - start, 20000);
        clock.Advance(100000);
        EXPECT_GE(vido::FpClock::NowMs() - start, 120000);
    }
    // Put back: the steady clock again.
    EXPECT_LT(vido::FpClock::NowMs() - before, 10000);
}

}  // namespace
