/*
 * Helpers for a benchmark that measure the process's CPU time, monotonic time and resident memory,
 * run a simulator on a private port directory, and print the results. PrivatePortDirectory points
 * XDG_RUNTIME_DIR at a temporary directory of dangling port links and restores the old value when
 * destroyed. SimulatorProcess::start reads that variable, so a PrivatePortDirectory must be alive
 * before it is called. printReport prints a table per Row, then idle, memory and start-up lines,
 * then one compact JSON line with the same figures.
 */
#include "bench/bench_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace qrm::bench {

namespace {

// Seconds and microseconds to milliseconds, e.g. 2 s and 500000 µs give 2500.
double toMs(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_usec / 1000.0;
}

} // namespace

// Takes the vector by value, so sorting leaves the caller's order alone. {3,1,2,4} sorts to
// 1,2,3,4 and gives (2+3)/2 = 2.5, while {5,1,3} gives 3.
double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

CpuClock::CpuClock() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // RUSAGE_SELF counts every thread of the process, so CPU spent on helper threads during a run
    // is included.
    startMs_ = toMs(u.ru_utime) + toMs(u.ru_stime);
}

double CpuClock::elapsedMs() const {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return toMs(u.ru_utime) + toMs(u.ru_stime) - startMs_;
}

qint64 monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Nanoseconds are cut off, not rounded: 1 s plus 999999999 ns gives 1999.
    return static_cast<qint64>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Parses a line such as "VmRSS:   12345 kB" by dropping the tag, trimming and keeping the first
// word, which gives 12345. It gives -1 when the file cannot be opened or has no such line.
long currentRssKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

long peakRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // On Linux ru_maxrss is already in kilobytes, matching currentRssKiB.
    return u.ru_maxrss;
}

// The old value is kept so the destructor can put it back.
PrivatePortDirectory::PrivatePortDirectory() : previous_(qgetenv("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", root_.path().toLocal8Bit());
    const QString dir = root_.path() + QStringLiteral("/qrm460");
    QDir().mkdir(dir);
    // Only the owner may read, write or enter the port directory.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Ports without a unit lead nowhere, so the scan never reaches a device of the machine.
    for (int n = 2; n <= 12; ++n)
        QFile::link(root_.path() + QStringLiteral("/absent"), dir + QStringLiteral("/com%1").arg(n));
}

PrivatePortDirectory::~PrivatePortDirectory() {
    qputenv("XDG_RUNTIME_DIR", previous_);
}

SimulatorProcess::~SimulatorProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        // Waits at most 3 s after asking the simulator to stop, so teardown cannot hang.
        process_.waitForFinished(3000);
    }
}

// The simulator's standard error is forwarded to the bench's own, so its messages appear in the
// output. error must not be null on failure.
bool SimulatorProcess::start(QString* error) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program_, {QStringLiteral("--port"), QString::number(port_)});
    if (!process_.waitForStarted(5000)) {
        *error = QStringLiteral("cannot start %1: %2").arg(program_, process_.errorString());
        return false;
    }
    const QString link = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/qrm460/com%1").arg(port_);
    // QFileInfo::exists follows the link, so the dangling link from the private directory fails
    // the test until its target appears. qWaitFor keeps processing events while it polls.
    if (!QTest::qWaitFor([&] { return QFileInfo(link).isSymLink() && QFileInfo::exists(link); }, 5000)) {
        *error = QStringLiteral("the simulator did not put a unit on port %1 within 5 s").arg(port_);
        return false;
    }
    return true;
}

void printReport(const std::vector<Row>& rows, const IdleFigures& idle, int idleSeconds,
                 const MemoryFigures& memory, const StartupFigures& startup, int runs) {
    std::printf("%-24s %-12s %6s %10s %10s %10s %10s %8s %8s\n", "run", "pump", "frames", "wire ms",
                "median ms", "min ms", "max ms", "ratio", "cpu %");
    QJsonArray json;
    for (const Row& r : rows) {
        if (!r.failed.isEmpty()) {
            std::printf("%-24s %-12s %6d  failed: %s\n", qPrintable(r.name), qPrintable(r.pump), r.frames,
                        qPrintable(r.failed));
            json.append(QJsonObject{{"run", r.name}, {"pump", r.pump}, {"failed", r.failed}});
            continue;
        }
        const double wall = median(r.wallMs);
        const double lo = *std::min_element(r.wallMs.begin(), r.wallMs.end());
        const double hi = *std::max_element(r.wallMs.begin(), r.wallMs.end());
        double cpuTotal = 0, wallTotal = 0;
        for (std::size_t i = 0; i < r.wallMs.size(); ++i) {
            cpuTotal += r.cpuMs[i];
            wallTotal += r.wallMs[i];
        }
        // Sums are taken over all runs, so longer runs weigh more: 30 + 10 ms CPU over 100 + 100
        // ms wall gives 20 %.
        const double cpuShare = wallTotal > 0 ? 100.0 * cpuTotal / wallTotal : 0;
        std::printf("%-24s %-12s %6d %10.0f %10.0f %10.0f %10.0f %8.2f %8.1f\n", qPrintable(r.name),
                    qPrintable(r.pump), r.frames, r.limitMs, wall, lo, hi, wall / r.limitMs, cpuShare);
        json.append(QJsonObject{{"run", r.name},
                                {"pump", r.pump},
                                {"frames", r.frames},
                                {"wire_ms", r.limitMs},
                                {"median_ms", wall},
                                {"min_ms", lo},
                                {"max_ms", hi},
                                {"ratio", wall / r.limitMs},
                                {"cpu_percent", cpuShare}});
    }
    std::printf("\nidle, connected, %d s: cpu %.2f %% of wall time%s\n", idleSeconds, 100.0 * idle.cpuShare,
                idle.linkUp ? "" : " (link lost during the measurement!)");
    std::printf("resident memory: %ld KiB after start-up, %ld KiB after %d live edits (growth %ld KiB), peak "
                "%ld KiB\n",
                memory.afterStartKiB, memory.afterEditsKiB, memory.edits,
                memory.afterEditsKiB - memory.afterStartKiB, memory.peakKiB);
    // With no samples, median gives 0, and the JSON reports 0 for both start-up figures.
    const double shown = median(startup.shownMs), connected = median(startup.connectedMs);
    if (startup.shownMs.empty())
        std::printf("start-up: not measured (the probe did not connect)\n");
    else
        std::printf("start-up (median of %zu): main window shown after %.0f ms, connected after %.0f ms\n",
                    startup.shownMs.size(), shown, connected);
    const QJsonObject all{{"runs", runs},
                          {"startup_shown_ms", shown},
                          {"startup_connected_ms", connected},
                          {"transfers", json},
                          {"idle_cpu_percent", 100.0 * idle.cpuShare},
                          {"idle_seconds", idleSeconds},
                          {"rss_after_start_kib", static_cast<double>(memory.afterStartKiB)},
                          {"rss_after_edits_kib", static_cast<double>(memory.afterEditsKiB)},
                          {"peak_rss_kib", static_cast<double>(memory.peakKiB)}};
    std::printf("%s\n", QJsonDocument(all).toJson(QJsonDocument::Compact).constData());
    // Flushing makes sure the JSON line is written out before the process goes on or exits.
    std::fflush(stdout);
}

} // namespace qrm::bench
