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

void logBytes(bool monotonic, const char* direction, const QByteArray& bytes) {
    printLine(stdout, QStringLiteral("%1  %2 %3")
                          .arg(logStamp(monotonic), QLatin1String(direction),
                               QString::fromLatin1(bytes.toHex(',').toUpper())));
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

    PtyUnit unit(options.unit);
    unit.setPacing(options.pace);
    unit.setAnswerDelay(std::chrono::milliseconds(options.answerDelayMs));
    unit.unit().loadState(state);
    if (!unit.open(&error)) {
        fail(error);
        return 1;
    }

    PortLink link;
    std::unique_ptr<NetUnit> net;
    QString where;
    if (options.tcpPort >= 0) {
        net = std::make_unique<NetUnit>(unit, options.rfc2217);
        if (!net->listen(QHostAddress(options.listen), quint16(options.tcpPort), &error)) {
            fail(error);
            return 1;
        }
        where = net->address();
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

    QObject::connect(&unit, &PtyUnit::failed, &app, [&app](const QString& reason) {
        fail(reason + Sim::tr("; the simulated unit stopped. Start it again."));
        app.exit(1);
    });
    if (options.log) {
        const bool monotonic = options.logMonotonic;
        QObject::connect(&unit, &PtyUnit::requestReceived, &app,
                         [monotonic](const QByteArray& b) { logBytes(monotonic, "<-", b); });
        QObject::connect(&unit, &PtyUnit::answered, &app,
                         [monotonic](const QByteArray& b) { logBytes(monotonic, "->", b); });
        QObject::connect(&unit, &PtyUnit::unsolicitedSent, &app,
                         [monotonic](const QByteArray& b) { logBytes(monotonic, "->", b); });
    }

    QTimer keyReset;
    if (options.feEverySeconds > 0) {
        keyReset.setTimerType(Qt::PreciseTimer);
        keyReset.setInterval(int(std::lround(options.feEverySeconds * 1000)));
        QObject::connect(&keyReset, &QTimer::timeout, &unit, &PtyUnit::sendKeyReset);
        keyReset.start();
    }

    printLine(stdout, Sim::tr("qrm460-sim: unit (model %1) on %2; Ctrl-C stops it")
                          .arg(qrm::link::CommLog::byteHex(options.unit.model), where));
    int rc = app.exec();
    link.release();
    if (!options.dumpFile.isEmpty() && !dumpStateFile(options.dumpFile, unit.unit().state(), &error)) {
        fail(error + Sim::tr("; the unit's settings were not saved."));
        rc = 1;
    }
    return rc;
}
