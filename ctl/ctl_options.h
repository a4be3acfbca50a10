#pragma once

#include <QString>
#include <QStringList>

namespace qrm::ctl {

// The exit codes, as the manual page lists them.
enum ExitCode : int {
    ExitSuccess = 0,
    ExitDifferences = 1, // verify, diff: the two sides differ
    ExitUsage = 2,       // the command line is wrong (an unknown name or a value out of range included)
    ExitNoUnit = 3,      // no QRM-460 found (or the given port has none)
    ExitLinkLost = 4,    // the unit stopped answering, or answered what no setting can hold
    ExitBadFile = 5,     // the file cannot be read or written, or is not a usable configuration file
    ExitRefused = 6,     // set: the unit refused the value (the music key)
};

enum class Command { Ports, Read, Upload, Verify, Params, Show, Get, Set, Diff };

struct CtlOptions {
    Command command = Command::Ports;
    QString file;      // read, upload, verify, show (empty: the unit), set --file (empty: the unit)
    QStringList words; // get: names; set: NAME=VALUE; diff: the two sides
    QString port;      // N, a device path or a network address; empty: scan ports 1 to 12 as the panel does
    QStringList ports; // every --port given; more than one makes a fleet run
    QString portsFile; // --ports: the fleet's units, one address a line with an optional room name
    bool fleet() const { return ports.size() > 1 || !portsFile.isEmpty(); }
    bool json = false;      // show
    bool raw = false;       // get
    bool namesOnly = false; // params
};

struct ParsedCommandLine {
    enum class Status { Run, Help, Error };
    Status status = Status::Run;
    CtlOptions options;
    QString error; // what is wrong, for Status::Error
};

// The word of `diff` that stands for the unit rather than a file.
inline constexpr char kUnitSide[] = "unit";

// arguments[0] is the program name.
ParsedCommandLine parseCommandLine(const QStringList& arguments);
QString helpText();

} // namespace qrm::ctl
