/*
 * Exercises PortLink::claim, which puts a comN link to a device file in a given directory, and the
 * removal of that link when the PortLink is destroyed. The fixture provides a temporary directory
 * and an existing device file. claim returns Linked, InUse or Failed and fills message with the
 * reason.
 */
#include "sim/port_link.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qrm::sim;

namespace {

class SimPortLink : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile(device).open(QIODevice::WriteOnly);
    }
    QString entry(int n) const { return dir.filePath(QStringLiteral("com%1").arg(n)); }

    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("device"));
    QString message;
};

// Leaving the inner block destroys the PortLink, which takes its link away.
TEST_F(SimPortLink, LinksAndRemovesItsOwnEntry) {
    {
        PortLink link;
        ASSERT_EQ(link.claim(dir.path(), 1, device, &message), PortLink::Result::Linked)
            << message.toStdString();
        EXPECT_EQ(QFileInfo(entry(1)).symLinkTarget(), device);
    }
    EXPECT_FALSE(QFileInfo(entry(1)).isSymLink());
}

// An entry replaced by another link while the PortLink lived is left in place at destruction, so
// its new owner keeps the port.
TEST_F(SimPortLink, LeavesAnEntryThatWasReplacedMeanwhile) {
    const QString other = dir.filePath(QStringLiteral("other"));
    {
        PortLink link;
        ASSERT_EQ(link.claim(dir.path(), 1, device, &message), PortLink::Result::Linked);
        ASSERT_TRUE(QFile::remove(entry(1)));
        ASSERT_TRUE(QFile::link(other, entry(1)));
    }
    EXPECT_TRUE(QFileInfo(entry(1)).isSymLink());
}

// A plain file at the entry is refused and left untouched.
TEST_F(SimPortLink, RefusesAnEntryThatIsNotALink) {
    QFile(entry(9)).open(QIODevice::WriteOnly);
    PortLink link;
    EXPECT_EQ(link.claim(dir.path(), 9, device, &message), PortLink::Result::InUse);
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("port 9 is taken by %1, which is not a link").arg(entry(9))))
        << message.toStdString();
    EXPECT_TRUE(QFileInfo(entry(9)).isFile());
}

TEST_F(SimPortLink, MissingDirectoryIsAFailureThatSaysWhatToDo) {
    PortLink link;
    EXPECT_EQ(link.claim(dir.filePath(QStringLiteral("absent")), 1, device, &message),
              PortLink::Result::Failed);
    EXPECT_TRUE(message.contains(QLatin1String("check that the port directory"))) << message.toStdString();
}

} // namespace
