#include "link/connection_manager.h"

#include <QCoreApplication>
#include <QThread>

namespace qrm::link {

ConnectionManager::ConnectionManager(TransactionEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine) {
    const LinkTiming& t = engine_.timing();
    CommConnect.setSingleShot(true);
    CommConnect.setInterval(t.firstScanMs);
    connect(&CommConnect, &QTimer::timeout, this, &ConnectionManager::onCommConnect);

    Timer3.setInterval(t.keepAliveMs);
    connect(&Timer3, &QTimer::timeout, this, &ConnectionManager::onTimer3);
    Timer3.start();

    Timer4.setSingleShot(true);
    Timer4.setTimerType(Qt::PreciseTimer);
    Timer4.setInterval(t.watchdogMs);
    connect(&Timer4, &QTimer::timeout, this, &ConnectionManager::onTimer4);
    connect(&engine_, &TransactionEngine::keepAliveEcho, &Timer4, &QTimer::stop);
    // A link dropped by a transaction time-out must not be reported a second time by the watchdog.
    connect(&engine_, &TransactionEngine::linkLossReporting, &Timer4, &QTimer::stop);
    connect(&engine_, &TransactionEngine::linkUpChanged, this, [this](bool up) {
        if (!up)
            Timer4.stop();
    });
}

void ConnectionManager::start() {
    if (stopped_)
        return;
    CommConnect.setInterval(engine_.timing().firstScanMs);
    CommConnect.start();
}

void ConnectionManager::stop() {
    stopped_ = true;
    CommConnect.stop();
    Timer3.stop();
    Timer4.stop();
}

void ConnectionManager::onCommConnect() {
    CommConnect.stop();
    CommConnect.setInterval(engine_.timing().scanIntervalMs);
    if (!engine_.linkUp())
        ScanPorts();
    if (!stopped_)
        CommConnect.start();
}

void ConnectionManager::noteOpenFailure(int n, const QString& reason) {
    // Only ports that exist but refuse to open are worth telling; each reason once until it changes.
    if (reason.isEmpty() || lastFailure_.value(n) == reason)
        return;
    lastFailure_.insert(n, reason);
    engine_.log().append(QCoreApplication::translate("Link", "端口 %1 无法打开: %2").arg(n).arg(reason));
}

bool ConnectionManager::ScanPorts() {
    RS232Port& port = engine_.port();
    for (int n = FirstPort; n <= LastPort && !stopped_; ++n) {
        QString reason;
        if (port.OpenPort(n, &reason)) {
            lastFailure_.remove(n);
            emit portTried(n);
            if (port.ConfigurePort(9600, 8)) {
                engine_.setConnecting(true);
                if (engine_.SendCommand(true, 1, 0xE2, 0, 0, 0, SupportedModel)) {
                    if (engine_.replyByte(0) == SupportedModel && !stopped_) {
                        engine_.setLinkUp(true);
                        engine_.setStatus(StatusConnected());
                        engine_.setConnecting(false);
                        connectedPort_ = n;
                        emit connected(n);
                        if (PostConnectSync)
                            PostConnectSync();
                        if (!stopped_)
                            Timer3.start();
                        return true;
                    }
                    engine_.setStatus(StatusWrongModel());
                    QCoreApplication::processEvents();
                    QThread::msleep(static_cast<unsigned long>(engine_.timing().wrongModelPauseMs));
                }
            }
        } else {
            noteOpenFailure(n, reason);
        }
        port.ClosePort();
        engine_.setConnecting(false);
    }
    connectedPort_ = 0;
    engine_.setStatus(StatusNotConnected());
    return false;
}

void ConnectionManager::SendKeepAlive() {
    engine_.log().append(QCoreApplication::translate("Link", "发送: FC 同步字"));
    engine_.port().write(QByteArray(1, static_cast<char>(TransactionEngine::KeepAliveByte)));
}

void ConnectionManager::onTimer3() {
    if (!engine_.linkUp() || engine_.reportingLinkLoss())
        return;
    SendKeepAlive();
    Timer4.start();
}

void ConnectionManager::onTimer4() {
    Timer4.stop();
    if (engine_.reportingLinkLoss())
        return;
    engine_.setStatus(StatusNotConnected());
    engine_.setLinkUp(false);
    engine_.port().ClosePort();
    engine_.reportLinkLoss();
}

} // namespace qrm::link
