#pragma once

#include <QString>
#include <QStringList>

namespace qrm::ctl {

// The exit codes, as the manual page lists them.
enum ExitCode : int {
    ExitSuccess = 0,
    ExitDifferences = 1, // verify: the unit and the file differ
    ExitUsage = 2,       // the command line is wrong
    ExitNoUnit = 3,      // no QRM-460 found (or the given port has none)
    ExitLinkLost = 4,    // the unit stopped answering, or answered what no setting can hold
    ExitBadFile = 5,     // the file cannot be read or written, or is not a usable configuration file
};

enum class Command { Ports, Read, Upload, Verify };

struct CtlOptions {
    Command command = Command::Ports;
    QString file;
    int port = 0; // 0: scan ports 1 to 12 as the panel does
};

struct ParsedCommandLine {
    enum class Status { Run, Help, Error };
    Status status = Status::Run;
    CtlOptions options;
    QString error; // what is wrong, for Status::Error
};

// arguments[0] is the program name.
ParsedCommandLine parseCommandLine(const QStringList& arguments);
QString helpText();

} // namespace qrm::ctl
