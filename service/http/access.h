#pragma once

// Who may use the service: tokens by role, kept only as hashes in a file of mode 0600, and the failures of
// each address counted so that guessing is slow.

#include "link/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QString>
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
    // not a regular file, readable or writable by group or others, or has a bad line.
    Result<> load(const QString& path);
    bool required() const { return required_; }

    // The role a bearer token gives, or nothing. Counts a failure for `peer`.
    std::optional<Role> check(const QByteArray& token, const QHostAddress& peer);
    // True while `peer` has failed more than 10 times within a minute (then for a minute from the last).
    bool blocked(const QHostAddress& peer) const;

    // Makes a new random token of `role`, appends its hash to `path` (created with mode 0600 when missing)
    // and returns the token. The file's folder is created when missing.
    static Result<QByteArray> addToken(const QString& path, Role role);

private:
    bool required_ = false;
    struct Entry {
        Role role;
        QByteArray hash;
    };
    std::vector<Entry> entries_;
    mutable QHash<QString, std::vector<QDateTime>> failures_;
};

} // namespace qrm::service
