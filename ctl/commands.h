#pragma once

#include "ctl/ctl_options.h"

namespace qrm::ctl {

// Runs one command and returns its exit code. Needs a QCoreApplication: the link waits in event loops.
int runCommand(const CtlOptions& options);

} // namespace qrm::ctl
