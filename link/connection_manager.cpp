#include "link/connection_manager.h"

#include <QCoreApplication>
#include <QThread>

namespace qrm::link {

ConnectionManager::ConnectionManager(TransactionEngine& engine, KeepAlive* keepAlive, QObject* parent)
    : QObject(parent), engine_(engine), keepAlive_(keepAlive) {
    scanTimer_.setSingleShot(true);
    scanTimer_.setInterval(engine_.timing().firstScanMs);
    connect(&scanTimer_, &QTimer::timeout, this, &ConnectionManager::onScanTimer);

    // The port says why it went away; the engine reports the loss itself. A scan's attempt notes it as
    // the port's reason instead, once until the reason changes.
    connect(&engine_, &TransactionEngine::portLost, this, [this](const Failure& why) {
        if (connectedPort_ == 0 && tryingPort_ != 0) {
            lostInAttempt_ = why;
            return;
        }
        engine_.log().append(engine_.log().words().portFailed(currentPort(), why, true));
    });
    connect(&engine_.port(), &LinkPort::inputDropped, this, [this] {
        engine_.log().append(engine_.log().words().inputDropped(currentPort(), Transport::InputQueueSize,
                                                                engine_.port().path()));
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
    if (keepAlive_)
        keepAlive_->stop();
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
    // Only ports that exist but refuse to open (or close again at once) are worth telling; each reason
    // once until it changes.
    if (failure.fault == Fault::NoSuchPort) {
        reasons_.remove(n);
        return;
    }
    emit portFailed(n, failure);
    const bool closed = failure.fault == Fault::ConnectionClosed ||
                        failure.fault == Fault::ConnectionBroken || failure.fault == Fault::DeviceGone ||
                        failure.fault == Fault::TelnetTooLong;
    const QString line = engine_.log().words().portFailed(n, failure, closed);
    if (reasons_.value(n) == line)
        return;
    reasons_.insert(n, line);
    engine_.log().append(line);
}

void ConnectionManager::notePortsConf(const QList<PortsConfProblem>& problems) {
    const QString path = portsConfPath();
    QStringList notes;
    for (const PortsConfProblem& p : problems)
        notes << engine_.log().words().portListProblem(path, p.line, p.why);
    for (const QString& note : notes) {
        if (!confNotes_.contains(note))
            engine_.log().append(note);
    }
    confNotes_ = notes;
}

void ConnectionManager::logCurrentReasons() {
    for (const QString& note : confNotes_)
        engine_.log().append(note);
    for (const QString& line : reasons_)
        engine_.log().append(line);
}

bool ConnectionManager::ScanPorts() {
    LinkPort& port = engine_.port();
    // Read once for the whole scan: the file may be large, and all twelve ports see the same list.
    const PortsConf conf = loadPortsConf();
    notePortsConf(conf.problems);
    struct Trying {
        ~Trying() { port = 0; }
        int& port;
    } trying{tryingPort_};
    for (int n = FirstPort; n <= LastPort && !stopped_; ++n) {
        tryingPort_ = n;
        lostInAttempt_.reset();
        if (const Result<> opened = port.OpenPort(n, conf); !opened) {
            noteOpenFailure(n, opened.failure());
        } else {
            emit portTried(n);
            bool otherModel = false;
            if (port.ConfigurePort()) {
                engine_.setState(LinkState::Identifying);
                if (const Outcome identified = engine_.send(protocol::identify()); identified.answered()) {
                    if (identified.value == protocol::Model && !stopped_) {
                        reasons_.remove(n);
                        engine_.setState(LinkState::Up);
                        engine_.setStatus(LinkStatus::Connected);
                        connectedPort_ = n;
                        tryingPort_ = 0;
                        emit unitIdentified();
                        if (keepAlive_ && !stopped_)
                            keepAlive_->start();
                        return true;
                    }
                    otherModel = true;
                }
            }
            // A peer that is plainly no unit (a server's text, Telnet on a raw port) is told as what it is,
            // not as a unit of another model.
            const std::optional<Failure> notAUnit = port.peerNotAUnit();
            const bool shown = notAUnit && notAUnit->fault != Fault::ConnectionClosed;
            if (otherModel && !shown) {
                engine_.setStatus(LinkStatus::WrongModel);
                QCoreApplication::processEvents();
                QThread::msleep(static_cast<unsigned long>(engine_.timing().wrongModelPauseMs));
            }
            if (shown)
                noteOpenFailure(n, *notAUnit);
            else if (lostInAttempt_)
                noteOpenFailure(n, *lostInAttempt_);
            else
                reasons_.remove(n);
        }
        port.ClosePort();
        engine_.setState(LinkState::Down);
    }
    connectedPort_ = 0;
    engine_.setStatus(LinkStatus::NotConnected);
    return false;
}

} // namespace qrm::link
