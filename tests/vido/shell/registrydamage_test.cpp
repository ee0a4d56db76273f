#include "vido/shell/registrydamage.h"

#include <fstream>
#include <iterator>
#include <string>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "runtime/errorlog.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/registryfile.h"

namespace reg = platform::registry;
using namespace std::string_literals;

namespace {

std::string TextOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A settings store file the program cannot read whole is named in the error log at once and
// shown to the cashier once the event loop runs, with the name it is kept under; the values
// it held are still read.
TEST(RegistryDamageReport, ErrorLogLineAndOneBoxNamingTheCopy) {
    vt::RegistryFile registry;
    ASSERT_TRUE(registry.IsValid());
    QTemporaryDir logDir;
    const std::string log = logDir.filePath("error.log").toStdString();
    const std::string previousLog = rt::ErrorLogPath();
    rt::SetErrorLogPath(log);
    reg::DamageReport previous = reg::SetDamageReport(nullptr);
    vido::InstallRegistryDamageReport();
    vt::MessageRecorder boxes;

    const std::string text =
        "[k1]\n"
        "path=@ByteArray(HKEY_CURRENT_USER\\\\Software\\\\QVZ)\n"
        "values\\size=1\n"
        "values\\1\\name=@ByteArray(Kasa)\n"
        "values\\1\\type=1\n"
        "values\\1\\data=3100\n"
        "values\\2\\name=@ByteArray(Rezerva)\n"
        "values\\2\\type=1\n"
        "values\\2\\data=3200\n";
    registry.Write(text);
    registry.Reload();
    EXPECT_EQ(std::get<2>(vt::ReadRegistryValue(reg::kCurrentUser, "Software\\QVZ", "Rezerva")),
              "2\0"s);
    const std::string logged = TextOf(log);
    EXPECT_NE(logged.find(registry.Path() + " cannot be read whole (a value count"),
              std::string::npos)
        << logged;
    const auto kept = logged.find("kept as " + registry.Path() + ".damaged-");
    ASSERT_NE(kept, std::string::npos) << logged;
    const std::string keptAs = logged.substr(kept + 8, logged.find('\n', kept) - kept - 8);
    EXPECT_EQ(TextOf(keptAs), text);
    EXPECT_TRUE(boxes.Messages().empty());  // not while the store is locked

    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].title, "Paznja");
    EXPECT_EQ(boxes.Messages()[0].text, vido::RegistryDamageMessage(keptAs));
    // Read again: the new file is whole, nothing more is shown.
    registry.Reload();
    EXPECT_EQ(std::get<2>(vt::ReadRegistryValue(reg::kCurrentUser, "Software\\QVZ", "Kasa")),
              "1\0"s);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Messages().size(), 1u);

    reg::SetDamageReport(previous);
    rt::SetErrorLogPath(previousLog);
}

}  // namespace
