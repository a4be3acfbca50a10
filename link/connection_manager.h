#pragma once

#include "link/keep_alive.h"
#include "link/transaction_engine.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <optional>

namespace qrm::link {

// Finds the unit on ports 1..12 while none is connected, and starts `keepAlive` (if any) on the link it
// found.
class ConnectionManager : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstPort = 1;
    static constexpr int LastPort = 12;

    explicit ConnectionManager(TransactionEngine& engine, KeepAlive* keepAlive = nullptr,
                               QObject* parent = nullptr);

    // Starts scanning; the first scan comes a moment after the window has loaded.
    void start();
    // For good: no port is opened again, not even by a scan under way, and the keep-alive ends.
    void stop();
    bool ScanPorts();

    int connectedPort() const { return connectedPort_; }
    // Puts in the log why each port that exists does not open (or closed again), and each bad line of the
    // user's port list, as the last scan found them: for a log that was closed when they were first noted.
    void logCurrentReasons();
    const QTimer& commConnectTimer() const { return scanTimer_; }

signals:
    // Right after each successful identification, before the keep-alive starts: the moment for the
    // synchronisation after connecting (design name: PostConnectSync), which runs inside the handler.
    void unitIdentified();
    // A port number was opened for a scan attempt (for tests and the log).
    void portTried(int portNumber);
    // A port that exists could not be used, and why (each attempt, also when the log tells it only once).
    void portFailed(int portNumber, const qrm::Failure& why);

private:
    void onScanTimer();
    void noteOpenFailure(int n, const Failure& failure);
    void notePortsConf(const QList<PortsConfProblem>& problems);
    // The port the link's bytes come from now: the one connected, or the one a scan is trying.
    int currentPort() const { return connectedPort_ != 0 ? connectedPort_ : tryingPort_; }

    TransactionEngine& engine_;
    KeepAlive* keepAlive_ = nullptr;
    QTimer scanTimer_; // design name: CommConnect, 100 ms then 2000 ms
    int connectedPort_ = 0;
    int tryingPort_ = 0;
    std::optional<Failure> lostInAttempt_; // the port went away while a scan tried it
    bool stopped_ = false;
    QMap<int, QString> reasons_; // port number -> its current reason, as logged
    QStringList confNotes_;      // the bad lines of the user's port list, as logged
};

} // namespace qrm::link
