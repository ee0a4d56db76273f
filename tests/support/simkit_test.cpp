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

// The simulator writes its answer in place, as a device program does: read once a whole
// line is there, not the moment the file appears.
std::string ReadWhenThere(const fs::path& path) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
        if (!text.empty() && text.back() == '\n') break;
        std::this_thread::sleep_for(10ms);
    }
    return text;
}

TEST(FolderEndpoint, RequestFileIsTakenAndAnsweredWhole) {
    QTemporaryDir parent;
    // A temporary folder of its own, or the one given: made when missing, kept afterwards.
    for (const std::string& given : {std::string(), parent.path().toStdString() + "/new/Fis"}) {
        SCOPED_TRACE(given);
        {
            vt::FolderEndpoint* self = nullptr;
            vt::FolderEndpoint device([](const std::string& name) { return name == "Cmd.txt"; },
                                      [&self](const std::string&, const std::string& bytes) {
                                          self->Write("Answer.txt", "OK " + bytes);
                                      },
                                      given);
            self = &device;
            ASSERT_TRUE(device.IsValid());
            if (!given.empty()) {
                EXPECT_EQ(device.Folder(), given);
            }
            const fs::path folder(device.Folder());
            // Placed whole, as the drivers place their requests.
            { std::ofstream(folder / "Cmd.tmp", std::ios::binary) << "1\r\n"; }
            fs::rename(folder / "Cmd.tmp", folder / "Cmd.txt");
            EXPECT_EQ(ReadWhenThere(folder / "Answer.txt"), "OK 1\r\n");
            EXPECT_FALSE(fs::exists(folder / "Cmd.txt"));
        }
        if (!given.empty()) {
            EXPECT_TRUE(fs::exists(fs::path(given) / "Answer.txt"));
        }
    }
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
