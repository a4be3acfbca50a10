// qrm460-bench: times the panel's own transfer code against the simulator on a paced pseudo-terminal, and
// measures what the connected panel costs while idle.

#include "app/main_form.h"
#include "bench/bench_support.h"
#include "controls/C_ScrollBar/c_scroll_bar.h"
#include "link/connection_manager.h"
#include "link/port_map.h"
#include "link/transaction_engine.h"
#include "panel/panel_factory.h"
#include "panel/parameter_panel.h"
#include "params/factory_defaults.h"
#include "session/unit_session.h"
#include "transfer/config_file.h"
#include "transfer/settings_transfer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace qrm;
using namespace qrm::bench;

namespace {

// What the bench needs of a window: never disabled for real, messages printed.
class BenchHost final : public panel::PanelHost, public Messages {
public:
    // Does nothing: transfers may ask to disable the window, and the bench has no real window to
    // disable.
    void setWindowEnabled(bool) override {}
    Messages& messages() override { return *this; }
    void warning(const QString& t) override { std::fprintf(stderr, "warning: %s\n", qPrintable(t)); }
    void error(const QString& t) override { std::fprintf(stderr, "error: %s\n", qPrintable(t)); }
    // Every question counts as yes, so nothing waits for an answer.
    bool question(const QString&) override { return true; }
};

// The panel's link and parameter side, connected to the simulator on port 1.
struct Panel {
    // Members are built before this body runs, in declaration order. The host comes first, then
    // the session that uses it, then the port and engine taken from the session, and last the
    // manager over that engine with the session's keep-alive. The pump mode is set before the
    // parameter panel is made and loaded.
    explicit Panel(bool immediatePump) {
        engine.setImmediatePump(immediatePump);
        controls = panel::createPanelControls(&window, true);
        panel = std::make_unique<panel::ParameterPanel>(controls, store, engine, host, true);
        panel->load();
    }
    bool connect() { return manager.ScanPorts(); }

    BenchHost host;
    session::UnitSession session{host};
    link::LinkPort& port{session.port()};
    link::TransactionEngine& engine{session.engine()};
    link::ConnectionManager manager{engine, &session.keepAlive()};
    params::PresetStore store;
    QWidget window;
    panel::PanelControls controls;
    std::unique_ptr<panel::ParameterPanel> panel;
};

quint16 freeTcpPort() {
    QTcpServer probe;
    // Listening on port 0 lets the system pick a free port, which the probe releases again when it
    // goes out of scope; 0 comes back when listening fails.
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// A device server gone wrong: it answers the identification as a QRM-460, then sends as fast as loopback
// takes it for as long as the connection is open. Its bytes are keep-alive echoes, so the link stays up and
// the whole flood reaches the panel's port.
class FloodingPeer : public QObject {
public:
    FloodingPeer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            // Every pending connection is taken in turn, and the last one becomes the flooding
            // target.
            while (QTcpSocket* next = server_.nextPendingConnection()) {
                client_ = next;
                QObject::connect(next, &QTcpSocket::readyRead, this, [this, next] {
                    if (next->readAll().contains("\xCD\xE2"))
                        next->write(QByteArray(1, char(protocol::Model)));
                });
                // Each completed write calls more() again, which keeps the queue topped up for as
                // long as flooding_ is set.
                QObject::connect(next, &QTcpSocket::bytesWritten, this, [this] { more(); });
            }
        });
    }
    QString address() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(server_.serverPort()); }
    void start() {
        flooding_ = true;
        more();
    }
    void stop() { flooding_ = false; }
    qint64 sent() const { return sent_; }

private:
    // Writes 64 KiB chunks until at least 256 KiB wait in the socket, which is four chunks from an
    // empty queue. stop() only clears the flag, so whatever is already queued is still sent.
    void more() {
        // A little ahead of the connection only: the peer's own buffer is not what is measured.
        while (flooding_ && client_ && client_->bytesToWrite() < 256 * 1024) {
            client_->write(chunk_);
            sent_ += chunk_.size();
        }
    }
    QTcpServer server_;
    QPointer<QTcpSocket> client_;
    const QByteArray chunk_ = QByteArray(64 * 1024, char(protocol::KeepAlive));
    bool flooding_ = false;
    qint64 sent_ = 0;
};

struct FloodFigures {
    int seconds = 0;
    qint64 bytes = 0;
    // -1 stands for a panel that never connected, which the report prints as a failure.
    long growthKiB = -1;
    bool linkUp = false;
};

// What a flooding server costs the connected panel in memory.
FloodFigures measureFlood(int seconds) {
    FloodFigures out;
    out.seconds = seconds;
    FloodingPeer peer;
    // Port scans are limited to the peer's address so the panel connects to it alone; the limit is
    // lifted only after the panel inside the block has been destroyed.
    static_cast<void>(link::restrictPorts(peer.address())); // an address of ours, always good
    {
        Panel panel(true);
        if (panel.connect()) {
            const long before = currentRssKiB();
            peer.start();
            QEventLoop flood;
            QTimer::singleShot(seconds * 1000, &flood, &QEventLoop::quit);
            flood.exec();
            peer.stop();
            // Growth is resident memory after the flood minus resident memory just before it, so
            // what the panel took to connect is not counted.
            out.growthKiB = currentRssKiB() - before;
            out.bytes = peer.sent();
            out.linkUp = panel.engine.linkUp();
        }
    }
    static_cast<void>(link::restrictPorts(QString()));
    return out;
}

// ser2net serving the simulator's terminal on loopback, raw and RFC 2217, as an installer would set it up.
class Ser2netProcess {
public:
    ~Ser2netProcess() {
        process_.terminate();
        // Waits up to five seconds for ser2net to exit after the terminate request.
        process_.waitForFinished(5000);
    }
    bool start(const QString& device, QString* error) {
        const QString program = QStandardPaths::findExecutable(
            QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
        if (program.isEmpty()) {
            *error = QStringLiteral("ser2net is not installed (scripts/deps installs it)");
            return false;
        }
        // Two free ports: one for the raw TCP listener, one for RFC 2217; both serve the same
        // device.
        raw = freeTcpPort();
        telnet = freeTcpPort();
        QFile config(dir_.filePath(QStringLiteral("ser2net.yaml")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        // QString::arg with two strings fills %1 and %2, then each single arg fills the lowest
        // marker left, %3 with the port and %4 with the device; both connections run the line at
        // 9600n81 with chardelay off.
        for (const auto& [name, accepter, port] :
             {std::tuple{"raw", "tcp", raw}, std::tuple{"telnet", "telnet(rfc2217),tcp", telnet}})
            config.write(
                QStringLiteral(
                    "connection: &%1\n  accepter: %2,127.0.0.1,%3\n  connector: serialdev,%4,9600n81,local\n"
                    "  options:\n    chardelay: false\n")
                    .arg(QLatin1String(name), QLatin1String(accepter))
                    .arg(port)
                    .arg(device)
                    .toUtf8());
        config.close();
        // -n keeps ser2net in the foreground as the process QProcess started, so terminate()
        // reaches it. -c names the configuration just written. -P puts the pid file in the
        // temporary directory.
        process_.start(program, {QStringLiteral("-n"), QStringLiteral("-c"), config.fileName(),
                                 QStringLiteral("-P"), dir_.filePath(QStringLiteral("pid"))});
        if (!process_.waitForStarted(5000)) {
            *error = process_.errorString();
            return false;
        }
        QTest::qWait(500); // its listeners come up a moment after the start
        return true;
    }
    quint16 raw = 0;
    quint16 telnet = 0;

private:
    QTemporaryDir dir_;
    QProcess process_;
};

// qrm460-ctl uploading one file to `units` simulators on TCP at once; wall milliseconds, or -1.
double timeFleetUpload(int units, const QString& file) {
    std::vector<std::unique_ptr<QProcess>> sims;
    QStringList args{QStringLiteral("upload"), file};
    // Each simulator is started with --tcp 0. The address it prints on its first line goes to
    // qrm460-ctl with its own --port option. A simulator that prints nothing within five seconds
    // gives -1, and the QProcess destructors then stop the ones already started.
    for (int i = 0; i < units; ++i) {
        auto sim = std::make_unique<QProcess>();
        sim->start(QStringLiteral(QRM460_SIM_PATH), {QStringLiteral("--tcp"), QStringLiteral("0")});
        if (!sim->waitForReadyRead(5000))
            return -1;
        const QString address = QRegularExpression(QStringLiteral("(tcp://[0-9.]+:\\d+)"))
                                    .match(QString::fromLocal8Bit(sim->readLine()))
                                    .captured(1);
        args << QStringLiteral("--port") << address;
        sims.push_back(std::move(sim));
    }
    QProcess ctl;
    // The clock starts just before qrm460-ctl, so it measures the upload and not the simulators'
    // start.
    QElapsedTimer wall;
    wall.start();
    ctl.start(QStringLiteral(QRM460_CTL_PATH), args);
    // A run longer than a minute or a non-zero exit both give -1.
    const bool ok = ctl.waitForFinished(60000) && ctl.exitCode() == 0;
    const double ms = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    for (auto& sim : sims) {
        sim->terminate();
        sim->waitForFinished(5000);
    }
    return ok ? ms : -1;
}

// Median milliseconds of importing a file the panel saved, and the largest file the reader takes: a megabyte
// of other keys before the same 212, which the window waits for whole. -1 when an import fails.
std::pair<double, double> timeImport(const QString& saved, int runs) {
    QFile savedFile(saved);
    if (!savedFile.open(QIODevice::ReadOnly))
        return {-1, -1};
    const QByteArray keys = savedFile.readAll();
    QByteArray largest = "[Main]\r\n";
    // Filler keys are added while the filler, the saved keys and a 32-byte margin together stay
    // below kMaxProfileFileSize, so the file ends just under the reader's limit with the real keys
    // last.
    for (int i = 0; largest.size() + keys.size() + 32 < transfer::kMaxProfileFileSize; ++i)
        largest += "Other" + QByteArray::number(i) + "=0\r\n";
    // Everything after the saved file's first line is appended, so the file keeps a single section
    // header at the top.
    largest += keys.mid(keys.indexOf('\n') + 1); // after its own header
    QTemporaryDir dir;
    QFile largestFile(dir.filePath(QStringLiteral("largest.txt")));
    if (!largestFile.open(QIODevice::WriteOnly) || largestFile.write(largest) != largest.size())
        return {-1, -1};
    largestFile.close();
    const auto time = [runs](const QString& path) {
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            // A fresh store for each run, so no run starts from values an earlier one loaded; a
            // single failed import turns the whole figure into -1.
            params::PresetStore store;
            QElapsedTimer wall;
            wall.start();
            if (!transfer::importConfig(path, store))
                return -1.0;
            ms.push_back(static_cast<double>(wall.nsecsElapsed()) / 1e6);
        }
        return median(ms);
    };
    return {time(saved), time(largestFile.fileName())};
}

Row runTransfer(const QString& name, int frames, double extraMs, int runs, bool immediate,
                const std::function<bool(Panel&)>& body) {
    Row row;
    row.name = name;
    row.pump = immediate ? QStringLiteral("at once") : QStringLiteral("15 ms timer");
    row.frames = frames;
    // The allowance is the frames' time on the wire plus extraMs, which only the unmuted upload
    // gets as kZeroPauseMs.
    row.limitMs = wireTimeMs(frames) + extraMs;
    Panel panel(immediate);
    // A device server frees the line a moment after its last client left; a scan or two covers that.
    bool connected = panel.connect();
    // After a failed first scan, up to three more follow, 300 ms apart.
    for (int retry = 0; retry < 3 && !connected; ++retry) {
        QTest::qWait(300);
        connected = panel.connect();
    }
    if (!connected) {
        row.failed = QStringLiteral("no unit on port 1");
        return row;
    }
    for (int i = 0; i < runs; ++i) {
        const CpuClock cpu;
        QElapsedTimer wall;
        wall.start();
        const bool ok = body(panel);
        const double ms = static_cast<double>(wall.nsecsElapsed()) / 1e6;
        // The first failed run ends the row with its reason.
        if (!ok) {
            row.failed = QStringLiteral("the run failed");
            return row;
        }
        row.addRun(ms, cpu.elapsedMs());
    }
    return row;
}

// Child process of the start-up measurement: the panel's own start, stamped on the monotonic clock the
// parent also reads, so the figures include loading the program itself.
int startupProbe(int argc, char** argv) {
    QApplication app(argc, argv);
    BenchHost host;
    auto window = createMainWindow(LayoutKind::Big, &host);
    window->show();
    // A zero-length timer fires once the event loop runs, after the show has been processed, so
    // "shown" marks the first turn of the loop.
    QTimer::singleShot(0, &app, [] { std::printf("shown %lld\n", monotonicMs()); });
    // The first time the link comes up the probe prints its stamp and exits with 0; if that has
    // not happened within ten seconds it exits with 1, which the parent skips.
    QObject::connect(&window->engine(), &link::TransactionEngine::linkUpChanged, &app, [&](bool up) {
        if (up) {
            std::printf("connected %lld\n", monotonicMs());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
    });
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(1); });
    return QApplication::exec();
}

StartupFigures measureStartup(const QString& self, int runs) {
    StartupFigures f;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        // t0 is read just before the child is spawned, so each figure includes starting the
        // process; runs that time out or exit non-zero add no sample, and a sample needs both
        // lines.
        const qint64 t0 = monotonicMs();
        child.start(self, {QStringLiteral("--startup-probe")});
        if (!child.waitForFinished(15000) || child.exitCode() != 0)
            continue;
        qint64 shown = -1, connected = -1;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2 && parts[0] == "shown")
                shown = parts[1].toLongLong() - t0;
            if (parts.size() == 2 && parts[0] == "connected")
                connected = parts[1].toLongLong() - t0;
        }
        if (shown >= 0 && connected >= 0) {
            f.shownMs.push_back(static_cast<double>(shown));
            f.connectedMs.push_back(static_cast<double>(connected));
        }
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    // The probe branch comes before the private port directory and the option parser, so the child
    // builds neither; both branches default to the offscreen platform unless the caller chose one.
    if (argc > 1 && QByteArray(argv[1]) == "--startup-probe") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return startupProbe(argc, argv);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const PrivatePortDirectory ports; // before anything looks for ports
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Times the panel's transfers against the simulated unit."));
    cli.addHelpOption();
    cli.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each transfer (default 5)."), "N", "5"});
    cli.addOption({QStringLiteral("idle-seconds"),
                   QStringLiteral("Length of the idle measurement (default 30)."), "S", "30"});
    cli.addOption({QStringLiteral("edits"),
                   QStringLiteral("Live edits of the memory measurement (default 1000)."), "N", "1000"});
    cli.addOption({QStringLiteral("flood-seconds"),
                   QStringLiteral("Length of the flooding server's run (default 30)."), "S", "30"});
    cli.process(app);
    // Each count is at least 1: zero, a negative number or text that is no number all become 1.
    const int runs = std::max(1, cli.value("runs").toInt());
    const int idleSeconds = std::max(1, cli.value("idle-seconds").toInt());
    const int edits = std::max(1, cli.value("edits").toInt());
    const int floodSeconds = std::max(1, cli.value("flood-seconds").toInt());

    SimulatorProcess sim(QStringLiteral(QRM460_SIM_PATH), 1);
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "qrm460-bench: %s\n", qPrintable(error));
        return 1;
    }

    const auto readAll = [](Panel& p) {
        // Each body builds a fresh SettingsTransfer on the panel's engine and store and returns
        // whether the transfer succeeded.
        return transfer::SettingsTransfer(p.engine, p.store).ReadAllSettings().ok();
    };
    const auto uploadMuted = [](Panel& p) {
        // The upload bodies set mute in the store before sending, so the two upload rows differ
        // only in that one value.
        p.store.device.mute = true;
        return transfer::SettingsTransfer(p.engine, p.store).UploadAllSettings().ok();
    };
    const auto uploadUnmuted = [](Panel& p) {
        p.store.device.mute = false;
        return transfer::SettingsTransfer(p.engine, p.store).UploadAllSettings().ok();
    };
    const auto sync = [](Panel& p) { return p.panel->PostConnectSync(); };

    std::vector<Row> rows;
    // Every transfer is measured with the engine pumping at once and on its timer, so this loop
    // adds eight rows.
    for (bool immediate : {true, false}) {
        rows.push_back(runTransfer("read all", 211, 0, runs, immediate, readAll));
        rows.push_back(runTransfer("upload all, mute on", 212, 0, runs, immediate, uploadMuted));
        rows.push_back(
            runTransfer("upload all, mute off", 212, kZeroPauseMs, runs, immediate, uploadUnmuted));
        rows.push_back(runTransfer("sync after connecting", 42, 0, runs, immediate, sync));
    }

    // The same transfers over the network, through ser2net on loopback, against the same paced unit.
    {
        Ser2netProcess server;
        // The device is the target of the port directory's com1 link, which is what ser2net is
        // told to open.
        const QString device = QFileInfo(link::portDirectory() + QStringLiteral("/com1")).symLinkTarget();
        const bool up = server.start(device, &error);
        for (const auto& [kind, address] :
             {std::pair{QStringLiteral("tcp"), QStringLiteral("tcp://127.0.0.1:%1").arg(server.raw)},
              std::pair{QStringLiteral("2217"),
                        QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.telnet)}}) {
            // Scans are confined to one ser2net address at a time, raw TCP first and then RFC
            // 2217, and the limit is lifted after both.
            static_cast<void>(link::restrictPorts(address)); // an address of ours, always good
            for (const auto& [name, frames, body] :
                 {std::tuple{QStringLiteral("read all, ser2net "), 211, std::function<bool(Panel&)>(readAll)},
                  std::tuple{QStringLiteral("upload all, ser2net "), 212,
                             std::function<bool(Panel&)>(uploadMuted)}}) {
                // When ser2net did not start, each row is still added with its name, frame count
                // and the start error, so the report shows why it has no figures.
                Row row = up ? runTransfer(name + kind, frames, 0, runs, true, body) : Row{};
                if (!up) {
                    row.name = name + kind;
                    row.frames = frames;
                    row.failed = error;
                }
                rows.push_back(row);
            }
        }
        static_cast<void>(link::restrictPorts(QString()));
    }

    // Idle: keep-alives only.
    IdleFigures idle;
    {
        Panel panel(true);
        if (panel.connect()) {
            const CpuClock cpu;
            QElapsedTimer wall;
            wall.start();
            // A plain event loop: QTest::qWait would add wake-ups of its own to what is measured.
            QEventLoop idleLoop;
            QTimer::singleShot(idleSeconds * 1000, &idleLoop, &QEventLoop::quit);
            idleLoop.exec();
            // The share is CPU time over wall time: 300 ms of CPU in a 30-second loop gives 0.01.
            idle.cpuShare = cpu.elapsedMs() / static_cast<double>(wall.elapsed());
            idle.linkUp = panel.engine.linkUp();
        }
    }

    // Memory: after start-up, and after many live edits of one fader.
    MemoryFigures memory;
    {
        Panel panel(true);
        panel.connect();
        memory.afterStartKiB = currentRssKiB();
        auto* fader = panel.controls.ktvFaders[2];
        for (int i = 0; i < edits; ++i) {
            // Values cycle through 0 to 79, so consecutive edits always change the value, 79 back
            // to 0 included.
            fader->setValue(i % 80);
            emit fader->Scroll();
        }
        memory.afterEditsKiB = currentRssKiB();
        memory.peakKiB = peakRssKiB();
        memory.edits = edits;
    }

    // Spawns this same executable with --startup-probe once per run.
    const StartupFigures startup = measureStartup(QCoreApplication::applicationFilePath(), runs);

    printReport(rows, idle, idleSeconds, memory, startup, runs);

    // Many rooms from one desk: qrm460-ctl uploading to eight paced units at once against one.
    QTemporaryDir scratch;
    const QString file = scratch.filePath(QStringLiteral("factory.txt"));
    {
        // The factory store saved here serves both the fleet upload and the import timing below.
        params::PresetStore store;
        params::LoadParamAddresses(store);
        params::LoadFactoryDefaults(store);
        // A fleet upload of a file that was not written fails and is reported as such below.
        static_cast<void>(transfer::saveConfig(file, store));
    }
    const double one = timeFleetUpload(1, file);
    const double eight = timeFleetUpload(8, file);
    // Both timings must succeed for a ratio: 1200 ms for eight units against 800 ms for one prints
    // 1.50.
    if (one > 0 && eight > 0)
        std::printf("fleet upload (qrm460-ctl, TCP): one unit %.0f ms, eight units %.0f ms, ratio %.2f\n",
                    one, eight, eight / one);
    else
        std::printf("fleet upload (qrm460-ctl, TCP): failed\n");

    const FloodFigures flood = measureFlood(floodSeconds);
    // bytes / 1048576 gives MiB, so 3 GiB sent prints 3072.
    if (flood.growthKiB >= 0)
        std::printf("flooding server (%d s, %.0f MiB sent): resident memory grew by %ld KiB, link %s\n",
                    flood.seconds, flood.bytes / 1048576.0, flood.growthKiB, flood.linkUp ? "up" : "lost");
    else
        std::printf("flooding server: failed to connect\n");

    const auto [savedMs, largestMs] = timeImport(file, runs);
    if (savedMs >= 0 && largestMs >= 0)
        std::printf(
            "import (median of %d): a saved file %.2f ms, a 1 MiB file with its keys at the end %.1f ms\n",
            runs, savedMs, largestMs);
    else
        std::printf("import: failed\n");
    return 0;
}
