#include "link/keep_alive.h"

namespace qrm::link {

KeepAlive::KeepAlive(TransactionEngine& engine, QObject* parent) : QObject(parent), engine_(engine) {
    const LinkTiming& t = engine_.timing();
    interval_.setInterval(t.keepAliveMs);
    connect(&interval_, &QTimer::timeout, this, &KeepAlive::onInterval);

    watchdog_.setSingleShot(true);
    watchdog_.setTimerType(Qt::PreciseTimer);
    watchdog_.setInterval(t.watchdogMs);
    connect(&watchdog_, &QTimer::timeout, this, &KeepAlive::onWatchdog);
    connect(&engine_, &TransactionEngine::keepAliveEcho, this, [this] {
        watchdog_.stop();
        emit echoHeard();
    });
    // A loss a request's time-out found must not be reported a second time by the watchdog.
    connect(&engine_, &TransactionEngine::linkLossReporting, &watchdog_, &QTimer::stop);
    connect(&engine_, &TransactionEngine::linkUpChanged, this, [this](bool up) {
        if (!up)
            watchdog_.stop();
    });
}

void KeepAlive::start() {
    interval_.start();
}

void KeepAlive::stop() {
    interval_.stop();
    watchdog_.stop();
}

void KeepAlive::send() {
    engine_.log().append(engine_.log().words().keepAliveSent());
    engine_.port().write(QByteArray(1, static_cast<char>(protocol::KeepAlive)));
    watchdog_.start();
}

void KeepAlive::onInterval() {
    // While a loss is being told the link is down in all but name.
    if (!engine_.linkUp() || engine_.reportingLinkLoss())
        return;
    send();
}

void KeepAlive::onWatchdog() {
    if (!engine_.linkUp() || engine_.reportingLinkLoss())
        return;
    emit echoMissed();
    engine_.dropLink();
}

} // namespace qrm::link
