#pragma once

#include "sim/unit.h"

#include <QString>
#include <QStringList>

namespace qrm::sim {

struct SimOptions {
    int port = 1;
    UnitOptions unit;
    bool pace = true;
    double feEverySeconds = 0; // 0: never
    bool log = false;
    QString stateFile; // configuration file the unit starts from; empty: factory values
    QString dumpFile;  // configuration file the unit's state is written to on exit; empty: none
};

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
