#pragma once

#include "link/transaction_engine.h"

#include <QObject>
#include <QTimer>

namespace qrm::link {

// Watches a connected link: a keep-alive byte at each interval, and a watchdog that drops the link when the
// unit does not echo it in time. A missed echo is a lost link, told as a request's time-out is.
class KeepAlive : public QObject {
    Q_OBJECT
public:
    explicit KeepAlive(TransactionEngine& engine, QObject* parent = nullptr);

    // The first byte goes one interval from now; bytes go only while the link is up.
    void start();
    // No more bytes, and an echo still awaited is no longer checked.
    void stop();
    // Sends the byte now and arms the watchdog.
    void send();
    // A byte went and its echo has not come back yet.
    bool awaitingEcho() const { return watchdog_.isActive(); }

signals:
    // The unit echoed the byte (awaited or not).
    void echoHeard();
    // The watchdog ran out; the link is dropped right after.
    void echoMissed();

private:
    void onInterval();
    void onWatchdog();

    TransactionEngine& engine_;
    QTimer interval_; // design name: Timer3, 5000 ms
    QTimer watchdog_; // design name: Timer4, 4000 ms, armed by each keep-alive
};

} // namespace qrm::link
