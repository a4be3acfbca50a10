/*
 * Tests how port numbers 1 to 12 become device paths or network addresses: ports.conf first, then
 * com<n> entries in the port directory, then the machine's serial devices in a fixed order, with
 * --port narrowing the set. The port directory counts only when no one but its owner can write it.
 * ports.conf is read again at each lookup, and bad lines are skipped but recorded with their line
 * number and Fault. The PortsConf fixture points XDG_RUNTIME_DIR and XDG_CONFIG_HOME at temporary
 * folders and lifts the port restriction after each test.
 */
#include "link/port_map.h"

#include "i18n/fault_text.h"
#include "tests/link/link_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace qrm::link;

namespace {

// An ASSERT failure here returns only from touch, not from the calling test.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// rwx for the owner alone, the 700 that the unsafe-folder text names.
constexpr auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// A folder writable by group or others is refused by both calls; ensurePortDirectory reports
// UnsafePortFolder for it instead of succeeding.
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

// Only names with a number after the family prefix count, so ttyUSBx and tty are left out. USB
// comes before ACM before S, and within a family numbers compare as numbers, putting ttyUSB2
// before ttyUSB10.
TEST(PortMap, MachineDevicesInFamilyThenNumericOrder) {
    QTemporaryDir dev;
    for (const char* name : {"ttyS1", "ttyUSB10", "ttyACM0", "ttyS0", "ttyUSB2", "ttyUSBx", "tty", "ttyS10"})
        touch(dev.filePath(name));
    const QStringList expected{dev.filePath("ttyUSB2"), dev.filePath("ttyUSB10"), dev.filePath("ttyACM0"),
                               dev.filePath("ttyS0"),   dev.filePath("ttyS1"),    dev.filePath("ttyS10")};
    EXPECT_EQ(machineSerialDevices(dev.path()), expected);
}

// A port without a directory entry takes the machine device of the same rank: port 1 gets the
// first (ttyUSB0) and port 2 the second (ttyS0) once the directory is ignored. Port 3 has no third
// device and port 0 is no port, so both give an empty path.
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

// Whole-line and trailing # comments and blank or whitespace-only lines are dropped. Each kept
// line is trimmed but keeps its inner spaces, and number is its 1-based place in the file, 3 and 5
// here.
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

// ports.conf comes before the port directory and the devices; --port narrows every scan to one port.
class PortsConf : public ::testing::Test {
protected:
    // restrictPorts with empty text lifts any restriction, which outlives the test that set it;
    // the result is discarded.
    void TearDown() override { static_cast<void>(qrm::link::restrictPorts(QString())); }
    qrm::test::PortDirectory dir;
    qrm::test::ConfigHome config;
};

TEST_F(PortsConf, EntriesComeBeforeThePortDirectoryAndBadLinesAreSkipped) {
    config.writePorts(QStringLiteral("# the rooms\n"
                                     "3 = tcp://10.0.4.21:4001   # room 3\n"
                                     "4=rfc2217://127.0.0.1:2217\r\n"
                                     "5 = /dev/ttyUSB7\n"
                                     "13 = tcp://127.0.0.1:1\n"
                                     "6 = udp://127.0.0.1:1\n"
                                     "garbage\n"));
    using qrm::link::portAddressForPort;
    EXPECT_EQ(portAddressForPort(3), QStringLiteral("tcp://10.0.4.21:4001"));
    EXPECT_EQ(portAddressForPort(4), QStringLiteral("rfc2217://127.0.0.1:2217"));
    EXPECT_EQ(portAddressForPort(5), QStringLiteral("/dev/ttyUSB7"));
    EXPECT_EQ(portAddressForPort(6), dir.path() + QStringLiteral("/com6"))
        << "a bad entry leaves the port as it was";
    EXPECT_EQ(portAddressForPort(1), dir.path() + QStringLiteral("/com1"));
    QList<qrm::link::PortsConfProblem> problems;
    qrm::link::readPortsConf(qrm::link::portsConfPath(), &problems);
    ASSERT_EQ(problems.size(), 3);
    EXPECT_EQ(problems[0].line, 5);
    EXPECT_EQ(problems[0].why.fault, qrm::Fault::NotAPortEntry);
    EXPECT_EQ(problems[1].line, 6);
    EXPECT_EQ(problems[1].why.fault, qrm::Fault::UnknownScheme);
    EXPECT_EQ(problems[2].why.subject, QStringLiteral("garbage"));

    // Read at each scan: a changed file counts at once.
    config.writePorts(QStringLiteral("3 = tcp://127.0.0.1:4002\n"));
    EXPECT_EQ(portAddressForPort(3), QStringLiteral("tcp://127.0.0.1:4002"));
    EXPECT_EQ(portAddressForPort(4), dir.path() + QStringLiteral("/com4"));
}

TEST_F(PortsConf, EachBadLineIsToldWithItsNumberAndTheFirstEntryOfANumberStands) {
    config.writePorts(QStringLiteral("2 = tcp://\n"
                                     "3 = tcp://127.0.0.1:4001\n"
                                     "3 = tcp://127.0.0.1:4002\n"
                                     "4 = tcp://127.0.0.1 :4003\n"
                                     "5 = tcp://127.0.0.1:4004\x07\n"));
    const qrm::link::PortsConf conf = qrm::link::loadPortsConf();
    EXPECT_EQ(conf.entries, (QMap<int, QString>{{3, QStringLiteral("tcp://127.0.0.1:4001")}}));
    ASSERT_EQ(conf.problems.size(), 4);
    const struct {
        int line;
        qrm::Fault fault;
    } expected[] = {{1, qrm::Fault::BadNetworkAddress},
                    {3, qrm::Fault::PortGivenTwice},
                    {4, qrm::Fault::AddressCharacters},
                    {5, qrm::Fault::AddressCharacters}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(conf.problems[i].line, expected[i].line) << i;
        EXPECT_EQ(conf.problems[i].why.fault, expected[i].fault) << i;
    }
    EXPECT_EQ(qrm::i18n::faultText(conf.problems[1].why), QStringLiteral("端口 3 已在第 2 行给出"));
    EXPECT_TRUE(qrm::i18n::faultText(conf.problems[3].why).contains(QStringLiteral("\\x07")))
        << "a control character is shown, not passed on";
}

// ports.conf is read as an imported file is: a FIFO never blocks, a huge file is not read at all.
TEST_F(PortsConf, FifoOrHugeFileIsRefusedAtOnce) {
    const QString path = qrm::link::portsConfPath();
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Should the read block in open(), a writer that comes late lets it go on, and the test fails instead
    // of hanging.
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    std::thread rescue([&] {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, std::chrono::milliseconds(1500), [&] { return finished; }))
            ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
    });
    QElapsedTimer clock;
    clock.start();
    const qrm::link::PortsConf fifo = qrm::link::loadPortsConf();
    const qint64 took = clock.elapsed();
    {
        const std::lock_guard<std::mutex> lock(m);
        finished = true;
    }
    cv.notify_all();
    rescue.join();
    EXPECT_LT(took, 1000);
    ASSERT_EQ(fifo.problems.size(), 1);
    EXPECT_EQ(fifo.problems[0].line, 0);
    EXPECT_EQ(fifo.problems[0].why.fault, qrm::Fault::ListNotAFile);
    EXPECT_EQ(qrm::link::portAddressForPort(1), dir.path() + QStringLiteral("/com1"));

    QFile::remove(path);
    {
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        huge.write("1 = tcp://127.0.0.1:4001\n");
        // 100 MiB is far past the 64 KiB limit that the problem carries in number, so even the
        // valid first line is never read and no entries result.
        ASSERT_TRUE(huge.resize(100 * 1024 * 1024)); // sparse: costs no disk
    }
    const qrm::link::PortsConf large = qrm::link::loadPortsConf();
    EXPECT_TRUE(large.entries.isEmpty());
    ASSERT_EQ(large.problems.size(), 1);
    EXPECT_EQ(large.problems[0].why.fault, qrm::Fault::ListTooLarge);
    EXPECT_EQ(large.problems[0].why.number, 64 * 1024);

    QFile::remove(path);
    EXPECT_TRUE(qrm::link::loadPortsConf().problems.isEmpty()) << "no list is no problem";
}

// A port number keeps that port alone, still looked up through ports.conf. An address becomes port
// 1 and leaves every other port empty. A number past 12 or a bad address is refused and keeps the
// earlier restriction.
TEST_F(PortsConf, PortOptionKeepsOnePort) {
    config.writePorts(QStringLiteral("3 = tcp://10.0.4.21:4001\n"));
    using qrm::link::portAddressForPort;
    ASSERT_TRUE(qrm::link::restrictPorts(QStringLiteral("3")));
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(portAddressForPort(n).isEmpty(), n != 3) << n;
    EXPECT_EQ(portAddressForPort(3), QStringLiteral("tcp://10.0.4.21:4001"));

    ASSERT_TRUE(qrm::link::restrictPorts(QStringLiteral("rfc2217://127.0.0.1:2217")));
    EXPECT_EQ(portAddressForPort(1), QStringLiteral("rfc2217://127.0.0.1:2217"));
    for (int n = 2; n <= 12; ++n)
        EXPECT_TRUE(portAddressForPort(n).isEmpty()) << n;

    EXPECT_EQ(qrm::link::restrictPorts(QStringLiteral("13")).fault(), qrm::Fault::PortNumberRange);
    EXPECT_EQ(qrm::link::restrictPorts(QStringLiteral("tcp://nohost")).fault(),
              qrm::Fault::BadNetworkAddress);
    EXPECT_EQ(qrm::link::portRestriction(), QStringLiteral("rfc2217://127.0.0.1:2217"))
        << "a bad option changes nothing";
}

} // namespace
