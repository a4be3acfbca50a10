// Saving and importing the configuration file when the file system is hostile: read-only, full, the file
// swapped by someone else, and files that are huge, binary, special or unreadable.

#include "params/factory_defaults.h"
#include "tests/reliability/scratch_mount.h"
#include "transfer/config_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qrm::params;
using namespace qrm::transfer;
using qrm::Failure;
using qrm::Fault;
using qrm::Result;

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
    void expectFailedAndOldIntact(const Result<>& status, const QString& path) {
        EXPECT_FALSE(status);
        EXPECT_FALSE(status.failure().message.isEmpty());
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
    const Result<> status = saveConfig(path, editedStore());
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

    const Result<> status = saveConfig(path, editedStore());
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.failure().message.isEmpty());
    EXPECT_EQ(readAll(path), old_);
    EXPECT_EQ(othersIn(disk.path(), {"settings.txt", "filler"}), QStringList{}) << "no temporary file left";
}

TEST_F(SaveTest, ATargetThatIsAFolderFailsAndIsLeftAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.txt");
    ASSERT_TRUE(QDir(dir.path()).mkdir("settings.txt"));
    ASSERT_TRUE(writeFile(path + "/inside", "keep"));
    const Result<> status = saveConfig(path, editedStore());
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.failure().message.isEmpty());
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
        const Result<> status = saveConfig(path, ours);
        if (status)
            ++saved;
        else
            EXPECT_FALSE(status.failure().message.isEmpty());
        const QByteArray now = readAll(path);
        PresetStore imported = factoryStore();
        // Either their whole file (which lacks most keys) or ours on top of theirs: always readable.
        ASSERT_TRUE(now.startsWith("[Main]\r\nType=QRM-460\r\n")) << now.left(80).toStdString();
        ASSERT_TRUE(now.endsWith("\r\n"));
        if (now != theirs) {
            ASSERT_TRUE(importConfig(path, imported));
        }
    }
    stop = true;
    other.join();
    EXPECT_GT(saved, 0);
    EXPECT_GT(replaced.load(), 0);
    EXPECT_EQ(othersIn(dir.path(), {"settings.txt", "other.tmp"}), QStringList{});
}

namespace {

// What a check and a save said, from a child process: there it may give up root or take a file-size
// limit without touching the test runner.
struct Refusal {
    bool finished = false;
    Fault checked = Fault::None; // checkConfigWritable
    Fault saved = Fault::None;   // saveConfig
    int osError = 0;             // of the save
    bool osTextLogged = false;   // the save's message holds the system's own words for its errno
};

constexpr uid_t kNobody = 65534;

Refusal refusalInChild(const QString& path, bool unprivileged, rlim_t sizeLimit) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(60);
        if (unprivileged && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(1);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = std::min(limit.rlim_cur, sizeLimit);
        setrlimit(RLIMIT_FSIZE, &limit);
        const Result<> checked = checkConfigWritable(path);
        const Result<> saved = saveConfig(path, editedStore());
        const int result[4] = {
            static_cast<int>(checked.fault()), static_cast<int>(saved.fault()), saved.failure().osError,
            saved.failure().message.contains(qt_error_string(saved.failure().osError)) ? 1 : 0};
        [[maybe_unused]] const auto written = write(fds[1], result, sizeof result);
        _exit(0);
    }
    close(fds[1]);
    int result[4] = {};
    const bool got = read(fds[0], result, sizeof result) == static_cast<ssize_t>(sizeof result);
    close(fds[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    return {got && WIFEXITED(wstatus), static_cast<Fault>(result[0]), static_cast<Fault>(result[1]),
            result[2], result[3] != 0};
}

struct RefusingTarget {
    const char* name;
    // Makes the target in the folder given (a scratch tmpfs when needsMount) and returns its path; an
    // empty path when it cannot be made here.
    std::function<QString(const QString& folder, qrm::test::ScratchMount* disk)> make;
    Fault fault;
    int osError;
    bool needsMount = false;
    bool unprivileged = false;
    rlim_t sizeLimit = RLIM_INFINITY;
};

void PrintTo(const RefusingTarget& target, std::ostream* out) {
    *out << target.name;
}

class RefusingTargetTest : public ::testing::TestWithParam<RefusingTarget> {};

} // namespace

// Each way a target can refuse the file is told with its cause, both by the check that work ending in a
// save makes first and by the save itself, which then writes nothing; the log keeps the system's words.
TEST_P(RefusingTargetTest, IsToldWithItsCauseBeforeAnythingIsWritten) {
    const RefusingTarget& target = GetParam();
    std::optional<qrm::test::ScratchMount> disk;
    QTemporaryDir dir;
    QString folder = dir.path();
    if (target.needsMount) {
        disk.emplace(256);
        if (!disk->mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here (needs CAP_SYS_ADMIN)";
        folder = disk->path();
    }
    const QString path = target.make(folder, disk ? &*disk : nullptr);
    ASSERT_FALSE(path.isEmpty());
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QByteArray old = readAll(path);

    const Refusal refusal = refusalInChild(path, target.unprivileged, target.sizeLimit);
    ASSERT_TRUE(refusal.finished);
    EXPECT_EQ(refusal.checked, target.fault);
    EXPECT_EQ(refusal.saved, target.fault);
    EXPECT_EQ(refusal.osError, target.osError);
    EXPECT_TRUE(refusal.osTextLogged);
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    // Folders locked by a case must open again, or the temporary folder cannot be removed.
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QFile::setPermissions(folder + '/' + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RefusingTargetTest,
    ::testing::Values(
        RefusingTarget{"full_disk",
                       [](const QString& folder, qrm::test::ScratchMount*) {
                           QFile filler(folder + "/filler");
                           if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                               return QString();
                           const QByteArray block(512, 'x');
                           while (filler.write(block) == block.size()) {
                           }
                           return folder + "/settings.txt";
                       },
                       Fault::DiskFull, ENOSPC, true},
        RefusingTarget{"read_only_file_system",
                       [](const QString& folder, qrm::test::ScratchMount* disk) {
                           const QString path = folder + "/settings.txt";
                           return saveConfig(path, factoryStore()) && disk->makeReadOnly() ? path : QString();
                       },
                       Fault::ReadOnlyFileSystem, EROFS, true},
        // Permission bits do not stop root: the check and the save run as nobody then.
        RefusingTarget{
            "read_only_folder",
            [](const QString& folder, qrm::test::ScratchMount*) {
                const QString inner = folder + "/locked";
                const QString path = inner + "/settings.txt";
                return QDir().mkdir(inner) && saveConfig(path, factoryStore()) &&
                               QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner |
                                                                 QFile::ExeOwner | QFile::ExeOther) &&
                               QFile::setPermissions(inner, QFile::ReadOwner | QFile::ExeOwner |
                                                                QFile::ReadOther | QFile::ExeOther) &&
                               QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                               QFile::ReadOther | QFile::WriteOther)
                           ? path
                           : QString();
            },
            Fault::NoPermission, EACCES, false, true},
        RefusingTarget{
            "size_limit",
            [](const QString& folder, qrm::test::ScratchMount*) { return folder + "/settings.txt"; },
            Fault::FileSizeLimit, EFBIG, false, false, 512},
        RefusingTarget{
            "missing_folder",
            [](const QString& folder, qrm::test::ScratchMount*) { return folder + "/missing/settings.txt"; },
            Fault::NoSuchFolder, ENOENT},
        RefusingTarget{"file_in_place_of_the_folder",
                       [](const QString& folder, qrm::test::ScratchMount*) {
                           return writeFile(folder + "/plain", "x") ? folder + "/plain/settings.txt"
                                                                    : QString();
                       },
                       Fault::NoSuchFolder, ENOTDIR},
        RefusingTarget{"folder_under_the_name",
                       [](const QString& folder, qrm::test::ScratchMount*) {
                           return QDir().mkdir(folder + "/settings.txt") ? folder + "/settings.txt"
                                                                         : QString();
                       },
                       Fault::NotAFile, EISDIR}),
    [](const auto& info) { return std::string(info.param.name); });

// Once the check has passed, a write that fails part way still names the real cause, not the text the
// writer puts in its place when cancelled.
TEST(WriteStage, AFailedWriteNamesTheRealCause) {
    ProfileDocument document;
    ASSERT_TRUE(document.setValue("Main", "Long", QString(4000, 'x')));
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.txt");
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 512;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const Result<> status = writeProfileFile(path, document);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(status.fault(), Fault::FileSizeLimit);
        EXPECT_EQ(status.failure().osError, EFBIG);
        EXPECT_TRUE(status.failure().message.contains(qt_error_string(EFBIG)))
            << status.failure().message.toStdString();
        EXPECT_EQ(othersIn(dir.path(), {}), QStringList{});
    }
    qrm::test::ScratchMount disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs CAP_SYS_ADMIN)";
    QFile filler(disk.filePath("filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    while (filler.write(QByteArray(512, 'x')) == 512) {
    }
    filler.close();
    const Result<> status = writeProfileFile(disk.filePath("settings.txt"), document);
    EXPECT_EQ(status.fault(), Fault::DiskFull);
    EXPECT_EQ(status.failure().osError, ENOSPC);
    EXPECT_TRUE(status.failure().message.contains(qt_error_string(ENOSPC)))
        << status.failure().message.toStdString();
    EXPECT_EQ(othersIn(disk.path(), {"filler"}), QStringList{});
}

// A target that can take the file passes the check, which leaves no trace.
TEST(WriteCheck, AWritableTargetPassesAndIsLeftAlone) {
    QTemporaryDir dir;
    EXPECT_TRUE(checkConfigWritable(dir.filePath("new.txt")));
    ASSERT_TRUE(writeFile(dir.filePath("old.txt"), "[Main]\r\nType=QRM-460\r\n"));
    EXPECT_TRUE(checkConfigWritable(dir.filePath("old.txt")));
    EXPECT_EQ(othersIn(dir.path(), {"old.txt"}), QStringList{});
    EXPECT_EQ(readAll(dir.filePath("old.txt")), "[Main]\r\nType=QRM-460\r\n");
}

namespace {

// What one import did, run in a child process so that a hang or a memory blow-up cannot take the test
// runner down with it.
struct ImportRun {
    bool finished = false; // false: killed by the guard alarm (a hang) or crashed
    int fault = -1;        // Fault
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
        const Result<> imported = importConfig(path, store);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long result[4] = {static_cast<long>(imported.fault()),
                                importFailureText(imported.failure()).isEmpty() ? 0L : 1L,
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
    run.fault = static_cast<int>(result[0]);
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
    EXPECT_NE(run.fault, static_cast<int>(Fault::None));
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
