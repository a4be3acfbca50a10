#include "link/connection_manager.h"

#include "i18n/fault_text.h"

#include <QCoreApplication>
#include <QThread>

namespace qrm::link {

ConnectionManager::ConnectionManager(TransactionEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine) {
    const LinkTiming& t = engine_.timing();
    scanTimer_.setSingleShot(true);
    scanTimer_.setInterval(t.firstScanMs);
    connect(&scanTimer_, &QTimer::timeout, this, &ConnectionManager::onScanTimer);

    keepAlive_.setInterval(t.keepAliveMs);
    connect(&keepAlive_, &QTimer::timeout, this, &ConnectionManager::onKeepAlive);
    keepAlive_.start();

    watchdog_.setSingleShot(true);
    watchdog_.setTimerType(Qt::PreciseTimer);
    watchdog_.setInterval(t.watchdogMs);
    connect(&watchdog_, &QTimer::timeout, this, &ConnectionManager::onWatchdog);
    connect(&engine_, &TransactionEngine::keepAliveEcho, &watchdog_, &QTimer::stop);
    // A link dropped by a transaction time-out must not be reported a second time by the watchdog.
    connect(&engine_, &TransactionEngine::linkLossReporting, &watchdog_, &QTimer::stop);
    // The port says why it went away; the loss itself is reported by the watchdog or the time-out.
    connect(&engine_.port(), &RS232Port::deviceLost, this, [this](const Failure& why) {
        engine_.log().append(QCoreApplication::translate("Link", "端口 %1 断开: %2：%3")
                                 .arg(connectedPort_)
                                 .arg(why.subject, i18n::faultText(why)));
    });
    connect(&engine_, &TransactionEngine::linkUpChanged, this, [this](bool up) {
        if (!up)
            watchdog_.stop();
    });
}

void ConnectionManager::start() {
    if (stopped_)
        return;
    scanTimer_.setInterval(engine_.timing().firstScanMs);
    scanTimer_.start();
}

void ConnectionManager::stop() {
    stopped_ = true;
    scanTimer_.stop();
    keepAlive_.stop();
    watchdog_.stop();
}

void ConnectionManager::onScanTimer() {
    scanTimer_.stop();
    scanTimer_.setInterval(engine_.timing().scanIntervalMs);
    if (!engine_.linkUp())
        ScanPorts();
    if (!stopped_)
        scanTimer_.start();
}

void ConnectionManager::noteOpenFailure(int n, const Failure& failure) {
    // Only ports that exist but refuse to open are worth telling; each reason once until it changes.
    if (failure.fault == Fault::NoSuchPort)
        return;
    const QString reason = i18n::faultText(failure);
    if (lastFailure_.value(n) == reason)
        return;
    lastFailure_.insert(n, reason);
    engine_.log().append(
        QCoreApplication::translate("Link", "端口 %1 无法打开: %2：%3").arg(n).arg(failure.subject, reason));
}

bool ConnectionManager::ScanPorts() {
    RS232Port& port = engine_.port();
    for (int n = FirstPort; n <= LastPort && !stopped_; ++n) {
        if (const Result<> opened = port.OpenPort(n); !opened) {
            noteOpenFailure(n, opened.failure());
        } else {
            lastFailure_.remove(n);
            emit portTried(n);
            if (port.ConfigurePort(protocol::Baud, protocol::DataBits)) {
                engine_.setConnecting(true);
                if (engine_.send(protocol::identify())) {
                    if (engine_.replyByte(0) == protocol::Model && !stopped_) {
                        engine_.setLinkUp(true);
                        engine_.setStatus(StatusConnected());
                        engine_.setConnecting(false);
                        connectedPort_ = n;
                        if (PostConnectSync)
                            PostConnectSync();
                        if (!stopped_)
                            keepAlive_.start();
                        return true;
                    }
                    engine_.setStatus(StatusWrongModel());
                    QCoreApplication::processEvents();
                    QThread::msleep(static_cast<unsigned long>(engine_.timing().wrongModelPauseMs));
                }
            }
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
    engine_.port().write(QByteArray(1, static_cast<char>(protocol::KeepAlive)));
}

void ConnectionManager::onKeepAlive() {
    if (!engine_.linkUp() || engine_.reportingLinkLoss())
        return;
    SendKeepAlive();
    watchdog_.start();
}

void ConnectionManager::onWatchdog() {
    watchdog_.stop();
    if (engine_.reportingLinkLoss())
        return;
    engine_.setStatus(StatusNotConnected());
    engine_.setLinkUp(false);
    engine_.port().ClosePort();
    engine_.reportLinkLoss();
}

} // namespace qrm::link
