#pragma once

#include "link/comm_log.h"
#include "link/keep_alive.h"
#include "link/link_port.h"
#include "link/timing.h"
#include "link/transaction_engine.h"
#include "session/messages.h"

namespace qrm::session {

// Tells the user each loss of the link that `engine` reports, as a warning. At most one such message is open
// at a time: a loss while it is open (the scan may have found the unit again behind it) goes to the log.
void tellLinkLosses(link::TransactionEngine& engine, Messages& messages);

// One unit's link as the panel, the tool and the service hold it: the port, its log, the engine and the
// keep-alive (started by whoever keeps a link open between requests), with the log worded in the user's
// language and each loss of the link told through `messages`.
class UnitSession {
public:
    explicit UnitSession(Messages& messages, link::LinkTiming timing = {});
    UnitSession(const UnitSession&) = delete;
    UnitSession& operator=(const UnitSession&) = delete;

    link::CommLog& log() { return log_; }
    link::LinkPort& port() { return port_; }
    link::TransactionEngine& engine() { return engine_; }
    link::KeepAlive& keepAlive() { return keepAlive_; }

private:
    link::CommLog log_;
    link::LinkPort port_;
    link::TransactionEngine engine_;
    link::KeepAlive keepAlive_{engine_};
};

} // namespace qrm::session
