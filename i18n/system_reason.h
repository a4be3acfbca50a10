#pragma once

#include <QString>

namespace qrm::i18n {

// Why the operating system refused a file or device operation, in the user's language, from its errno
// value. The system's own text (strerror) is English whatever the panel shows; the panel says the common
// causes in its own words and keeps the system's text for the log.
QString systemReason(int errnoValue);

// The same from the system's text of an error (QFileDevice::errorString(), QSerialPort::errorString(),
// strerror), for the places that get no errno; a text that names no known cause is kept as it is.
QString systemReasonOf(const QString& systemText);

} // namespace qrm::i18n
