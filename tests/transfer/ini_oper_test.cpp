#include "transfer/ini_oper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <tuple>
#include <unistd.h>

using namespace qrm::transfer;

namespace {

class ProfileFileTest : public ::testing::Test {
protected:
    QByteArray read() const {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    void write(const QByteArray& content) const {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QStringList filesInDir() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    QString path = dir.filePath("profile.txt");
    Ini_Oper ini{path, "Main"};
};

} // namespace

TEST_F(ProfileFileTest, NamesMatchRegardlessOfCaseWithEitherLineEnding) {
    for (const QByteArray& nl : {QByteArray("\r\n"), QByteArray("\n")}) {
        write("; comment" + nl + "[Other]" + nl + "Type=other" + nl + "[ main ]" + nl +
              "  type =  QRM-460  " + nl + "Empty=" + nl + "Music0.0=7");
        EXPECT_EQ(ini.ReadProfileValue("TYPE"), "QRM-460");
        EXPECT_EQ(ini.ReadProfileValue("type", "OTHER"), "other");
        EXPECT_EQ(ini.ReadProfileValue("music0.0"), "7"); // last line without an ending
        EXPECT_EQ(ini.ReadProfileValue("Empty", {}, "d"), "");
        EXPECT_EQ(ini.ReadProfileValue("Missing", {}, "d"), "d");
        EXPECT_EQ(ini.ReadProfileValue("Type", "Nowhere", "d"), "d");
    }
}

TEST_F(ProfileFileTest, LongValuesAreCutAndThePathReadsAsAValue) {
    ASSERT_TRUE(ini.WriteProfileValue("Long", QString(300, 'x')));
    EXPECT_EQ(ini.ReadProfileValue("Long"), QString(249, 'x'));
    // Blanks the cut leaves at the end are dropped, as around any value; a whole character is never split.
    ASSERT_TRUE(ini.WriteProfileValue("Padded", "5" + QString(300, ' ') + "x"));
    EXPECT_EQ(ini.ReadProfileValue("Padded"), "5");
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E"); // one character, two UTF-16 units
    ASSERT_TRUE(ini.WriteProfileValue("Wide", QString(248, 'x') + clef));
    EXPECT_EQ(ini.ReadProfileValue("Wide"), QString(248, 'x'));
    EXPECT_EQ(ProfileDocument(read()).value("main", "padded"), "5");
    // The path is no marker of a missing key here: a value equal to it is still a value.
    ASSERT_TRUE(ini.WriteProfileValue("Self", path));
    EXPECT_EQ(ini.ReadProfileValue("Self", {}, "d"), path);
}

TEST_F(ProfileFileTest, MissingFileReadsDefaultsAndIsCreatedWithCrLf) {
    EXPECT_EQ(ini.ReadProfileValue("Type", {}, "NULL"), "NULL");
    ASSERT_TRUE(ini.WriteProfileValue("Type", "QRM-460"));
    ASSERT_TRUE(ini.WriteProfileValue("Music0.0", 255));
    ASSERT_TRUE(ini.WriteProfileValue("type", "X")); // replaced in place, the key keeps its spelling
    EXPECT_EQ(read(), "[Main]\r\nType=X\r\nMusic0.0=255\r\n");
}

TEST_F(ProfileFileTest, WritesKeepTheRestOfTheFileByteForByte) {
    write("\xEF\xBB\xBF; kept\n[Main]\nType = old ; note\nOther=1\n\n# tail "
          "comment\n[Extra]\nK=v\n\n[Last]\nZ=1");
    ASSERT_TRUE(ini.WriteProfileValues({{"type", "QRM-460"}, {"New", "5"}}));
    ASSERT_TRUE(ini.WriteProfileValue("Y", "2", "last"));
    ASSERT_TRUE(ini.WriteProfileValue("A", "3", "Fresh"));
    EXPECT_EQ(read(),
              "\xEF\xBB\xBF; kept\n[Main]\nType =QRM-460\nOther=1\nNew=5\n\n# tail comment\n[Extra]\nK=v\n\n"
              "[Last]\nZ=1\nY=2\n[Fresh]\nA=3\n");
    EXPECT_EQ(ini.ReadProfileValue("NEW"), "5");
}

TEST_F(ProfileFileTest, InvalidEntriesAreRefusedAndNothingIsWritten) {
    write("[Main]\r\nA=1\r\n");
    for (const auto& [key, value] : std::vector<std::pair<QString, QString>>{
             {"", "1"},
             {"a=b", "1"},
             {"[x", "1"},
             {"k", "two\nlines"},
             {"k", " padded"},
             // Read as a byte order mark and dropped: only the file's first bytes can be one.
             {QChar(0xFEFF) + QString("k"), "1"},
             {"k", QChar(0xFEFF) + QString("x")}}) {
        const qrm::Result<> status = ini.WriteProfileValues({{"B", "2"}, {key, value}});
        EXPECT_FALSE(status) << key.toStdString();
        EXPECT_FALSE(status.failure().message.isEmpty());
    }
    EXPECT_FALSE(ini.WriteProfileValue("k", "1", QChar(0xFEFF) + QString("Main")));
    EXPECT_EQ(read(), "[Main]\r\nA=1\r\n");
}

TEST_F(ProfileFileTest, AFailedWriteIsReportedAndLeavesTheOldFileWhole) {
    const QByteArray old = "[Main]\r\nA=1\r\n";
    write(old);
    // A file-size limit stands in for a full disk: the temporary file cannot be completed.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const qrm::Result<> status = ini.WriteProfileValue("Long", QString(200, 'x'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(status);
    EXPECT_FALSE(status.failure().message.isEmpty());
    EXPECT_EQ(read(), old);
    EXPECT_EQ(filesInDir(), QStringList{"profile.txt"}); // no temporary file left behind
}

TEST_F(ProfileFileTest, ReadOnlyFolderFailsTheWrite) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const QByteArray old = "[Main]\r\nA=1\r\n";
    write(old);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const qrm::Result<> status = ini.WriteProfileValue("A", "2");
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(status);
    EXPECT_EQ(read(), old);
}

TEST_F(ProfileFileTest, AnUnreadableFileIsNotOverwritten) {
    ASSERT_TRUE(QDir().mkdir(path)); // a folder where the file should be
    EXPECT_FALSE(ini.WriteProfileValue("A", "1"));
    EXPECT_EQ(ini.ReadProfileValue("A", {}, "d"), "d");
}

// Reading many keys at once finds for each exactly what reading it alone finds: the first section of the
// name, in it the first line of the key, names in any case (also a letter whose other case is not ASCII),
// values cut as every reader cuts them.
TEST(ProfileDocumentValues, ManyKeysReadAsEachAlone) {
    const QByteArray kelvin = QString(QChar(0x212A)).toUtf8(); // KELVIN SIGN: k regardless of case
    const QByteArray cases[] = {
        "",
        "Type=outside\r\n[Main]\r\nType=QRM-460\r\ntype=second\r\nLOCK=1\r\n[main]\r\nMute=second "
        "section\r\n",
        "\xEF\xBB\xBF[ MAIN ]\nmute = 1 \n;Lock=comment\n#EX=comment\n[Other]\nEX=other\nlock=2",
        "[Main]\nLoc" + kelvin + "=kelvin\nlock=ascii\nKey[=x\n =no name\nEX=" + QByteArray(300, '7') + "\n",
        "[Main\nType=no header\n[Main]x\nType=header with a tail\n[Main]\nType=second header\n",
    };
    const ProfileKeys keys({"Type", "LOCK", "Mute", "EX", "lock", "Missing", "", "Key["});
    for (const QByteArray& content : cases) {
        const ProfileDocument document(content);
        for (const QString section : {"Main", "other", "Nowhere"}) {
            const std::vector<std::optional<QString>> all = document.values(section, keys);
            ASSERT_EQ(all.size(), keys.names().size());
            for (std::size_t i = 0; i < all.size(); ++i)
                EXPECT_EQ(all[i], document.value(section, keys.names()[i]))
                    << content.toStdString() << " [" << section.toStdString() << "] "
                    << keys.names()[i].toStdString();
        }
    }
}
