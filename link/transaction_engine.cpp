#include "link/transaction_engine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <memory>
#include <utility>

namespace qrm::link {

TransactionEngine::TransactionEngine(LinkPort& port, CommLog& log, LinkTiming timing, QObject* parent)
    : QObject(parent), port_(port), log_(log), timing_(timing) {
    pumpTimer_.setSingleShot(true);
    pumpTimer_.setInterval(timing_.pumpMs);
    connect(&pumpTimer_, &QTimer::timeout, this, &TransactionEngine::pumpReceived);
    pumpTimer_.start();

    replyTimeout_.setTimerType(Qt::PreciseTimer);
    replyTimeout_.setSingleShot(true);
    connect(&replyTimeout_, &QTimer::timeout, this,
            [this] { finishWait(wentNowhere_ ? Outcome::NotConnected : Outcome::NoAnswer); });

    pauseTimer_.setTimerType(Qt::PreciseTimer);
    pauseTimer_.setSingleShot(true);
    connect(&pauseTimer_, &QTimer::timeout, this, [this] {
        const bool answered = transaction_ == Transaction::SettledAnswer;
        transaction_ = Transaction::Awaiting;
        if (answered)
            finishWait(Outcome::Answered);
        else
            awaitReply();
    });

    // Waiting up to 15 ms for the pump would add that much to every transaction.
    connect(&port_, &LinkPort::readyRead, this, [this] {
        if (immediatePump_)
            pumpReceived();
    });
    connect(&port_, &LinkPort::deviceLost, this, &TransactionEngine::onPortLost);
}

TransactionEngine::~TransactionEngine() {
    for (QEventLoop* loop : waits_)
        loop->quit();
}

void TransactionEngine::setState(LinkState state) {
    const bool wasUp = linkUp();
    state_ = state;
    if (linkUp() != wasUp)
        emit linkUpChanged(linkUp());
}

void TransactionEngine::setStatus(LinkStatus status) {
    status_ = status;
    emit statusChanged(status);
}

void TransactionEngine::beginTransfer(int framesTotal) {
    framesSent_ = 0;
    framesTotal_ = std::max(1, framesTotal);
    transferActive_ = true;
}

void TransactionEngine::endTransfer() {
    transferActive_ = false;
    emit settled();
}

Outcome TransactionEngine::send(const protocol::Request& request) {
    // Shared with the outcome, which may outlive this call when the event loops are told to end.
    struct Wait {
        bool ended = false;
        Outcome outcome;
        QEventLoop* loop = nullptr;
    };
    const auto wait = std::make_shared<Wait>();
    start(request, [wait](const Outcome& outcome) {
        wait->ended = true;
        wait->outcome = outcome;
        if (wait->loop)
            wait->loop->quit();
    });
    if (!wait->ended) {
        QEventLoop loop;
        wait->loop = &loop;
        waits_.push_back(&loop);
        loop.exec();
        waits_.erase(std::find(waits_.begin(), waits_.end(), &loop));
        wait->loop = nullptr;
    }
    return wait->outcome;
}

void TransactionEngine::start(const protocol::Request& request, OutcomeTaker done) {
    discardStale();
    answer_ = request.answer;
    const bool counted = answer_ != protocol::Answer::Ack;
    sorter_.expect(counted, counted ? 1 : 0);
    frame_ = protocol::frameOf(request.frame);
    wentNowhere_ = !port_.isOpen();
    writeFrame();

    if (log_.enabled)
        log_.append(log_.words().frameSent(QByteArrayView(frame_.data(), frame_.size())));

    outcomes_.push_back(std::move(done));
    const bool pause = request.pauseIfZero && request.frame.b5 == 0;
    if (pause && pauseOnTimer_) {
        transaction_ = Transaction::Settling;
        pauseTimer_.start(timing_.zeroPauseMs);
        return;
    }
    transaction_ = Transaction::Awaiting;
    if (pause) {
        // The unit needs this long to settle after unmuting before it answers.
        QCoreApplication::processEvents();
        QThread::msleep(static_cast<unsigned long>(timing_.zeroPauseMs));
    }
    awaitReply();
}

void TransactionEngine::discardStale() {
    // Whatever waits now came before the request: none of it is the answer. The unit's own bytes keep
    // their meaning whenever they come.
    for (const char c : port_.readStale()) {
        const auto x = static_cast<std::uint8_t>(c);
        if (log_.enabled)
            log_.append(log_.words().byteReceived(x));
        if (x == protocol::KeyReset)
            emit keyReset();
        else if (x == protocol::KeepAlive)
            emit keepAliveEcho();
    }
}

void TransactionEngine::onPortLost(const Failure& why) {
    emit portLost(why);
    // A closed connection is a lost link now, not when a time-out or the watchdog notices. A request that
    // waits fails at once and tells it itself (or, in a scan, quietly). A serial device that went away is
    // left to the watchdog while idle, as it always was.
    if (transaction_ != Transaction::Idle) {
        finishWait(Outcome::LinkLost);
        return;
    }
    if (state_ != LinkState::Up || why.fault == Fault::DeviceGone)
        return;
    dropLink();
}

void TransactionEngine::dropLink() {
    setStatus(LinkStatus::NotConnected);
    setState(LinkState::Down);
    port_.ClosePort();
    emit linkLossReporting();
    reportLinkLoss();
}

void TransactionEngine::writeFrame() {
    const QByteArray frame(reinterpret_cast<const char*>(frame_.data()),
                           static_cast<qsizetype>(frame_.size()));
    port_.write(frame);
    emit frameWritten(frame);
    if (transferActive_) {
        ++framesSent_;
        if (framesSent_ % 5 == 0 || framesSent_ >= framesTotal_)
            emit progress(std::min(100, framesSent_ * 100 / framesTotal_));
    }
}

void TransactionEngine::awaitReply() {
    // Answered already, during the pause.
    if (transaction_ == Transaction::Idle)
        return;
    const int timeout = state_ == LinkState::Identifying ? timing_.connectTimeoutMs : timing_.replyTimeoutMs;
    if (replyTimeout_.interval() != timeout) {
        replyTimeout_.stop();
        replyTimeout_.setInterval(timeout);
    }
    replyTimeout_.start();
    // The answer may already be waiting (sorted during the pause, or arrived before the wait).
    if (immediatePump_)
        pumpReceived();
}

void TransactionEngine::finishWait(Outcome::Kind end) {
    // Bytes after a complete answer mark it complete again; its outcome is told once.
    if (transaction_ == Transaction::Idle)
        return;
    if (transaction_ == Transaction::Settling || transaction_ == Transaction::SettledAnswer) {
        // The pacing holds: an answer within the pause is told when the pause ends; a lost port at once.
        if (end == Outcome::Answered) {
            transaction_ = Transaction::SettledAnswer;
            return;
        }
        pauseTimer_.stop();
    }
    transaction_ = Transaction::Idle;
    replyTimeout_.stop();
    conclude(end);
}

void TransactionEngine::conclude(Outcome::Kind end) {
    Outcome outcome{end};
    if (end == Outcome::Answered) {
        outcome.value = answer_ == protocol::Answer::Ack ? protocol::Ack : sorter_.byte(0);
        if (answer_ == protocol::Answer::Consent && outcome.value != protocol::Ack)
            outcome.kind = Outcome::Refused;
    }
    // A request started inside another's wait owns the shared state; its end ends the outer one too, with
    // its outcome. Taken first: a request started while the loss is being told is not part of this one.
    std::vector<OutcomeTaker> outcomes = std::exchange(outcomes_, {});
    if (!outcome.heard() && state_ != LinkState::Identifying) {
        setStatus(LinkStatus::NotConnected);
        // The message box runs the event loop; the watchdog must not report this loss a second time.
        if (state_ == LinkState::Up)
            state_ = LinkState::Losing;
        emit linkLossReporting();
        reportLinkLoss();
        setState(LinkState::Down);
        port_.ClosePort();
    }
    for (auto it = outcomes.rbegin(); it != outcomes.rend(); ++it)
        if (*it)
            (*it)(outcome);
    emit settled();
}

void TransactionEngine::pumpReceived() {
    if (pumping_)
        return;
    pumping_ = true;
    pumpTimer_.stop();
    if (divert_) {
        if (const QByteArray bytes = port_.readStale(); !bytes.isEmpty())
            divert_(bytes);
        pumpTimer_.start();
        pumping_ = false;
        return;
    }
    port_.QueryRxPending();
    sortBytes(port_.read(port_.RxPending()));
    pumpTimer_.start();
    pumping_ = false;
}

void TransactionEngine::sortBytes(QByteArrayView bytes) {
    // One byte at a time: a handler of a signal may start a request, which the next byte then belongs to.
    for (char c : bytes) {
        switch (sorter_.sort(static_cast<std::uint8_t>(c), log_)) {
        case ReceivedByte::KeyReset:
            emit keyReset();
            break;
        case ReceivedByte::KeepAliveEcho:
            emit keepAliveEcho();
            break;
        case ReceivedByte::ReplyComplete:
        case ReceivedByte::Ack:
            finishWait(Outcome::Answered);
            break;
        case ReceivedByte::Data:
        case ReceivedByte::Ignored:
            break;
        }
    }
}

} // namespace qrm::link
