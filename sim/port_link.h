#pragma once

#include <QString>

namespace qrm::sim {

// The entry com<N> of the port directory, pointing at the simulator's terminal for as long as the
// simulator runs. The panel finds the unit on port N through it.
class PortLink {
public:
    enum class Result { Linked, InUse, Failed };

    PortLink() = default;
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;
    ~PortLink() { release(); }

    // Links com<port> in portDir to target. An entry that leads to an existing device belongs to
    // someone else and is left alone (InUse); a dangling link, left behind by a simulator that was
    // killed, is replaced. message says what happened and what to do when the result is not Linked.
    Result claim(const QString& portDir, int port, const QString& target, QString* message);

    // Removes the entry, but only while it still points at our target: someone may have replaced it.
    void release();

    QString path() const { return path_; }

private:
    QString path_;
    QString target_;
};

} // namespace qrm::sim
