#pragma once

#include "link/transaction_engine.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>

namespace qrm::link {

// Finds the unit on ports 1..12 while none is connected, and watches the link with a keep-alive byte.
class ConnectionManager : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstPort = 1;
    static constexpr int LastPort = 12;

    explicit ConnectionManager(TransactionEngine& engine, QObject* parent = nullptr);

    // Starts scanning; the first scan comes a moment after the window has loaded.
    void start();
    // For good: no port is opened again, not even by a scan under way, and the keep-alive ends.
    void stop();
    bool ScanPorts();
    void SendKeepAlive();

    // Runs right after each successful identification, before the keep-alive starts.
    std::function<void()> PostConnectSync;

    int connectedPort() const { return connectedPort_; }
    const QTimer& commConnectTimer() const { return scanTimer_; }

signals:
    // A port number was opened for a scan attempt (for tests and the log).
    void portTried(int portNumber);

private:
    void onScanTimer();
    void onKeepAlive();
    void onWatchdog();
    void noteOpenFailure(int n, const Failure& failure);

    TransactionEngine& engine_;
    QTimer scanTimer_; // design name: CommConnect, 100 ms then 2000 ms
    QTimer keepAlive_; // design name: Timer3, 5000 ms
    QTimer watchdog_;  // design name: Timer4, 4000 ms, armed by each keep-alive
    int connectedPort_ = 0;
    bool stopped_ = false;
    QHash<int, QString> lastFailure_;
};

} // namespace qrm::link
