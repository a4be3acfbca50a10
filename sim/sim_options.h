#pragma once

#include "sim/unit.h"

#include <QString>
#include <QStringList>

namespace qrm::sim {

struct SimOptions {
    int port = 1;
    UnitOptions unit;
    bool pace = true;
    int answerDelayMs = 0;     // added to every answer's time
    double feEverySeconds = 0; // 0: never
    bool log = false;
    bool logMonotonic = false; // log time stamps from the monotonic clock, to the microsecond
    QString stateFile;         // configuration file the unit starts from; empty: factory values
    QString dumpFile;          // configuration file the unit's state is written to on exit; empty: none
    // On the network instead of the port directory: a TCP port (0 picks a free one), -1 for none.
    int tcpPort = -1;
    bool rfc2217 = false; // Telnet with the COM-port option rather than raw TCP
    QString listen = QStringLiteral("127.0.0.1");
    bool portGiven = false;
    // Units served by this one process on consecutive TCP ports from tcpPort (each picked when it is 0).
    int units = 1;
    bool unitsGiven = false;
};

inline constexpr int kMostUnits = 1000;

struct ParsedArguments {
    enum class Status { Run, Help, Error };
    Status status = Status::Run;
    SimOptions options;
    QString error; // what is wrong, for Status::Error
};

// The command line of qrm460-sim; arguments[0] is the program name.
ParsedArguments parseArguments(const QStringList& arguments);
QString helpText();

} // namespace qrm::sim
