/*
 * Creates and removes the symbolic link com<N> in a port directory, leading to the simulator's
 * terminal. claim first releases any link this object holds, then makes up to three attempts at
 * creating the link. An existing entry is left alone and reported if it is not a link or if its
 * target exists; a dangling link is removed and the attempt repeated. Path and target are stored
 * only on success, and release removes the entry only while it still reads back as that target.
 */
#include "sim/port_link.h"
#include "sim/sim_text.h"

#include "i18n/system_reason.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace qrm::sim {

namespace {

// readlink adds no terminating null; the spare byte in buf and the length n bound the copy, and
// any error, a missing entry included, gives an empty string.
QString linkTarget(const QByteArray& path) {
    char buf[4096];
    const ssize_t n = readlink(path.constData(), buf, sizeof buf - 1);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buf, n));
}

} // namespace

PortLink::Result PortLink::claim(const QString& portDir, int port, const QString& target, QString* message) {
    // Releasing first means a second claim on the same object gives up the earlier link.
    release();
    // A directory D and port 3 give D/com3.
    const QString path = portDir + QStringLiteral("/com%1").arg(port);
    const QByteArray entry = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(target);
    auto say = [&](const QString& text) {
        if (message)
            *message = text;
    };

    // symlink() never replaces, so two simulators racing for one port cannot both win.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (symlink(to.constData(), entry.constData()) == 0) {
            path_ = path;
            target_ = target;
            return Result::Linked;
        }
        if (errno != EEXIST) {
            say(Sim::tr("cannot create %1: %2; check that the port directory is yours and writable")
                    .arg(path, i18n::systemReason(errno)));
            return Result::Failed;
        }
        struct stat st {};
        // lstat looks at the entry itself, not at what it points to.
        if (lstat(entry.constData(), &st) != 0)
            continue; // vanished meanwhile: try again
        if (!S_ISLNK(st.st_mode)) {
            say(Sim::tr("port %1 is taken by %2, which is not a link; remove it or pick another port "
                        "with --port")
                    .arg(port)
                    .arg(path));
            return Result::InUse;
        }
        // stat follows the link; success means its target exists, so the link is live and belongs
        // to someone else.
        if (stat(entry.constData(), &st) == 0) {
            say(Sim::tr("port %1 is in use by %2; stop that simulator or pick another port with --port")
                    .arg(port)
                    .arg(linkTarget(entry)));
            return Result::InUse;
        }
        // ENOENT means another process removed it first; either way the next attempt tries symlink
        // again.
        if (unlink(entry.constData()) != 0 && errno != ENOENT) {
            say(Sim::tr("cannot remove the stale link %1: %2; remove it by hand")
                    .arg(path, i18n::systemReason(errno)));
            return Result::Failed;
        }
    }
    // Reached only when each of the three attempts ended with the entry vanishing or being
    // removed.
    say(Sim::tr("port %1 keeps changing under us (%2); stop whatever else creates it and try again")
            .arg(port)
            .arg(path));
    return Result::Failed;
}

void PortLink::release() {
    if (path_.isEmpty())
        return;
    const QByteArray entry = QFile::encodeName(path_);
    // The entry is compared with the target stored by claim; a link that now leads elsewhere is
    // not removed.
    if (linkTarget(entry) == target_)
        unlink(entry.constData());
    path_.clear();
    target_.clear();
}

} // namespace qrm::sim
