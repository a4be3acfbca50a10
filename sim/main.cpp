// qrm460-sim: a QRM-460 effect processor on a pseudo-terminal, for working on the panel without one.

#include "i18n/fault_text.h"
#include "i18n/language.h"
#include "link/comm_log.h"
#include "link/port_map.h"
#include "sim/net_unit.h"
#include "sim/port_link.h"
#include "sim/pty_unit.h"
#include "sim/quit_on_signal.h"
#include "sim/sim_options.h"
#include "sim/sim_text.h"
#include "sim/state_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTime>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace qrm::sim;

namespace {

void printLine(std::FILE* to, const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), to);
    std::fflush(to);
}

void fail(const QString& text) {
    printLine(stderr, QStringLiteral("qrm460-sim: ") + text);
}

// The time of day reads best; the monotonic clock in microseconds lets a benchmark line a frame's arrival
// up with its own clock (CLOCK_MONOTONIC, as Python's time.monotonic()).
QString logStamp(bool monotonic) {
    if (!monotonic)
        return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return QStringLiteral("%1.%2").arg(t.tv_sec).arg(t.tv_nsec / 1000, 6, 10, QLatin1Char('0'));
}

void logBytes(bool monotonic, const QString& tag, const char* direction, const QByteArray& bytes) {
    printLine(stdout, QStringLiteral("%1%2  %3 %4")
                          .arg(tag, logStamp(monotonic), QLatin1String(direction),
                               QString::fromLatin1(bytes.toHex(',').toUpper())));
}

// Each unit holds six descriptors (its terminal's two ends, a timer, the line's end, a listener, a client),
// so a venue of units passes the usual soft limit of 1024 long before the hard one.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The simulator follows the locale; it has no --lang of its own.
    qrm::i18n::setUpLanguage({});
    const ParsedArguments parsed = parseArguments(app.arguments());
    switch (parsed.status) {
    case ParsedArguments::Status::Help:
        std::fputs(helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case ParsedArguments::Status::Error:
        fail(parsed.error + Sim::tr("\nRun qrm460-sim --help to see the options."));
        return 2;
    case ParsedArguments::Status::Run:
        break;
    }
    const SimOptions& options = parsed.options;

    // Before the link exists, so that no signal can leave it behind.
    QuitOnSignal quitOnSignal([&app](int) { app.quit(); });
    if (!quitOnSignal.installed()) {
        fail(Sim::tr("cannot set up the handling of Ctrl-C; the link would stay behind, so the "
                     "simulator does not start. Try again."));
        return 1;
    }

    QString error;
    std::vector<StateEntry> state = factoryState();
    if (!options.stateFile.isEmpty() && !loadStateFile(options.stateFile, state, &error)) {
        fail(error + Sim::tr("; give a file the panel saved."));
        return 1;
    }
    // Found out now rather than after a whole session whose state would then be lost.
    if (!options.dumpFile.isEmpty() && !QFileInfo(options.dumpFile).absoluteDir().exists()) {
        fail(Sim::tr("--dump: the folder of %1 does not exist; create it or name another file.")
                 .arg(options.dumpFile));
        return 1;
    }

    // Each unit's own pseudo-terminal, listener and key-reset timer; all run on this one event loop.
    struct Served {
        std::unique_ptr<PtyUnit> unit;
        std::unique_ptr<NetUnit> net;
        std::unique_ptr<QTimer> keyReset;
    };
    std::vector<Served> served;
    if (options.units > 1)
        raiseDescriptorLimit();
    for (int k = 1; k <= options.units; ++k) {
        // Several units name theirs in what they say and log; one unit speaks as it always has.
        const QString who = options.unitsGiven ? QStringLiteral("unit %1").arg(k) : QString();
        const QString prefix = who.isEmpty() ? QString() : who + QStringLiteral(": ");
        Served s;
        s.unit = std::make_unique<PtyUnit>(options.unit);
        PtyUnit& unit = *s.unit;
        unit.setPacing(options.pace);
        unit.setAnswerDelay(std::chrono::milliseconds(options.answerDelayMs));
        unit.unit().loadState(state);
        if (!unit.open(&error)) {
            fail(prefix + error);
            return 1;
        }
        if (options.tcpPort >= 0) {
            s.net = std::make_unique<NetUnit>(unit, options.rfc2217);
            const int port = options.tcpPort == 0 ? 0 : options.tcpPort + k - 1;
            if (!s.net->listen(QHostAddress(options.listen), quint16(port), &error)) {
                fail(prefix + error);
                return 1;
            }
        }
        QObject::connect(&unit, &PtyUnit::failed, &app, [&app, prefix](const QString& reason) {
            fail(prefix + reason + Sim::tr("; the simulated unit stopped. Start it again."));
            app.exit(1);
        });
        if (options.log) {
            const bool monotonic = options.logMonotonic;
            const QString tag = who.isEmpty() ? QString() : who + QStringLiteral("  ");
            QObject::connect(&unit, &PtyUnit::requestReceived, &app,
                             [monotonic, tag](const QByteArray& b) { logBytes(monotonic, tag, "<-", b); });
            QObject::connect(&unit, &PtyUnit::answered, &app,
                             [monotonic, tag](const QByteArray& b) { logBytes(monotonic, tag, "->", b); });
            QObject::connect(&unit, &PtyUnit::unsolicitedSent, &app,
                             [monotonic, tag](const QByteArray& b) { logBytes(monotonic, tag, "->", b); });
        }
        if (options.feEverySeconds > 0) {
            s.keyReset = std::make_unique<QTimer>();
            s.keyReset->setTimerType(Qt::PreciseTimer);
            s.keyReset->setInterval(int(std::lround(options.feEverySeconds * 1000)));
            QObject::connect(s.keyReset.get(), &QTimer::timeout, &unit, &PtyUnit::sendKeyReset);
            s.keyReset->start();
        }
        served.push_back(std::move(s));
    }

    PortLink link;
    const QString model = qrm::link::CommLog::byteHex(options.unit.model);
    if (options.unitsGiven) {
        // Machine-read (scripts, benchmarks), so not translated.
        for (std::size_t i = 0; i < served.size(); ++i)
            printLine(stdout, QStringLiteral("unit %1: %2").arg(i + 1).arg(served[i].net->port()));
        printLine(stdout, Sim::tr("qrm460-sim: units 1 to %1 (model %2) on %3 to %4; Ctrl-C stops them")
                              .arg(options.units)
                              .arg(model, served.front().net->address(), served.back().net->address()));
    } else {
        QString where;
        PtyUnit& unit = *served.front().unit;
        if (served.front().net) {
            where = served.front().net->address();
        } else {
            const QString dir = qrm::link::portDirectory();
            if (const qrm::Result<> made = qrm::link::ensurePortDirectory(dir); !made) {
                fail(Sim::tr("the port directory %1 cannot be used: %2")
                         .arg(dir, qrm::i18n::faultText(made.failure())));
                return 1;
            }
            if (link.claim(dir, options.port, unit.devicePath(), &error) != PortLink::Result::Linked) {
                fail(error);
                return 1;
            }
            where = Sim::tr("port %1: %2 -> %3").arg(options.port).arg(link.path(), unit.devicePath());
        }
        printLine(stdout, Sim::tr("qrm460-sim: unit (model %1) on %2; Ctrl-C stops it").arg(model, where));
    }
    int rc = app.exec();
    link.release();
    if (!options.dumpFile.isEmpty() &&
        !dumpStateFile(options.dumpFile, served.front().unit->unit().state(), &error)) {
        fail(error + Sim::tr("; the unit's settings were not saved."));
        rc = 1;
    }
    return rc;
}
