// Saving and importing the configuration file when the file system is hostile: read-only, full, the file
// swapped by someone else, and files that are huge, binary, special or unreadable.

#include "params/factory_defaults.h"
#include "tests/reliability/scratch_mount.h"
#include "transfer/config_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <ostream>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qrm::params;
using namespace qrm::transfer;

namespace {

PresetStore factoryStore() {
    PresetStore store;
    LoadParamAddresses(store);
    LoadFactoryDefaults(store);
    return store;
}

PresetStore editedStore() {
    PresetStore store = factoryStore();
    store.setValue(Bank::Music, 2, 5, 77);
    store.device.exciter = true;
    return store;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// Everything in a folder but the names given.
QStringList othersIn(const QString& dir, const QStringList& expected) {
    QStringList out = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : expected)
        out.removeAll(name);
    return out;
}

class SaveTest : public ::testing::Test {
protected:
    // A file saved earlier with factory values; a failed save must leave exactly these bytes.
    void saveOld(const QString& path) {
        ASSERT_TRUE(saveConfig(path, factoryStore()));
        old_ = readAll(path);
        ASSERT_FALSE(old_.isEmpty());
    }
    void expectFailedAndOldIntact(const ProfileStatus& status, const QString& path) {
        EXPECT_FALSE(status);
        EXPECT_FALSE(status.message.isEmpty());
        EXPECT_EQ(readAll(path), old_);
        EXPECT_EQ(othersIn(QFileInfo(path).path(), {QFileInfo(path).fileName()}), QStringList{})
            << "no temporary file left behind";
    }
    QByteArray old_;
};

} // namespace

TEST_F(SaveTest, ReadOnlyFolderFailsAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.txt");
    saveOld(path);
    if (geteuid() == 0)
        GTEST_SKIP()
            << "root writes into folders without write permission; the read-only mount case covers it";
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const ProfileStatus status = saveConfig(path, editedStore());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    expectFailedAndOldIntact(status, path);
}

TEST_F(SaveTest, ReadOnlyFileSystemFailsAndKeepsTheOldFile) {
    qrm::test::ScratchMount disk(256);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs CAP_SYS_ADMIN)";
    const QString path = disk.filePath("settings.txt");
    saveOld(path);
    ASSERT_TRUE(disk.makeReadOnly());
    expectFailedAndOldIntact(saveConfig(path, editedStore()), path);
}

TEST_F(SaveTest, FullDiskFailsAndKeepsTheOldFile) {
    qrm::test::ScratchMount disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs CAP_SYS_ADMIN); the file-size limit case of the "
                        "profile tests stands in";
    const QString path = disk.filePath("settings.txt");
    saveOld(path);
    // Fill the disk to its last byte.
    QFile filler(disk.filePath("filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(512, 'x');
    while (filler.write(block) == block.size()) {
    }
    filler.close();

    const ProfileStatus status = saveConfig(path, editedStore());
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.message.isEmpty());
    EXPECT_EQ(readAll(path), old_);
    EXPECT_EQ(othersIn(disk.path(), {"settings.txt", "filler"}), QStringList{}) << "no temporary file left";
}

TEST_F(SaveTest, ATargetThatIsAFolderFailsAndIsLeftAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.txt");
    ASSERT_TRUE(QDir(dir.path()).mkdir("settings.txt"));
    ASSERT_TRUE(writeFile(path + "/inside", "keep"));
    const ProfileStatus status = saveConfig(path, editedStore());
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.message.isEmpty());
    EXPECT_EQ(readAll(path + "/inside"), "keep");
}

// Another program keeps replacing the file (as an editor saving its own copy does) while the panel saves
// over it again and again: after every save the file is one whole version, never a mixture, and once both
// are done no temporary file is left.
TEST_F(SaveTest, AFileReplacedWhileSavingIsAlwaysOneWholeVersion) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.txt");
    const QByteArray theirs = "[Main]\r\nType=QRM-460\r\nMusic0.0=1\r\n; written by another program\r\n";
    ASSERT_TRUE(saveConfig(path, factoryStore()));

    std::atomic<bool> stop = false;
    std::atomic<int> replaced = 0;
    std::thread other([&] {
        const QByteArray staging = QFile::encodeName(dir.filePath("other.tmp"));
        const QByteArray target = QFile::encodeName(path);
        while (!stop) {
            writeFile(dir.filePath("other.tmp"), theirs);
            if (std::rename(staging.constData(), target.constData()) == 0)
                ++replaced;
        }
    });
    const PresetStore ours = editedStore();
    int saved = 0;
    for (int i = 0; i < 30; ++i) {
        const ProfileStatus status = saveConfig(path, ours);
        if (status)
            ++saved;
        else
            EXPECT_FALSE(status.message.isEmpty());
        const QByteArray now = readAll(path);
        PresetStore imported = factoryStore();
        // Either their whole file (which lacks most keys) or ours on top of theirs: always readable.
        ASSERT_TRUE(now.startsWith("[Main]\r\nType=QRM-460\r\n")) << now.left(80).toStdString();
        ASSERT_TRUE(now.endsWith("\r\n"));
        if (now != theirs) {
            ASSERT_EQ(importConfig(path, imported).status, ImportStatus::Imported);
        }
    }
    stop = true;
    other.join();
    EXPECT_GT(saved, 0);
    EXPECT_GT(replaced.load(), 0);
    EXPECT_EQ(othersIn(dir.path(), {"settings.txt", "other.tmp"}), QStringList{});
}

namespace {

// What one import did, run in a child process so that a hang or a memory blow-up cannot take the test
// runner down with it.
struct ImportRun {
    bool finished = false; // false: killed by the guard alarm (a hang) or crashed
    int status = -1;       // ImportStatus
    bool messageShown = false;
    bool storeUnchanged = false;
    long peakGrowthKb = 0; // resident memory the import added at its peak
};

long residentKb() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The child's result travels as a few integers; a guard alarm ends a child that hangs.
ImportRun importInChild(const QString& path, unsigned guardSeconds = 60) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(guardSeconds);
        const PresetStore before = factoryStore();
        PresetStore store = before;
        const long start = residentKb();
        const ImportOutcome outcome = importConfig(path, store);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long result[4] = {static_cast<long>(outcome.status), outcome.message.isEmpty() ? 0L : 1L,
                                store == before ? 1L : 0L, usage.ru_maxrss - start};
        [[maybe_unused]] const auto written = write(fds[1], result, sizeof result);
        _exit(0);
    }
    close(fds[1]);
    long result[4] = {};
    const bool got = read(fds[0], result, sizeof result) == static_cast<ssize_t>(sizeof result);
    close(fds[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ImportRun run;
    run.finished = got && WIFEXITED(wstatus);
    run.status = static_cast<int>(result[0]);
    run.messageShown = result[1] != 0;
    run.storeUnchanged = result[2] != 0;
    run.peakGrowthKb = result[3];
    return run;
}

// A configuration file is about 3 KB; reading any file must stay far below this.
constexpr long kMemoryBoundKb = 64 * 1024;

struct HostileFile {
    const char* name;
    std::function<bool(const QString& path)> make; // false: cannot be made here (skip)
};

bool writeRepeated(const QString& path, const QByteArray& head, const QByteArray& unit, qint64 total) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(head) != head.size())
        return false;
    QByteArray chunk;
    while (chunk.size() < (1 << 20))
        chunk += unit;
    for (qint64 done = head.size(); done < total; done += chunk.size()) {
        if (f.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

void PrintTo(const HostileFile& file, std::ostream* out) {
    *out << file.name;
}

class HostileImport : public ::testing::TestWithParam<HostileFile> {
protected:
    QTemporaryDir dir;
};

} // namespace

// Each import ends, with a message, the store untouched, and memory bounded by a small constant rather
// than by the file's size.
TEST_P(HostileImport, EndsWithAMessageAndChangesNothing) {
    const QString path = dir.filePath("hostile.txt");
    if (!GetParam().make(path))
        GTEST_SKIP() << "cannot make this kind of file here";
    const ImportRun run = importInChild(path);
    ASSERT_TRUE(run.finished) << "the import hung or crashed";
    EXPECT_NE(run.status, static_cast<int>(ImportStatus::Imported));
    EXPECT_TRUE(run.messageShown);
    EXPECT_TRUE(run.storeUnchanged);
    EXPECT_LT(run.peakGrowthKb, kMemoryBoundKb) << "KB at the peak";
    std::printf("peak memory growth: %ld KB\n", run.peakGrowthKb);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileImport,
    ::testing::Values(HostileFile{"binary",
                                  [](const QString& path) {
                                      QByteArray noise(1 << 20, '\0');
                                      for (int i = 0; i < noise.size(); ++i)
                                          noise[i] = static_cast<char>((i * 2654435761u) >> 13);
                                      return writeFile(path, noise);
                                  }},
                      HostileFile{"folder", [](const QString& path) { return QDir().mkdir(path); }},
                      HostileFile{"unreadable",
                                  [](const QString& path) {
                                      // Root reads it anyway, so there is nothing to test.
                                      return geteuid() != 0 &&
                                             writeFile(path, "[Main]\r\nType=QRM-460\r\n") &&
                                             QFile::setPermissions(path, QFile::WriteOwner);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that once hung the import or grew its memory with their size: a FIFO with no writer, one huge
// line, and a file of 100 MB.
INSTANTIATE_TEST_SUITE_P(
    LargeOrSpecial, HostileImport,
    ::testing::Values(HostileFile{"fifo",
                                  [](const QString& path) {
                                      return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
                                  }},
                      HostileFile{"ten_megabyte_line",
                                  [](const QString& path) {
                                      return writeRepeated(path, "[Main]\r\nType=QRM-460\r\nMusic0.0=", "7",
                                                           10 << 20);
                                  }},
                      HostileFile{"hundred_megabytes",
                                  [](const QString& path) {
                                      return writeRepeated(path, "[Main]\r\nType=QRM-460\r\n", "Junk=0\r\n",
                                                           100 << 20);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });
