#include "params/factory_defaults.h"
#include "tests/link/link_fixture.h"
#include "transfer/config_file.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using qrm::params::Bank;
using qrm::params::PresetStore;

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A unit state away from the factory values in every kind of entry.
PresetStore changedStore() {
    PresetStore store;
    qrm::params::LoadParamAddresses(store);
    qrm::params::LoadFactoryDefaults(store);
    store.setValue(Bank::Music, 2, 5, 77);
    store.setValue(Bank::Mic, 5, 8, 1);
    store.setValue(Bank::Ktv, 1, 7, 3);
    store.setValue(Bank::Eff, 1, 9, 7);
    store.device.lock = true;
    store.device.mute = true;
    store.device.exciter = true;
    store.device.inputSelect = 2;
    qrm::params::setPowerOnRange(store.device, 1, 10, 60);
    qrm::params::setPowerOnMode(store.device, 2, 6);
    return store;
}

// Every port of a private port directory is dangling unless a simulator takes it, so no test reaches a
// device of the machine; the children inherit XDG_RUNTIME_DIR from this process.
class Ctl : public ::testing::Test {
protected:
    struct Result {
        int exitCode = -1;
        QString out;
        QString err;
    };

    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        state = file(QStringLiteral("state.txt"));
        ASSERT_TRUE(qrm::transfer::saveConfig(state, changedStore()));
    }

    void TearDown() override {
        for (auto& p : sims)
            stop(*p);
    }

    QString file(const QString& name) const { return files.filePath(name); }

    // Starts a simulator without pacing and waits until its port is linked.
    QProcess& startSim(int port, QStringList args = {}) {
        auto p = std::make_unique<QProcess>();
        args << QStringLiteral("--port") << QString::number(port) << QStringLiteral("--no-pace");
        p->start(QStringLiteral(QRM460_SIM), args);
        while (!p->canReadLine() && p->waitForReadyRead(5000)) {
        }
        const QString line = QString::fromLocal8Bit(p->readLine());
        EXPECT_TRUE(line.contains(QLatin1String("Ctrl-C stops it"))) << line.toStdString();
        sims.push_back(std::move(p));
        return *sims.back();
    }

    static void stop(QProcess& p) {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        p.waitForFinished(5000);
    }

    static void run(QProcess& p, const QStringList& args) {
        p.start(QStringLiteral(QRM460_CTL), args);
        EXPECT_TRUE(p.waitForFinished(20000)) << args.join(' ').toStdString();
    }

    static Result ctl(const QStringList& args) {
        QProcess p;
        run(p, args);
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    qrm::test::PortDirectory ports;
    QTemporaryDir files;
    QString state; // configuration file of changedStore()
    std::vector<std::unique_ptr<QProcess>> sims;
};

TEST_F(Ctl, ReadThenUploadCarriesEveryValueThroughAFile) {
    QProcess& source = startSim(3, {QStringLiteral("--state"), state});
    const QString saved = file(QStringLiteral("saved.txt"));
    const Result read = ctl({QStringLiteral("read"), saved});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    stop(source);
    EXPECT_EQ(contents(saved), contents(state));
    EXPECT_FALSE(read.err.contains(QLatin1Char('\r'))) << "a progress bar on a pipe";

    const QString dump = file(QStringLiteral("dump.txt"));
    QProcess& target = startSim(5, {QStringLiteral("--dump"), dump});
    const Result upload =
        ctl({QStringLiteral("upload"), saved, QStringLiteral("--port"), QStringLiteral("5")});
    ASSERT_EQ(upload.exitCode, 0) << upload.err.toStdString();
    stop(target);
    EXPECT_EQ(contents(dump), contents(saved));
}

TEST_F(Ctl, VerifyListsExactlyTheValuesThatDiffer) {
    startSim(4, {QStringLiteral("--state"), state});
    const QString changed = file(QStringLiteral("changed.txt"));
    ASSERT_TRUE(QFile::copy(state, changed));
    ASSERT_TRUE(qrm::transfer::Ini_Oper(changed, "Main").WriteProfileValue("Eff1.9", 8));

    const struct {
        QString file;
        int exitCode;
        QStringList lines;
    } cases[] = {
        {state, 0, {}},
        {changed, 1, {QStringLiteral("key file unit"), QStringLiteral("Eff1.9 8 7")}},
    };
    for (const auto& c : cases) {
        const Result r = ctl({QStringLiteral("verify"), c.file, QStringLiteral("--port=4")});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString& line : lines)
            line = line.simplified();
        EXPECT_EQ(lines, c.lines) << r.out.toStdString();
    }
}

TEST_F(Ctl, UnitFallingSilentMidReadLeavesTheFileAlone) {
    startSim(6, {QStringLiteral("--silent-after"), QStringLiteral("50")});
    const QString existing = file(QStringLiteral("existing.txt"));
    ASSERT_TRUE(QFile::copy(state, existing));
    const Result r = ctl({QStringLiteral("read"), existing});
    EXPECT_EQ(r.exitCode, 4);
    // The identification was the first of the 50 answered requests.
    EXPECT_TRUE(r.err.contains(QLatin1String("stopped answering at request 50 of 211")))
        << r.err.toStdString();
    EXPECT_EQ(contents(existing), contents(state));
}

TEST_F(Ctl, BadFilesAreRefusedBeforeAnyFrame) {
    QProcess& unit = startSim(2, {QStringLiteral("--log")});
    const QString otherModel = file(QStringLiteral("other.txt"));
    ASSERT_TRUE(qrm::transfer::Ini_Oper(otherModel, "Main").WriteProfileValue("Type", "QRM-450"));
    const QString byteTooLarge = file(QStringLiteral("large.txt"));
    const QString modeTooLarge = file(QStringLiteral("mode.txt"));
    for (const auto& [path, key, value] :
         {std::tuple{byteTooLarge, "Music3.4", "256"}, std::tuple{modeTooLarge, "VOL2.2", "8"}}) {
        ASSERT_TRUE(QFile::copy(state, path));
        ASSERT_TRUE(qrm::transfer::Ini_Oper(path, "Main").WriteProfileValue(key, value));
    }
    const struct {
        QString command;
        QString file;
        const char* says;
    } cases[] = {
        {QStringLiteral("upload"), file(QStringLiteral("missing.txt")), "does not exist"},
        {QStringLiteral("upload"), otherModel, "is not a QRM-460 configuration file"},
        {QStringLiteral("upload"), byteTooLarge, "\"256\" of Music3.4"},
        {QStringLiteral("verify"), modeTooLarge, "\"8\" of VOL2.2"},
        {QStringLiteral("read"), file(QStringLiteral("no/such/folder.txt")), "folder does not exist"},
    };
    for (const auto& c : cases) {
        const Result r = ctl({c.command, c.file});
        EXPECT_EQ(r.exitCode, 5) << c.says;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
    }

    // One identification now; the log must show it as the first request.
    EXPECT_EQ(ctl({QStringLiteral("ports")}).exitCode, 0);
    QStringList requests;
    while (requests.isEmpty() && (unit.canReadLine() || unit.waitForReadyRead(5000)))
        while (unit.canReadLine())
            if (const QString line = QString::fromLocal8Bit(unit.readLine()).trimmed();
                line.contains(QLatin1String("<-")))
                requests << line;
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].endsWith(QLatin1String("<- CD,E2,00,00,00,6E"))) << requests[0].toStdString();
}

TEST_F(Ctl, UsageErrorsExit2AndPointToHelp) {
    const QStringList cases[] = {
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("read")},
        {QStringLiteral("read"), QStringLiteral("a.txt"), QStringLiteral("b.txt")},
        {QStringLiteral("read"), QStringLiteral("a.txt"), QStringLiteral("--port"), QStringLiteral("13")},
        {QStringLiteral("upload"), QStringLiteral("a.txt"), QStringLiteral("--port=x")},
        {QStringLiteral("verify"), QStringLiteral("a.txt"), QStringLiteral("--port")},
        {QStringLiteral("ports"), QStringLiteral("a.txt")},
        {QStringLiteral("upload"), QStringLiteral("a.txt"), QStringLiteral("--fast")},
    };
    for (const QStringList& args : cases) {
        const Result r = ctl(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("--help"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    const Result help = ctl({QStringLiteral("read"), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QLatin1String("Usage: qrm460-ctl"))) << help.out.toStdString();
}

TEST_F(Ctl, NoUnitExits3WithoutWaitingOnAnyPort) {
    const QString target = file(QStringLiteral("never.txt"));
    const struct {
        QStringList args;
        const char* says; // none of the ports opened, so no identification was waited for
    } cases[] = {
        {{QStringLiteral("read"), target}, "none of ports 1 to 12 opens"},
        {{QStringLiteral("verify"), state}, "none of ports 1 to 12 opens"},
        {{QStringLiteral("upload"), state, QStringLiteral("--port"), QStringLiteral("7")},
         "port 7 (" /* its entry */},
        {{QStringLiteral("ports")}, "no QRM-460 answered"},
    };
    for (const auto& c : cases) {
        const Result r = ctl(c.args);
        EXPECT_EQ(r.exitCode, 3) << c.says;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(Ctl, PortsTellsWhatEachPortHolds) {
    startSim(3);
    startSim(5, {QStringLiteral("--model"), QStringLiteral("70")});
    startSim(6, {QStringLiteral("--silent-after"), QStringLiteral("0")});
    const Result r = ctl({QStringLiteral("ports")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 13) << r.out.toStdString();
    const std::pair<int, const char*> expected[] = {{1, "does not open: it leads to"},
                                                    {3, "answers QRM-460"},
                                                    {5, "answers model byte 70 (not a QRM-460)"},
                                                    {6, "no answer"},
                                                    {12, "does not open"}};
    for (const auto& [port, says] : expected) {
        const QString& line = lines[port];
        EXPECT_TRUE(line.contains(ports.path() + QStringLiteral("/com%1 ").arg(port))) << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1String(says))) << line.toStdString();
    }
}

TEST_F(Ctl, ProgressBarCountsFramesOnATerminal) {
    startSim(8, {QStringLiteral("--state"), state});
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);

    // The child writes more than a terminal buffers, so read while it runs.
    QByteArray screen;
    QSocketNotifier readable(master, QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0)
            screen.append(buffer, n);
        else
            readable.setEnabled(false);
    });
    QProcess p;
    p.setChildProcessModifier([terminal] { ::dup2(terminal, STDERR_FILENO); });
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    p.start(QStringLiteral(QRM460_CTL), {QStringLiteral("read"), file(QStringLiteral("tty.txt"))});
    ASSERT_TRUE(p.waitForStarted(5000));
    ::close(terminal);
    loop.exec();
    // Every end of the terminal is closed now: the rest reads out, then the master reports an error.
    for (char buffer[4096];;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        screen.append(buffer, n);
    }
    ::close(master);

    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(screen.contains("\rreading   [..............................] 0/211")) << screen.constData();
    EXPECT_TRUE(screen.contains("[##############################] 211/211\r\n")) << screen.constData();
}

TEST_F(Ctl, LinksNoWindowLibrary) {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(QRM460_CTL)});
    if (!ldd.waitForFinished(10000) || ldd.exitCode() != 0)
        GTEST_SKIP() << "ldd is not available";
    const QByteArray libraries = ldd.readAllStandardOutput();
    EXPECT_TRUE(libraries.contains("libQt6Core"));
    EXPECT_FALSE(libraries.contains("libQt6Gui")) << libraries.constData();
    EXPECT_FALSE(libraries.contains("libQt6Widgets")) << libraries.constData();
}

} // namespace
