#pragma once

// Who may use the service: tokens by role, kept only as hashes in a file of mode 0600, and the failures of
// each address counted so that guessing is slow.

#include "link/result.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace qrm::service {

enum class Role {
    Staff,      // master volumes, mute, chosen presets and echo program, key, input
    Technician, // everything
};

QString roleName(Role role); // "staff", "technician"
std::optional<Role> roleFromName(const QString& name);

class Access {
public:
    // No tokens: every client is a technician (only for a loopback address).
    Access() = default;

    // Reads the tokens file: one "role hash" a line, '#' comments. Refused (with why) when it is missing,
    // not a regular file, readable or writable by group or others, or has a bad line. The failure's fault:
    // NotAFile (a folder or a special file), NoPermission with `number` the file's mode (group or others may
    // read or write it), BadData with `number` the bad line (0: no token at all), or the cause of a file
    // that does not open (osError set).
    Result<> load(const QString& path);
    bool required() const { return required_; }

    // The role a bearer token gives, or nothing. Counts a failure for `peer`.
    std::optional<Role> check(const QByteArray& token, const QHostAddress& peer);
    // The role of a token known by its SHA-256 (32 bytes, not hex), counting nothing: whether a session
    // begun with it may go on after the file was read again.
    std::optional<Role> roleOfHash(const QByteArray& sha256) const;
    // True while `peer` has failed more than 10 times within a minute (then for a minute from the last).
    bool blocked(const QHostAddress& peer) const;

    // Who a client counts as, for the lock-out and for a cap on connections: an IPv4 address (an
    // IPv4-mapped IPv6 one too) alone, an IPv6 address by its /64, as one holder gets a whole /64.
    static QString addressKey(const QHostAddress& peer);

    // Makes a new random token of `role`, appends its hash to `path` (created with mode 0600 when missing)
    // and returns the token. The file's folder is created when missing.
    static Result<QByteArray> addToken(const QString& path, Role role);

    // The SHA-256 of a token in hex, as the tokens file keeps it.
    static QByteArray hashOf(const QByteArray& token);

    // Milliseconds of a monotonic clock; tests replace it to let a minute pass.
    std::function<qint64()> clock;

private:
    void countFailure(const QHostAddress& peer);
    qint64 now() const;

    bool required_ = false;
    struct Entry {
        Role role;
        QByteArray hash; // 32 bytes, not hex
    };
    std::vector<Entry> entries_;
    struct Failures {
        std::deque<qint64> times; // within the last minute
        qint64 blockedUntil = 0;
    };
    QHash<QString, Failures> failures_;
};

} // namespace qrm::service
