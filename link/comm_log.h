#pragma once

#include <QString>
#include <cstdint>

namespace qrm::link {

// The raw-traffic log. It only grows while the log window is open (enabled).
class CommLog {
public:
    // Appends CR LF and the entry, so each entry starts a line of its own.
    void append(const QString& entry) {
        if (!enabled)
            return;
        // In two steps: a busy line logs thousands of bytes a second, each without a temporary text.
        text += QLatin1String("\r\n");
        text += entry;
    }

    static QString byteHex(std::uint8_t b) {
        return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }

    QString text;
    bool enabled = false;
};

} // namespace qrm::link
