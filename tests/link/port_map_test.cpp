#include "link/port_map.h"

#include "i18n/fault_text.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qrm::link;

namespace {

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

constexpr auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

TEST(PortMap, DirectoryCountsOnlyWhenOwnedAndWritableByNoOneElse) {
    QTemporaryDir root;
    const QString dir = root.filePath("ports");
    EXPECT_FALSE(portDirectoryUsable(dir)); // missing
    ASSERT_TRUE(ensurePortDirectory(dir));
    EXPECT_TRUE(portDirectoryUsable(dir));

    QFile::setPermissions(dir, OwnerOnly | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    EXPECT_FALSE(portDirectoryUsable(dir));
    QFile::setPermissions(dir, OwnerOnly | QFileDevice::WriteOther | QFileDevice::ExeOther);
    EXPECT_FALSE(portDirectoryUsable(dir));
    const qrm::Result<> unsafe = ensurePortDirectory(dir);
    EXPECT_EQ(unsafe.fault(), qrm::Fault::UnsafePortFolder);
    EXPECT_TRUE(qrm::i18n::faultText(unsafe.failure()).contains("700"));

    // A link to a good directory is not the directory: whoever made the link chose where it points.
    const QString good = root.filePath("good");
    ASSERT_TRUE(ensurePortDirectory(good));
    ASSERT_TRUE(QFile::link(good, root.filePath("linked")));
    EXPECT_FALSE(portDirectoryUsable(root.filePath("linked")));

    touch(root.filePath("plain"));
    EXPECT_FALSE(portDirectoryUsable(root.filePath("plain")));
}

TEST(PortMap, MachineDevicesInFamilyThenNumericOrder) {
    QTemporaryDir dev;
    for (const char* name : {"ttyS1", "ttyUSB10", "ttyACM0", "ttyS0", "ttyUSB2", "ttyUSBx", "tty", "ttyS10"})
        touch(dev.filePath(name));
    const QStringList expected{dev.filePath("ttyUSB2"), dev.filePath("ttyUSB10"), dev.filePath("ttyACM0"),
                               dev.filePath("ttyS0"),   dev.filePath("ttyS1"),    dev.filePath("ttyS10")};
    EXPECT_EQ(machineSerialDevices(dev.path()), expected);
}

TEST(PortMap, DirectoryEntryTakesPrecedenceOverMachineDevices) {
    QTemporaryDir root, dev;
    touch(dev.filePath("ttyUSB0"));
    touch(dev.filePath("ttyS0"));
    const QString dir = root.filePath("ports");
    ASSERT_TRUE(ensurePortDirectory(dir));
    ASSERT_TRUE(QFile::link(root.filePath("nowhere"), dir + "/com2")); // dangling still counts

    EXPECT_EQ(devicePathForPort(1, dir, dev.path()), dev.filePath("ttyUSB0"));
    EXPECT_EQ(devicePathForPort(2, dir, dev.path()), dir + "/com2");
    EXPECT_EQ(devicePathForPort(3, dir, dev.path()), QString());
    EXPECT_EQ(devicePathForPort(0, dir, dev.path()), QString());

    // An unsafe directory is ignored altogether.
    QFile::setPermissions(dir, OwnerOnly | QFileDevice::WriteOther | QFileDevice::ExeOther);
    EXPECT_EQ(devicePathForPort(2, dir, dev.path()), dev.filePath("ttyS0"));
}

TEST(PortMap, ListLinesSkipCommentsAndBlanksAndKeepTheirNumbers) {
    QByteArray text = "# units of the second floor\r\n"
                      "\n"
                      "tcp://10.0.0.5:4001   bar # by the stage\r\n"
                      "   \t  \n"
                      "  /dev/ttyUSB0\n"
                      "#last";
    QBuffer file(&text);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<ListLine> lines = readListLines(file);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].number, 3);
    EXPECT_EQ(lines[0].text, "tcp://10.0.0.5:4001   bar");
    EXPECT_EQ(lines[1].number, 5);
    EXPECT_EQ(lines[1].text, "/dev/ttyUSB0");
}

} // namespace
