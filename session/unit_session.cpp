#include "session/unit_session.h"

#include "i18n/link_text.h"

#include <QObject>
#include <memory>

namespace qrm::session {

void tellLinkLosses(link::TransactionEngine& engine, Messages& messages) {
    // Shared with the connection, which lives as long as the engine.
    const auto open = std::make_shared<bool>(false);
    QObject::connect(
        &engine, &link::TransactionEngine::linkLost, &engine,
        [&engine, &messages, open] {
            if (*open) {
                engine.log().append(i18n::linkLostText());
                return;
            }
            *open = true;
            messages.warning(i18n::linkLostText());
            *open = false;
        },
        // The box must be shown before the engine goes on to mark the link down and tell outcomes.
        Qt::DirectConnection);
}

UnitSession::UnitSession(Messages& messages, link::LinkTiming timing)
    : log_(i18n::logWords()), engine_(port_, log_, timing) {
    tellLinkLosses(engine_, messages);
}

} // namespace qrm::session
