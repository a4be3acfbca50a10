/*
 * Starts the qrm460-sim executable as a child process and checks it from outside: the port link it
 * makes, its answers over that link, its exit codes and error texts, its log lines, its periodic
 * key reset, and its state and dump files. Every process is started through the SimCommand
 * fixture, which points XDG_RUNTIME_DIR at a temporary directory, so the simulator's qrm460 port
 * directory lands inside it. Tests talk to the simulated line through PanelEnd. The fixture owns
 * each process and ends it in TearDown, so a test may leave a simulator running.
 */
#include "tests/sim/panel_end.h"

#include "params/factory_defaults.h"
#include "tests/support/locale_env.h"
#include "transfer/config_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using qrm::sim::test::PanelEnd;

namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
// The identification request. A unit answers it with its model byte: 6E by default, or the value
// given by --model, as the logging test shows with 70.
const QByteArray kIdentify = hex("CDE20000006E");

// Runs the real qrm460-sim with a private port directory, so nothing of the machine is touched.
class SimCommand : public ::testing::Test {
protected:
    // Without a valid temporary directory, every simulator would look for its ports in an unknown
    // runtime directory, so the test stops here.
    void SetUp() override { ASSERT_TRUE(runtime.isValid()); }

    // Ends each simulator that is still running. terminate sends a stop signal, and the wait gives
    // each process up to five seconds to remove its port link before the temporary directory is
    // deleted with the fixture.
    void TearDown() override {
        for (auto& p : processes) {
            p->terminate();
            p->waitForFinished(5000);
        }
    }

    // The simulator makes its comN links in this subdirectory of the private runtime directory.
    QString portDir() const { return runtime.path() + QStringLiteral("/qrm460"); }
    QString comPath(int n) const { return portDir() + QStringLiteral("/com%1").arg(n); }

    // Launches the binary named by the QRM460_SIM definition in an English environment, so error
    // texts compare word for word, and with the private runtime directory. It does not wait for
    // the process to start. The reference stays valid for the fixture's life because each
    // unique_ptr keeps its object in place while the vector grows.
    QProcess& start(const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = qrm::test::inEnglish();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(QRM460_SIM), args);
        processes.push_back(std::move(p));
        return *processes.back();
    }

    // Starts a simulator and waits for its ready line.
    QProcess& startRunning(const QStringList& args) {
        QProcess& p = start(args);
        // Waits in steps of up to five seconds until a whole line is buffered. If no output comes,
        // the loop ends and the check below fails, showing whatever was read.
        while (!p.canReadLine() && p.waitForReadyRead(5000)) {
        }
        const QString line = QString::fromLocal8Bit(p.readLine());
        EXPECT_TRUE(line.contains(QLatin1String("Ctrl-C stops it"))) << line.toStdString();
        return p;
    }

    QTemporaryDir runtime;
    std::vector<std::unique_ptr<QProcess>> processes;
};

// Ten identifications in a row must each get 6E, and the quickest must come back in under 20 ms.
TEST_F(SimCommand, AnswersIdentificationOnItsPortWithin20ms) {
    startRunning({"--port", "3"});
    ASSERT_TRUE(QFileInfo(comPath(3)).isSymLink());
    PanelEnd panel(comPath(3));
    ASSERT_TRUE(panel.isOpen());
    // Load on the machine only ever delays an answer: every try must be answered, and the fastest shows
    // the simulator's own time.
    double fastest = 1e9;
    for (int i = 0; i < 10; ++i) {
        QByteArray answer;
        const double ms = panel.roundTripMs(kIdentify, &answer);
        ASSERT_EQ(answer, hex("6E")) << "try " << i;
        fastest = std::min(fastest, ms);
    }
    EXPECT_LT(fastest, 20.0);
}

TEST_F(SimCommand, SecondSimulatorOnTheSamePortIsRefused) {
    startRunning({"--port", "3"});
    // The first simulator's device path. The refusal message must name it, and the link must still
    // point at it afterwards.
    const QString target = QFileInfo(comPath(3)).symLinkTarget();
    QProcess& second = start({"--port", "3"});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(QString::fromLocal8Bit(second.readAllStandardError()).trimmed(),
              QStringLiteral("qrm460-sim: port 3 is in use by %1; stop that simulator or pick another port "
                             "with --port")
                  .arg(target));
    EXPECT_EQ(QFileInfo(comPath(3)).symLinkTarget(), target); // the first one keeps its port
}

// A live link left by something other than a simulator: the simulator must exit with 1 and leave
// the link and its target as they were.
TEST_F(SimCommand, LiveEntryOfSomeoneElseIsLeftAlone) {
    ASSERT_TRUE(QDir().mkpath(portDir()));
    QFile::setPermissions(portDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString device = runtime.filePath(QStringLiteral("device"));
    QFile(device).open(QIODevice::WriteOnly);
    // Port 4's entry points at a file that exists, so the link is live, not dangling.
    ASSERT_TRUE(QFile::link(device, comPath(4)));
    QProcess& p = start({"--port", "4"});
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QFileInfo(comPath(4)).symLinkTarget(), device);
}

// A link whose target is gone is taken over: the simulator starts on port 2 and answers there.
TEST_F(SimCommand, DanglingLinkIsReplaced) {
    ASSERT_TRUE(QDir().mkpath(portDir()));
    QFile::setPermissions(portDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QFile::link(runtime.filePath(QStringLiteral("gone")), comPath(2)));
    startRunning({"--port", "2"});
    PanelEnd panel(comPath(2));
    ASSERT_TRUE(panel.write(kIdentify));
    EXPECT_EQ(panel.read(1), hex("6E"));
}

TEST_F(SimCommand, StopSignalsRemoveTheLink) {
    // The three stop signals are tried in turn on the same port, so each start also shows that the
    // previous run freed the port.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        QProcess& p = startRunning({"--port", "5"});
        ASSERT_TRUE(QFileInfo(comPath(5)).isSymLink()) << sig;
        ::kill(pid_t(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(5000)) << sig;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << sig;
        EXPECT_EQ(p.exitCode(), 0) << sig;
        // A normal exit with code 0 must also remove the link.
        EXPECT_FALSE(QFileInfo(comPath(5)).isSymLink()) << sig;
    }
}

// Port 13 is out of range. Exit code 2 and the absence of a port directory show that the arguments
// are checked before anything is created.
TEST_F(SimCommand, BadArgumentsExitWith2AndSayWhy) {
    QProcess& p = start({"--port", "13"});
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(err.startsWith(QLatin1String("qrm460-sim: --port needs a number from 1 to 12")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("--help"))) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(portDir()));
}

TEST_F(SimCommand, LogShowsRequestsAndAnswersWithTimeStamps) {
    // --no-pace drops the answer pause, and --model 70 makes the identify answer 70.
    QProcess& p = startRunning({"--port", "6", "--log", "--no-pace", "--model", "70"});
    PanelEnd panel(comPath(6));
    ASSERT_TRUE(panel.write(kIdentify));
    EXPECT_EQ(panel.read(1), hex("70"));
    QStringList lines;
    // Reads until two lines are in hand, the request line and the answer line, each without its
    // trailing newline.
    while (lines.size() < 2 && (p.canReadLine() || p.waitForReadyRead(5000)))
        while (p.canReadLine())
            lines << QString::fromLocal8Bit(p.readLine()).chopped(1);
    ASSERT_EQ(lines.size(), 2);
    // A wall-clock stamp of hours, minutes, seconds and milliseconds, followed by two spaces.
    const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  "));
    EXPECT_TRUE(stamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
    // Received bytes are logged after <- as comma-separated hex, and answers after ->.
    EXPECT_TRUE(lines[0].endsWith(QLatin1String("  <- CD,E2,00,00,00,6E"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QLatin1String("  -> 70"))) << lines[1].toStdString();
}

// With --log-monotonic, the stamp is CLOCK_MONOTONIC seconds with six decimals. This lets it be
// compared with the test's own monotonic readings, taken just before the write and just after the
// answer.
TEST_F(SimCommand, MonotonicLogStampsLineUpWithTheCallersClock) {
    const auto seconds = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    QProcess& p = startRunning({"--port", "5", "--log-monotonic", "--no-pace"});
    PanelEnd panel(comPath(5));
    const double sent = seconds();
    ASSERT_TRUE(panel.write(kIdentify));
    EXPECT_EQ(panel.read(1), hex("6E"));
    const double answered = seconds();
    ASSERT_TRUE(p.canReadLine() || p.waitForReadyRead(5000));
    const QString line = QString::fromLocal8Bit(p.readLine()).chopped(1);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(\\d+\\.\\d{6})  <- CD,E2,00,00,00,6E$")).match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    const double stamp = m.captured(1).toDouble();
    // The request must be logged no earlier than it was sent and no later than its answer arrived.
    EXPECT_GE(stamp, sent) << line.toStdString();
    EXPECT_LE(stamp, answered) << line.toStdString();
}

TEST_F(SimCommand, SendsKeyResetPeriodically) {
    // With --fe-every 0.05, the simulator sends a key reset byte every 50 ms without being asked.
    // Two of them must arrive within the default one-second read.
    startRunning({"--port", "7", "--fe-every", "0.05"});
    PanelEnd panel(comPath(7));
    EXPECT_EQ(panel.read(2), hex("FEFE"));
}

// Seeds the simulator with a state file that changes one effect value and the lock from factory
// defaults, then sends one live write. After SIGTERM, the dump must equal the same store saved
// with that write applied.
TEST_F(SimCommand, StartsFromAStateFileAndDumpsItsStateOnExit) {
    qrm::params::PresetStore store;
    qrm::params::LoadParamAddresses(store);
    qrm::params::LoadFactoryDefaults(store);
    store.setValue(qrm::params::Bank::Eff, 1, 9, 7);
    store.device.lock = true;
    const QString state = runtime.filePath(QStringLiteral("state.txt"));
    const QString dump = runtime.filePath(QStringLiteral("dump.txt"));
    ASSERT_TRUE(qrm::transfer::saveConfig(state, store));

    QProcess& p = startRunning({"--port", "8", "--no-pace", "--state", state, "--dump", dump});
    PanelEnd panel(comPath(8));
    // The address of the first Music parameter, sent as the frame's address byte.
    const auto address = char(store.address(qrm::params::Bank::Music, 0));
    ASSERT_TRUE(panel.write(QByteArray("\xCD\x02\x00\x00", 4) + address + char(42))); // a live edit
    // 33 acknowledges the write.
    EXPECT_EQ(panel.read(1), hex("33"));
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    // Applies the same edit to the test's own store, so the file saved from it is what the dump
    // should hold.
    store.setValue(qrm::params::Bank::Music, 0, 0, 42);
    const QString expected = runtime.filePath(QStringLiteral("expected.txt"));
    ASSERT_TRUE(qrm::transfer::saveConfig(expected, store));
    QFile a(dump), b(expected);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

// A missing state file and a file of another type must each stop the simulator with exit 1 before
// it links its port.
TEST_F(SimCommand, AStateFileItCannotUseStopsItAtOnce) {
    const QString other = runtime.filePath(QStringLiteral("other.txt"));
    // A file whose Main section says Type QRM-450.
    ASSERT_TRUE(qrm::transfer::Ini_Oper(other, "Main").WriteProfileValue("Type", "QRM-450"));
    const std::pair<QString, const char*> cases[] = {
        {runtime.filePath(QStringLiteral("none.txt")), "--state: there is no file"},
        {other, "is not a QRM-460 configuration file"}};
    for (const auto& [file, says] : cases) {
        QProcess& p = start({"--port", "9", "--state", file});
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_EQ(p.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(err.contains(QLatin1String(says))) << err.toStdString();
        EXPECT_FALSE(QFileInfo(comPath(9)).isSymLink());
    }
}

} // namespace
