#pragma once

#include "link/result.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace qrm::link {

// How the link's own log entries read. The link says what happened; the words are chosen above it, in the
// user's language.
class LogWords {
public:
    virtual ~LogWords() = default;
    virtual QString frameSent(QByteArrayView frame) const = 0;
    // Valid until the next call: a busy line logs thousands of bytes a second.
    virtual const QString& byteReceived(std::uint8_t byte) const = 0;
    virtual QString keepAliveSent() const = 0;
    // A port that opened went away (`closed`), or one that exists did not open.
    virtual QString portFailed(int port, const Failure& why, bool closed) const = 0;
    virtual QString inputDropped(int port, int queueSize, const QString& device) const = 0;
    // A line of the user's port list that does not count (line 0: the file as a whole).
    virtual QString portListProblem(const QString& path, int line, const Failure& why) const = 0;
};

// The raw-traffic log. It only grows while the log window is open (enabled).
class CommLog {
public:
    explicit CommLog(const LogWords& words) : words_(&words) {}

    // Appends CR LF and the entry, so each entry starts a line of its own.
    void append(const QString& entry) {
        if (!enabled)
            return;
        // In two steps: a busy line logs thousands of bytes a second, each without a temporary text.
        text += QLatin1String("\r\n");
        text += entry;
    }

    const LogWords& words() const { return *words_; }

    static QString byteHex(std::uint8_t b) {
        return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }

    QString text;
    bool enabled = false;

private:
    const LogWords* words_;
};

} // namespace qrm::link
