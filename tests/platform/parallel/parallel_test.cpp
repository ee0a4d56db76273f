// Parallel ports: the device each port number stands for, and a file's bytes copied to it.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/parallel/lptports.h"
#include "platform/parallel/parallel.h"
#include "tests/support/registryfile.h"

namespace {

using platform::parallel::CopyFileToLpt;
using platform::parallel::LptPortPath;
using platform::parallel::SetLptPortPath;

std::string Read(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<none>");
}

void Write(const QString& file, const std::string& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), qint64(bytes.size()));
}

// Ports with no setting map to /dev/lp0, /dev/lp1 and so on, one less than the port number. A
// setting changes one port only, survives a reload of the file, and setting it to empty brings the
// default back.
TEST(ParallelPorts, PortPathsComeFromTheSettingWithADevLpDefault) {
    vt::RegistryFile registry;
    EXPECT_EQ(LptPortPath(1), "/dev/lp0");
    EXPECT_EQ(LptPortPath(2), "/dev/lp1");
    ASSERT_TRUE(SetLptPortPath(2, "/dev/usb/lp0"));
    EXPECT_EQ(LptPortPath(2), "/dev/usb/lp0");
    EXPECT_EQ(LptPortPath(1), "/dev/lp0");
    registry.Reload();
    EXPECT_EQ(LptPortPath(2), "/dev/usb/lp0");  // kept in the file
    ASSERT_TRUE(SetLptPortPath(2, ""));
    EXPECT_EQ(LptPortPath(2), "/dev/lp1");
}

// The device is a plain file here. All 256 byte values and the bytes after them must arrive
// unchanged. The copy must also replace the 1000 bytes already there rather than add to them.
TEST(ParallelPorts, CopySendsEveryByteUnchanged) {
    vt::RegistryFile registry;
    QTemporaryDir dir;
    const QString device = dir.path() + "/lp", file = dir.path() + "/report.txt";
    ASSERT_TRUE(SetLptPortPath(1, device.toStdString()));
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += char(i);
    bytes += "\r\n\x1D\x56\x30";
    Write(device, std::string(1000, 'x'));  // what an earlier copy left
    Write(file, bytes);
    EXPECT_TRUE(CopyFileToLpt(file.toStdString(), 1));
    EXPECT_EQ(Read(device), bytes);
    EXPECT_EQ(Read(file), bytes) << "the file stays";
}

// Each case maps port 3 to a bad device or names a missing source, and expects the copy to fail.
// The missing device path must not be created, and the real device file must stay empty.
TEST(ParallelPorts, CopyFailures) {
    vt::RegistryFile registry;
    QTemporaryDir dir;
    const QString device = dir.path() + "/lp", file = dir.path() + "/report.txt";
    Write(file, "text");
    struct Case {
        const char* name;
        QString device, file;
    } cases[] = {
        {"no device at the mapped path", dir.path() + "/missing", file},
        {"no such file", device, dir.path() + "/none.txt"},
        {"device is a folder", dir.path(), file},
    };
    // The device exists but is empty, so the "no such file" case fails on the source alone. The
    // last check shows nothing was written to the device.
    Write(device, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetLptPortPath(3, c.device.toStdString()));
        EXPECT_FALSE(CopyFileToLpt(c.file.toStdString(), 3));
    }
    EXPECT_FALSE(QFile::exists(dir.path() + "/missing")) << "a port is never created";
    EXPECT_EQ(Read(device), "");
}

}  // namespace
