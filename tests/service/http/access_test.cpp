/*
 * Tests Access, which keeps SHA-256 hashes of access tokens with a role for each and checks
 * presented tokens against them. Access::addToken makes a token, appends its hash to a tokens file
 * and returns the token, while Access::load reads such a file and refuses any that others may read
 * or that holds a bad line. Access::check gives a token's role and counts failed guesses per
 * address, so that too many lock the address out for a time. The lock-out tests replace
 * Access::clock to control time.
 */
#include "service/http/access.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qrm::service {
namespace {

class AccessTest : public ::testing::Test {
protected:
    // Writes the file and only then sets its mode, so it has exactly `mode` whatever the process
    // umask is; the path is returned to build cases in one expression.
    QString write(const QString& name, const QByteArray& content, mode_t mode) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(AccessTest, AddTokenCreatesAPrivateFileWhoseTokensCheck) {
    const QString path = dir.filePath("new/folder/tokens.conf");
    const Result<QByteArray> staff = Access::addToken(path, Role::Staff);
    ASSERT_TRUE(staff.ok()) << staff.failure().message.toStdString();
    const Result<QByteArray> technician = Access::addToken(path, Role::Technician);
    ASSERT_TRUE(technician.ok());
    EXPECT_NE(*staff, *technician);
    // 43 is the length of 32 bytes written as unpadded base64 (256 bits / 6 rounded up), so this
    // bound admits that form or any longer one.
    EXPECT_GE(staff->size(), 43); // 32 random bytes

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_FALSE(content.contains(*staff)); // only its hash is kept
    // Each added token makes one line, and the file was new, so two tokens give exactly two
    // newlines.
    EXPECT_EQ(content.count('\n'), 2);

    Access access;
    ASSERT_TRUE(access.load(path).ok());
    EXPECT_TRUE(access.required());
    const QHostAddress peer("127.0.0.1");
    EXPECT_EQ(access.check(*staff, peer), Role::Staff);
    EXPECT_EQ(access.check(*technician, peer), Role::Technician);
    // A token short by its last character must fail, as must an empty one.
    EXPECT_EQ(access.check(staff->chopped(1), peer), std::nullopt);
    EXPECT_EQ(access.check({}, peer), std::nullopt);
}

TEST_F(AccessTest, AddTokenKeepsAHandWrittenFileWhole) {
    // The hand-written file ends without a newline, so the appended line must not run into the
    // staff line, or "one" would stop checking.
    const QString path = write("tokens.conf", "# venue\nstaff " + Access::hashOf("one"), 0600);
    const Result<QByteArray> added = Access::addToken(path, Role::Technician);
    ASSERT_TRUE(added.ok());
    Access access;
    ASSERT_TRUE(access.load(path).ok());
    EXPECT_EQ(access.check("one", QHostAddress::LocalHost), Role::Staff);
    EXPECT_EQ(access.check(*added, QHostAddress::LocalHost), Role::Technician);
    // Not to a file others may read.
    const QString open = write("open.conf", "", 0644);
    EXPECT_EQ(Access::addToken(open, Role::Staff).fault(), Fault::NoPermission);
}

TEST_F(AccessTest, LoadRefusesAFileOthersMayReadOrThatIsNotATokensFile) {
    const QByteArray good = "staff " + Access::hashOf("t") + "\n";
    struct Case {
        const char* name;
        QString path;
        Fault fault;
        // For permission faults this is the file's mode, for bad data the 1-based line at fault,
        // and 0 when the whole file is at fault, such as a folder, a missing file or a file with
        // no token.
        int number;
    };
    QDir(dir.path()).mkdir("folder");
    ::chmod(QFile::encodeName(dir.filePath("folder")).constData(), 0700);
    const std::vector<Case> cases = {
        {"readable by others", write("a", good, 0644), Fault::NoPermission, 0644},
        {"writable by group", write("b", good, 0620), Fault::NoPermission, 0620},
        {"a folder", dir.filePath("folder"), Fault::NotAFile, 0},
        {"missing", dir.filePath("missing"), Fault::Other, 0},
        {"unknown role", write("c", "# x\nboss " + Access::hashOf("t") + "\n", 0600), Fault::BadData, 2},
        {"token itself", write("d", "staff secret\n", 0600), Fault::BadData, 1},
        {"three words", write("e", good + "staff " + Access::hashOf("u") + " x\n", 0600), Fault::BadData, 2},
        {"no token", write("f", "# nothing yet\n", 0600), Fault::BadData, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Access access;
        const Result<> loaded = access.load(c.path);
        EXPECT_EQ(loaded.fault(), c.fault);
        EXPECT_EQ(loaded.failure().number, c.number);
        EXPECT_EQ(loaded.failure().subject, c.path);
        EXPECT_FALSE(loaded.failure().message.isEmpty());
        // A fresh Access whose load fails still demands no token.
        EXPECT_FALSE(access.required());
    }
    Access access;
    const Result<> readable = access.load(cases[0].path);
    EXPECT_TRUE(readable.failure().message.contains("0644")) << readable.failure().message.toStdString();
    // Owner read-only (0400) is accepted: only access by group or others is refused.
    EXPECT_TRUE(access.load(write("g", good, 0400)).ok());
}

// Ten failures at 5000, 12000 … 68000 ms never put more than nine in any 60000 ms window. At
// 75000, eight of them (19000 onward) plus five more make thirteen, over ten. The block then lasts
// to 134999 and is gone at 135001.
TEST_F(AccessTest, MoreThanTenFailuresAMinuteBlockAnAddressForAMinute) {
    const QString path = write("tokens.conf", "technician " + Access::hashOf("right") + "\n", 0600);
    Access access;
    ASSERT_TRUE(access.load(path).ok());
    qint64 now = 5000;
    access.clock = [&] { return now; };
    const QHostAddress guesser("192.0.2.7");
    const QHostAddress other("192.0.2.8");

    // Ten failures spread over more than a minute never block.
    for (int i = 0; i < 10; ++i) {
        access.check("wrong", guesser);
        now += 7000;
    }
    EXPECT_FALSE(access.blocked(guesser));
    for (int i = 0; i < 5; ++i)
        access.check("wrong", guesser);
    EXPECT_TRUE(access.blocked(guesser)); // more than ten within the last minute
    EXPECT_FALSE(access.blocked(other));
    // The block is per address: another address still checks fine.
    EXPECT_EQ(access.check("right", other), Role::Technician);

    now += 59999;
    EXPECT_TRUE(access.blocked(guesser));
    now += 2;
    EXPECT_FALSE(access.blocked(guesser));
}

TEST_F(AccessTest, TheLockOutCountsAnIpv6NetworkAsOneAndAMappedAddressAsItsIpv4) {
    const QString path = write("tokens.conf", "technician " + Access::hashOf("right") + "\n", 0600);
    struct Case {
        const char* name;
        const char* guesser;
        const char* sameHolder; // counted with the guesser
        const char* other;      // not
    };
    const std::vector<Case> cases = {
        {"IPv6 by its /64", "2001:db8:1:2::5", "2001:db8:1:2:ffff:ffff:ffff:1", "2001:db8:1:3::5"},
        {"IPv4-mapped IPv6 is IPv4", "::ffff:192.0.2.7", "192.0.2.7", "192.0.2.8"},
        {"IPv4 alone", "192.0.2.9", "::ffff:192.0.2.9", "192.0.2.10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Access access;
        ASSERT_TRUE(access.load(path).ok());
        // A fixed clock keeps all eleven failures in the same minute.
        access.clock = [] { return 5000; };
        // Six failures come from sameHolder and five from guesser, so neither alone passes ten;
        // both being blocked shows they share one count.
        for (int i = 0; i < 11; ++i)
            access.check("wrong", QHostAddress(i % 2 ? c.guesser : c.sameHolder));
        EXPECT_TRUE(access.blocked(QHostAddress(c.guesser)));
        EXPECT_TRUE(access.blocked(QHostAddress(c.sameHolder)));
        EXPECT_FALSE(access.blocked(QHostAddress(c.other)));
    }
}

TEST_F(AccessTest, ReadingTheFileAgainReplacesTheTokensOnlyWhenItIsGood) {
    const QString path = write("tokens.conf", "staff " + Access::hashOf("one") + "\n", 0600);
    Access access;
    ASSERT_TRUE(access.load(path).ok());
    // roleOfHash is looked up here with the raw SHA-256 digest of the token.
    const QByteArray one = QCryptographicHash::hash("one", QCryptographicHash::Sha256);
    const QByteArray two = QCryptographicHash::hash("two", QCryptographicHash::Sha256);
    EXPECT_EQ(access.roleOfHash(one), Role::Staff);

    write("tokens.conf", "technician " + Access::hashOf("two") + "\n", 0600);
    ASSERT_TRUE(access.load(path).ok());
    // A good reload replaces the tokens rather than adding to them, so "one" is gone.
    EXPECT_EQ(access.roleOfHash(one), std::nullopt);
    EXPECT_EQ(access.roleOfHash(two), Role::Technician);

    write("tokens.conf", "boss " + Access::hashOf("three") + "\n", 0600);
    EXPECT_FALSE(access.load(path).ok());
    EXPECT_EQ(access.roleOfHash(two), Role::Technician); // a bad file changes nothing
    // Checking the token itself also still works after the refused reload.
    EXPECT_EQ(access.check("two", QHostAddress::LocalHost), Role::Technician);
}

} // namespace
} // namespace qrm::service
