#pragma once

#include "link/comm_log.h"
#include "link/transaction_engine.h"

#include <QString>

namespace qrm::i18n {

// The link's state and events in the user's language: the link itself words nothing.
QString statusText(link::LinkStatus status);
QString linkLostText();
// The words of the raw-traffic log, looked up in the language of the moment each entry is made.
const link::LogWords& logWords();

} // namespace qrm::i18n
