// The port directory and its entries when they are not what they should be: a directory someone else
// could have prepared, and com<n> entries that lead to things that are not serial ports.

#include "link/link_port.h"
#include "link/port_map.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace qrm::link;

namespace {

constexpr auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr uid_t Nobody = 65534;

bool touch(const QString& path, const QByteArray& content = {}) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

struct DirectoryCase {
    const char* name;
    std::function<bool(const QString& dir)> spoil; // false: cannot be done here (skip)
};

class SpoiltPortDirectory : public ::testing::TestWithParam<DirectoryCase> {};

} // namespace

// A directory that does not qualify is passed over entirely: its com<n> entries are never used and the
// ports are the machine's own (here a fake /dev holding one device).
TEST_P(SpoiltPortDirectory, IsIgnored) {
    QTemporaryDir root, dev;
    ASSERT_TRUE(touch(dev.filePath("ttyUSB0")));
    const QString dir = root.filePath("qrm460");
    ASSERT_TRUE(ensurePortDirectory(dir));
    ASSERT_TRUE(QFile::link(root.filePath("unit"), dir + "/com1"));
    ASSERT_EQ(devicePathForPort(1, dir, dev.path()), dir + "/com1") << "usable before it is spoilt";

    if (!GetParam().spoil(dir))
        GTEST_SKIP() << "only root can hand the directory to someone else";
    EXPECT_FALSE(portDirectoryUsable(dir));
    EXPECT_EQ(devicePathForPort(1, dir, dev.path()), dev.filePath("ttyUSB0"));
    EXPECT_EQ(devicePathForPort(2, dir, dev.path()), QString());
    EXPECT_FALSE(ensurePortDirectory(dir));
}

INSTANTIATE_TEST_SUITE_P(
    Ports, SpoiltPortDirectory,
    ::testing::Values(DirectoryCase{"owned_by_nobody",
                                    [](const QString& dir) {
                                        return geteuid() == 0 && lchown(QFile::encodeName(dir).constData(),
                                                                        Nobody, Nobody) == 0;
                                    }},
                      DirectoryCase{"group_writable",
                                    [](const QString& dir) {
                                        return QFile::setPermissions(
                                            dir, OwnerOnly | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
                                    }},
                      DirectoryCase{"others_writable",
                                    [](const QString& dir) {
                                        return QFile::setPermissions(
                                            dir, OwnerOnly | QFileDevice::WriteOther | QFileDevice::ExeOther);
                                    }},
                      DirectoryCase{"sticky_and_world_writable",
                                    [](const QString& dir) {
                                        return chmod(QFile::encodeName(dir).constData(), 01777) == 0;
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// A private port directory whose com1 leads to the entry under test; the other ports lead nowhere, so
// nothing here can reach a real serial device of the machine.
class PortEntryTest : public ::testing::Test {
protected:
    PortEntryTest() {
        saved_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", root_.path().toLocal8Bit());
        EXPECT_TRUE(ensurePortDirectory(portDirectory()));
        for (int n = 2; n <= 12; ++n)
            QFile::link(root_.filePath("absent"), portDirectory() + QStringLiteral("/com%1").arg(n));
    }
    ~PortEntryTest() override { qputenv("XDG_RUNTIME_DIR", saved_); }

    void pointCom1At(const QString& target) { ASSERT_TRUE(QFile::link(target, portDirectory() + "/com1")); }
    QString target(const QString& name) const { return root_.filePath(name); }

private:
    QTemporaryDir root_;
    QByteArray saved_;
};

struct EntryCase {
    const char* name;
    std::function<QString(const QString& dir)> make; // the entry's target
};

class NotASerialPort : public PortEntryTest, public ::testing::WithParamInterface<EntryCase> {};

} // namespace

TEST_P(NotASerialPort, DoesNotOpenAndIsLeftUntouched) {
    const QString path = GetParam().make(target("x"));
    ASSERT_FALSE(path.isEmpty());
    pointCom1At(path);
    QFileInfo before(path);
    const QByteArray content = before.isFile() ? QByteArray("not a serial port\n") : QByteArray();
    if (before.isFile()) {
        ASSERT_TRUE(touch(path, content));
    }

    LinkPort port;
    const bool opened = port.OpenPort(1).ok();
    EXPECT_FALSE(opened) << "opened " << path.toStdString() << " as a serial port";
    if (opened) {
        // What the panel would do next; it must still leave the file as it was.
        port.ConfigurePort();
        port.write(QByteArray::fromHex("CDE20000006E"));
        port.ClosePort();
    }
    EXPECT_FALSE(port.isOpen());
    if (before.isFile()) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), content);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ports, NotASerialPort,
    ::testing::Values(EntryCase{"regular_file", [](const QString& p) { return touch(p) ? p : QString(); }},
                      EntryCase{"empty_regular_file",
                                [](const QString& p) { return touch(p) ? p : QString(); }},
                      EntryCase{"folder", [](const QString& p) { return QDir().mkdir(p) ? p : QString(); }},
                      EntryCase{"fifo",
                                [](const QString& p) {
                                    return mkfifo(QFile::encodeName(p).constData(), 0600) == 0 ? p
                                                                                               : QString();
                                }},
                      EntryCase{"dev_null", [](const QString&) { return QStringLiteral("/dev/null"); }},
                      EntryCase{"dangling", [](const QString& p) { return p + ".missing"; }}),
    [](const auto& info) { return std::string(info.param.name); });
