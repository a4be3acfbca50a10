#pragma once

#include "link/protocol.h"
#include "link/timing.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace qrm::bench {

// One request frame and its one-byte answer on a 9600-baud 8N1 line: 7 bytes of 10 bits.
inline constexpr double kExchangeMs = 7 * 10 * 1000.0 / qrm::protocol::Line.baud;
inline constexpr double kZeroPauseMs = link::LinkTiming{}.zeroPauseMs;
inline double wireTimeMs(int frames) {
    return frames * kExchangeMs;
}

// The process's own CPU time (user and system), in milliseconds since construction.
class CpuClock {
public:
    CpuClock();
    double elapsedMs() const;

private:
    double startMs_ = 0;
};

double median(std::vector<double> v); // 0 for none

// Milliseconds on the monotonic clock, comparable between processes.
qint64 monotonicMs();
long currentRssKiB();
long peakRssKiB();

// A port directory of the bench's own, so no real serial device is ever opened.
class PrivatePortDirectory {
public:
    PrivatePortDirectory();
    ~PrivatePortDirectory();
    PrivatePortDirectory(const PrivatePortDirectory&) = delete;
    PrivatePortDirectory& operator=(const PrivatePortDirectory&) = delete;

private:
    QTemporaryDir root_;
    QByteArray previous_;
};

// The simulator command on a port of the private directory, paced like the real line.
class SimulatorProcess {
public:
    SimulatorProcess(QString program, int port) : program_(std::move(program)), port_(port) {}
    ~SimulatorProcess();
    bool start(QString* error);

private:
    QString program_;
    int port_;
    QProcess process_;
};

struct Row {
    QString name;
    QString pump;
    int frames = 0;
    double limitMs = 0;
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
    QString failed;

    void addRun(double wall, double cpu) {
        wallMs.push_back(wall);
        cpuMs.push_back(cpu);
    }
};

struct IdleFigures {
    double cpuShare = -1;
    bool linkUp = false;
};

struct MemoryFigures {
    long afterStartKiB = 0;
    long afterEditsKiB = 0;
    long peakKiB = 0;
    int edits = 0;
};

struct StartupFigures {
    std::vector<double> shownMs;     // process start to the main window shown
    std::vector<double> connectedMs; // process start to a unit connected on port 1
};

// The table on standard output, then the same figures as one JSON line.
void printReport(const std::vector<Row>& rows, const IdleFigures& idle, int idleSeconds,
                 const MemoryFigures& memory, const StartupFigures& startup, int runs);

} // namespace qrm::bench
