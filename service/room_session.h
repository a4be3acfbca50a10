#pragma once

// One unit of the venue, as the service holds it: its port, its link (identification, keep-alive, watchdog,
// reconnection), one run of requests at a time, and the settings it holds as last read, set or uploaded.
// Every wait runs on timers and outcomes, never on a nested event loop, so a silent unit holds up no other.

#include "ctl/settings.h"
#include "link/comm_log.h"
#include "link/link_port.h"
#include "link/timing.h"
#include "link/transaction_engine.h"
#include "params/preset_store.h"
#include "session/unit_session.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace qrm::service {

enum class RoomState {
    Searching,   // never found yet
    Connected,   // identified, idle or editing
    Lost,        // was connected, is not now; trying again
    Busy,        // a read of all settings or an upload runs
    Passthrough, // a client of the raw port holds the line
};
QString stateName(RoomState state);

// The three choices of the panel's drop-downs: which preset (echo program) the unit plays.
enum class Choice { Music, Mic, Echo };
inline constexpr int kChoices = 3;
// A choice's value is its place in the drop-down: MUSIC1..6 and MIC1..6 are 0..5, KTV1, KTV2, EFF1, EFF2
// 0..3.
inline constexpr int kEchoChoices = 4;
constexpr int echoProgram(int index) {
    return index < 2 ? index : params::kFirstEffProgram + index - 2;
}

// One change of a PATCH, checked already: a setting with a value it takes, or a choice.
struct Edit {
    QString name;
    const ctl::Setting* setting = nullptr; // null for a choice
    Choice choice = Choice::Music;         // when setting is null
    int value = 0;                         // the raw value, or the preset index / echo program number
};

// How a run of requests ended.
enum class RunEnd {
    Done,
    NotConnected, // nothing sent: no unit
    Busy,         // nothing sent: a transfer runs, or a client holds the raw port
    NoAnswer,     // the unit stopped answering; the link is dropped
    Refused,      // the unit refused the music key
    BadAnswer,    // a read answer its setting cannot hold
    Removed,      // the room left the rooms file while the run waited or ran
    QueueFull,    // nothing sent: too many changes wait for this room already
};

// A room's queue bounds: enough for every control of a page moved at once, not for a flood.
inline constexpr int kMaxQueuedRuns = 32;
inline constexpr int kMaxQueuedRunsPerClient = 8;

struct EditOutcome {
    RunEnd end = RunEnd::Done;
    QStringList applied;    // names the unit took, in order
    QString failedAt;       // the edit it did not take
    QStringList superseded; // left out: a change queued later sets them again
};

struct ReadOutcome {
    RunEnd end = RunEnd::Done;
    QStringList kept; // settings whose answer they cannot hold: they keep the value held before
};

// An upload cut off under way: the unit holds some new values and some old ones.
struct InterruptedUpload {
    QDateTime since;
    bool linkLost = false; // else the unit stopped answering
};

class RoomSession : public QObject {
    Q_OBJECT
public:
    RoomSession(QString room, QString address, link::LinkTiming timing = {}, QObject* parent = nullptr);
    ~RoomSession() override;

    void start();
    // Ends the link and deletes the session once no call of its own is under way: opening a network port
    // runs the event loop, in which the rooms file may be read again.
    void retire();

    QString room() const { return room_; }
    QString address() const { return address_; }
    RoomState state() const { return state_; }
    // When the current state began; a transfer or a held line is a state of its own.
    QDateTime since() const { return since_; }
    // Since when the unit is connected (busy and held included); null while it is not.
    QDateTime connectedSince() const { return connectedSince_; }
    // Whether the held music key is the unit's: the unit cannot be asked for it, so it is known only once
    // set through the service or reset by the unit.
    bool keyKnown() const { return keyKnown_; }
    const std::optional<InterruptedUpload>& interruptedUpload() const { return interrupted_; }
    bool identified() const { return model_.has_value(); }
    // True once a read of all settings ended: before, the settings held are the factory ones, not the unit's.
    bool settingsKnown() const { return settingsKnown_; }
    const params::PresetStore& store() const { return store_; }
    std::optional<int> choice(Choice c) const { return choices_[static_cast<std::size_t>(c)]; }
    // The held value of a setting by name: a ctl setting or a choice ("select.music").
    std::optional<int> heldValue(const Edit& edit) const;

    // Sends the live edits in order, each as the panel sends it; `done` gets how far it went. A change still
    // queued gives up its settings that this one sets again. `client` names who asks, for the queue's bound.
    void apply(std::vector<Edit> edits, std::function<void(const EditOutcome&)> done,
               const QString& client = {});
    // Reads every setting (the 211 reads, then the three master volumes).
    void readAll(std::function<void(const ReadOutcome&)> done);
    // Uploads every setting of `settings` (212 frames); the held settings follow what the unit took.
    void upload(const params::PresetStore& settings, std::function<void(RunEnd)> done);

    // The raw port: while held, the service sends nothing and every byte goes between the client and the
    // unit. False when the unit is not connected. The hold starts once the run under way has ended.
    bool holdLine(link::TransactionEngine::ByteSink toClient);
    // The client's bytes for the unit; those sent before the hold begins wait for it.
    void writeRaw(const QByteArray& bytes);
    // The client left: the unit's settings are read again, since the client may have changed any of them.
    void releaseLine();

    // For tests and the benchmark: the frames written, as they went.
    link::TransactionEngine& engine() { return engine_; }

signals:
    void stateChanged();
    // Names whose held values changed (ctl names, "select.music"…).
    void settingsChanged(const QStringList& names);
    void progress(const QString& transfer, int done, int total);
    // One line for the journal: a state change or a failure.
    void journal(const QString& line);

private:
    class JournalMessages;
    struct Job;

    void setState(RoomState state);
    QString journalLine(RoomState state) const;
    void tryConnect();
    void onIdentified(const link::Outcome& identified);
    void onLinkDown();
    void enqueue(Job job);
    void runNext();
    void leaveBusy();
    void finishJob();
    void startInitialRead();

    QString room_;
    QString address_;
    link::LinkTiming timing_;
    std::unique_ptr<JournalMessages> messages_;
    session::UnitSession session_;
    link::CommLog& log_{session_.log()};
    link::LinkPort& port_{session_.port()};
    link::TransactionEngine& engine_{session_.engine()};
    link::KeepAlive& keepAlive_{session_.keepAlive()};
    QTimer retry_;

    RoomState state_ = RoomState::Searching;
    QDateTime since_ = QDateTime::currentDateTimeUtc();
    QDateTime connectedSince_;
    std::optional<int> model_;
    bool keyKnown_ = false;
    std::optional<InterruptedUpload> interrupted_;
    bool settingsKnown_ = false;
    params::PresetStore store_;
    std::array<std::optional<int>, kChoices> choices_{};

    std::deque<Job> jobs_;
    std::function<void(RunEnd)> cancelRunning_; // ends the run under way early, saying how far it went
    bool running_ = false;
    bool transfer_ = false; // the job under way is a read of all settings or an upload
    link::TransactionEngine::ByteSink holdSink_;
    QByteArray waitingRaw_; // a client's bytes sent before its hold began
    static constexpr qsizetype kMaxWaitingRaw = 4096;
    bool holding_ = false;
    bool opening_ = false;
    bool retired_ = false;
    QString lastFailure_; // told once until it changes
};

} // namespace qrm::service
