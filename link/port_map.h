#pragma once

#include "link/result.h"

#include <QIODevice>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace qrm::link {

// Port numbers 1..12 are mapped to device paths afresh at each scan, so a USB adapter plugged in
// while the panel runs is found without any setting.

// $XDG_RUNTIME_DIR/qrm460, or /tmp/qrm460-<uid> when that variable is unset.
QString portDirectory();

// The directory counts only when it is a real directory owned by this user and writable by no one
// else; otherwise anybody could point the panel at a device of their choosing.
bool portDirectoryUsable(const QString& dir);

// Creates the port directory (mode 0700) when missing. Fails (UnsafePortFolder, or the cause the system
// gave for not creating it) when it exists but is not usable.
Result<> ensurePortDirectory(const QString& dir);

// The machine's serial devices under devDir: ttyUSB*, then ttyACM*, then ttyS*, each in numeric order.
QStringList machineSerialDevices(const QString& devDir = QStringLiteral("/dev"));

// The device path of port n (1-based), or an empty string when the port does not exist.
QString devicePathForPort(int n, const QString& portDir, const QString& devDir = QStringLiteral("/dev"));
inline QString devicePathForPort(int n) {
    return devicePathForPort(n, portDirectory());
}

// The user's own port list: $XDG_CONFIG_HOME/qrm460/ports.conf (~/.config when that variable is unset).
QString portsConfPath();

// The lines of a list file that say something: '#' starts a comment, blank lines are skipped. Each keeps its
// line number (from 1) for the reader's messages.
struct ListLine {
    int number = 0;
    QString text;
};
QList<ListLine> readListLines(QIODevice& file);

// The most a list file of the user's may hold (ports.conf, the units of a fleet): far more than any
// real list, little enough to read at every scan.
inline constexpr qint64 MaxListFileSize = 64 * 1024;

// A list file read whole, as a scan may: only a regular file, opened without waiting (a FIFO or a device
// never blocks), at most `limit` bytes. Fails with ListNotAFile, ListTooLarge, or the system's reason
// (osError, e.g. ENOENT).
Result<QByteArray> readListFile(const QString& path, qint64 limit = MaxListFileSize);

// Lines "N = ADDRESS" (a device path, tcp://HOST:PORT or rfc2217://HOST:PORT); '#' starts a comment.
// Lines that are not such an entry are skipped and told in `problems`, one each: NotAPortEntry with the
// line's text, PortGivenTwice for a number an earlier line gave (the first stands), or the address's own
// fault. A file that cannot be read is one problem of line 0; an absent file is none.
struct PortsConfProblem {
    int line = 0;
    Failure why;
};
struct PortsConf {
    QMap<int, QString> entries;
    QList<PortsConfProblem> problems;
};
PortsConf loadPortsConf(const QString& path = portsConfPath());
QMap<int, QString> readPortsConf(const QString& path, QList<PortsConfProblem>* problems = nullptr);

// A port number from 1 to 12, or an address parsePortAddress takes: what a port may be given as. Fails with
// PortNumberRange or the address's fault.
Result<> checkPortOrAddress(const QString& text);

// Restricts every scan to one port: a number (1..12) keeps only that port; a path or network address
// becomes port 1, the only one. Empty lifts the restriction. Fails (PortNumberRange, or the address's
// fault) for a bad number or address, and leaves the restriction as it was.
Result<> restrictPorts(const QString& portOrAddress);
QString portRestriction();

// What port n (1-based) is: the restriction, then ports.conf, then the port directory, then the machine's
// serial devices. Empty when the port does not exist. A scan reads ports.conf once and passes it for every
// port; the form without it reads the file afresh.
QString portAddressForPort(int n, const PortsConf& conf);
QString portAddressForPort(int n);

} // namespace qrm::link
