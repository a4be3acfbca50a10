#pragma once

#include "link/byte_sorter.h"
#include "link/comm_log.h"
#include "link/link_port.h"
#include "link/outcome.h"
#include "link/protocol.h"
#include "link/timing.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QEventLoop;

namespace qrm::link {

// What the panel shows of the link.
enum class LinkStatus { NotConnected, Connected, WrongModel };

// Where the link to the unit stands.
enum class LinkState : std::uint8_t {
    Down,        // no unit: whatever is sent fails loudly, as a lost link
    Identifying, // a port is open and asked for its model: silence there fails quietly, on the short wait
    Up,          // a unit of the model answers
    Losing,      // a failed request found the link lost and that is being told: nominally still up
};

// Sends one request frame at a time and waits for its answer while the window stays responsive; sorts
// every byte the unit sends. Knows no widget and words nothing: the layers above listen to its signals.
class TransactionEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int ReplyBufferSize = ByteSorter::BufferSize;

    TransactionEngine(LinkPort& port, CommLog& log, LinkTiming timing = {}, QObject* parent = nullptr);
    ~TransactionEngine() override;

    // Sends one request and waits for its outcome while the event loop runs. A request the unit does not
    // answer drops the link outside identification (linkLost, told before the outcome).
    Outcome send(const protocol::Request& request);

    using OutcomeTaker = std::function<void(const Outcome&)>;
    // Sends one request and returns at once; `done` runs with its outcome. A run of requests that starts
    // each one from the previous one's outcome goes on whatever event loop runs meanwhile (a menu, a
    // dialog), which a wait nested in the caller cannot.
    void start(const protocol::Request& request, OutcomeTaker done);

    // A request waits for its answer, or the loss of the link it found is being told: a command started
    // now would take that answer for its own.
    bool busy() const {
        return transaction_ != Transaction::Idle || !outcomes_.empty() || state_ == LinkState::Losing;
    }

    // The bytes of the last counted answer as sorted (a flood past the first byte included).
    std::uint8_t replyByte(int index) const { return sorter_.byte(index); }
    int replyCount() const { return sorter_.count(); }
    bool awaitingReply() const { return transaction_ != Transaction::Idle; }

    LinkState state() const { return state_; }
    void setState(LinkState state);
    bool linkUp() const { return state_ == LinkState::Up || state_ == LinkState::Losing; }
    void setLinkUp(bool up) { setState(up ? LinkState::Up : LinkState::Down); }
    bool connecting() const { return state_ == LinkState::Identifying; }

    // A counted run of frames (read-all, upload-all, the sync after connecting) drives the progress bar.
    void beginTransfer(int framesTotal);
    void endTransfer();
    bool transferActive() const { return transferActive_; }
    int framesSent() const { return framesSent_; }

    LinkStatus status() const { return status_; }
    // True while the loss of the link that a time-out found is being told: the link is still nominally up.
    bool reportingLinkLoss() const { return state_ == LinkState::Losing; }
    // Tells whoever listens that the link is lost (linkLost).
    void reportLinkLoss() { emit linkLost(); }
    // The link is found lost other than by a request's own wait (the port went away while idle, the
    // keep-alive's echo did not come): marked down, the port closed, the loss told.
    void dropLink();
    void setStatus(LinkStatus status);

    const LinkTiming& timing() const { return timing_; }
    LinkPort& port() { return port_; }
    CommLog& log() { return log_; }

    // One tick of the receive pump (design name: ReceivePump); also runs as soon as the port has data.
    void pumpReceived();
    // Off: the pump runs on its timer alone (for measuring what reacting at once to data gains).
    void setImmediatePump(bool on) { immediatePump_ = on; }
    // On: the pause after unmuting runs on a timer instead of holding the thread, for a process that serves
    // other units meanwhile. An answer that comes within the pause is still told only after it.
    void setPauseOnTimer(bool on) { pauseOnTimer_ = on; }
    // While set, every byte the port brings goes to `sink` as it came and none is sorted: the line belongs to
    // someone else (a client of the raw port). Only while no request waits.
    using ByteSink = std::function<void(const QByteArray&)>;
    void divert(ByteSink sink) { divert_ = std::move(sink); }
    // Sorts bytes as the pump does with what it reads (see ByteSorter) and acts on each in turn.
    void sortBytes(QByteArrayView bytes);

signals:
    void statusChanged(qrm::link::LinkStatus status);
    void linkUpChanged(bool up);
    void keyReset();      // the unit reset the music key to natural
    void keepAliveEcho(); // the unit echoed the keep-alive byte
    void progress(int percent);
    void frameWritten(const QByteArray& frame);
    // A time-out is about to be reported; the keep-alive must not report the same loss again.
    void linkLossReporting();
    // The link is lost: for the user to be told. Handled before the engine goes on (a direct connection),
    // so a message box shown for it opens before the link is marked down and any outcome is told.
    void linkLost();
    // The port went away under the link (why: for the log); told before the loss is acted on.
    void portLost(const qrm::Failure& why);
    // A request or a counted run has ended: a command held back meanwhile may be able to start.
    void settled();

private:
    // Where the request under way is.
    enum class Transaction : std::uint8_t {
        Idle,          // none: the last one's outcome is told or being told
        Settling,      // written; the pause after unmuting runs on its timer before the answer is awaited
        SettledAnswer, // its answer came within that pause: told when the pause ends
        Awaiting,      // written; its answer is awaited (design name: AwaitingReply)
    };

    void writeFrame(); // design name: WriteFrame
    void awaitReply(); // design name: WaitForReply
    void finishWait(Outcome::Kind end);
    void discardStale();
    void onPortLost(const Failure& why);
    void conclude(Outcome::Kind end);

    LinkPort& port_;
    CommLog& log_;
    LinkTiming timing_;

    QTimer pumpTimer_;    // design name: Timer2, the 15 ms receive pump
    QTimer replyTimeout_; // design name: TimeOuter, 700 ms while connecting, else 4000 ms
    QTimer pauseTimer_;   // the pause after unmuting, when it runs on a timer
    bool pauseOnTimer_ = false;
    ByteSink divert_;
    std::vector<QEventLoop*> waits_;
    std::vector<OutcomeTaker> outcomes_; // of the request under way and of any it was started inside
    bool pumping_ = false;
    bool immediatePump_ = true;

    // Design names: CommandFrame, AwaitingReply, Connecting and LinkUp (state_), TransferActive, FramesSent,
    // FramesTotal.
    std::array<std::uint8_t, protocol::FrameSize> frame_{};
    protocol::Answer answer_ = protocol::Answer::Ack; // awaited for the request under way
    bool wentNowhere_ = false;                        // no port was open when it was written
    ByteSorter sorter_;
    Transaction transaction_ = Transaction::Idle;
    LinkState state_ = LinkState::Down;
    bool transferActive_ = false;
    int framesSent_ = 0;
    int framesTotal_ = 1;
    LinkStatus status_ = LinkStatus::NotConnected;
};

// A counted run of frames for the length of a scope: progress counting ends however the run ends.
class TransferRun {
public:
    TransferRun(TransactionEngine& engine, int framesTotal) : engine_(engine) {
        engine_.beginTransfer(framesTotal);
    }
    ~TransferRun() { engine_.endTransfer(); }
    TransferRun(const TransferRun&) = delete;
    TransferRun& operator=(const TransferRun&) = delete;

private:
    TransactionEngine& engine_;
};

} // namespace qrm::link
