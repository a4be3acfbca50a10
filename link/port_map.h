#pragma once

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

// Creates the port directory (mode 0700) when missing. Fails, with a reason, when it exists but is
// not usable.
bool ensurePortDirectory(const QString& dir, QString* error);

// The machine's serial devices under devDir: ttyUSB*, then ttyACM*, then ttyS*, each in numeric order.
QStringList machineSerialDevices(const QString& devDir = QStringLiteral("/dev"));

// The device path of port n (1-based), or an empty string when the port does not exist.
QString devicePathForPort(int n, const QString& portDir, const QString& devDir = QStringLiteral("/dev"));
inline QString devicePathForPort(int n) {
    return devicePathForPort(n, portDirectory());
}

} // namespace qrm::link
