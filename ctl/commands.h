#pragma once

#include "ctl/ctl_options.h"
#include "ctl/task.h"

namespace qrm::ctl {

// Runs one command and returns its exit code. Needs a QCoreApplication: the link waits in event loops.
int runCommand(const CtlOptions& options);

// read, upload or verify of the one unit of `options`, as a step that waits without an event loop of its
// own: a fleet runs one for each unit on one thread.
Task<int> unitCommand(const CtlOptions& options);

} // namespace qrm::ctl
