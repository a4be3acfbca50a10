#pragma once

#include "ctl/ctl_options.h"

#include <QList>
#include <QString>

namespace qrm::ctl {

// One unit of a fleet: where it is and the room it serves (named after its address when not given).
struct FleetEntry {
    QString address;
    QString room;
    quint16 rawPort = 0; // raw=PORT after the address: the service's raw port for the room; 0 when not given
};

// The units of a --ports file: one address a line, then optionally raw=PORT (read for the service, which
// gives the room that raw port; the tool has no use for it), then an optional room name; a line starting
// with '#' is a comment.
// False, with `problem` saying which line is wrong and why, for a file that cannot be used. A file of
// comments alone is refused unless `empty` allows it: a command has nothing to do, but a service may wait for
// rooms.
enum class EmptyFleet { Refused, Allowed };
bool readFleetFile(const QString& path, QList<FleetEntry>& units, QString* problem,
                   EmptyFleet empty = EmptyFleet::Refused);

// A room's name as a file name: what a file system or a shell would stumble over becomes '_', and a name too
// long for a file name is shortened.
QString roomFileName(const QString& room);

// read, upload or verify on every unit at once, each on a thread of its own with its own link: one progress
// line per unit on a terminal, then a table of the results. The exit code is the worst of the units'.
int runFleet(const CtlOptions& options);

} // namespace qrm::ctl
