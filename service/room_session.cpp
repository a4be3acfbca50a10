/*
 * Runs one room's serial link to a unit: it opens the port named by the address, identifies the
 * unit, then keeps the link alive and queues runs (setting edits, a read of all settings, an
 * upload) that take turns on the line. A run is a Job that enqueue queues and runNext starts;
 * every run ends in finishJob, which either hands the line to a waiting raw client or starts the
 * next run. The store mirrors the unit and changes only on answered requests, and settingsChanged
 * names what moved. When the link drops, queued runs are dropped, any hold is forgotten and the
 * retry timer brings the room back through tryConnect.
 */
#include "service/room_session.h"

#include "i18n/fault_text.h"
#include "link/protocol.h"
#include "params/factory_defaults.h"
#include "params/live_edit.h"
#include "transfer/transfer_sequences.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>
#include <memory>
#include <utility>

namespace qrm::service {

// Each state has its own lowercase word; a value outside the enum gives an empty string.
QString stateName(RoomState state) {
    switch (state) {
    case RoomState::Searching:
        return QStringLiteral("searching");
    case RoomState::Connected:
        return QStringLiteral("connected");
    case RoomState::Lost:
        return QStringLiteral("lost");
    case RoomState::Busy:
        return QStringLiteral("busy");
    case RoomState::Passthrough:
        return QStringLiteral("passthrough");
    }
    return {};
}

// The unit session's messages are the panel's boxes; the room tells the journal in its own lines.
class RoomSession::JournalMessages : public Messages {
public:
    // Warnings and errors are discarded, and any question the unit session asks is declined.
    void warning(const QString&) override {}
    void error(const QString&) override {}
    bool question(const QString&) override { return false; }
};

// One run of requests: started when the line is free; `drop` tells it that it never will be, `cancel` that it
// is cut off under way.
struct RoomSession::Job {
    // A transfer run sets the room Busy while it runs. A non-empty client counts toward the
    // per-client limit in enqueue.
    bool transfer = false;
    QString client;
    std::function<void()> run;
    std::function<void(RunEnd)> drop;
    std::function<void(RunEnd)> cancel;
    // Takes out the changes that a later one sets again; true when none is left and it has answered.
    std::function<bool(const QSet<QString>&)> supersede;
};

RoomSession::RoomSession(QString room, QString address, link::LinkTiming timing, QObject* parent)
    : QObject(parent), room_(std::move(room)), address_(std::move(address)), timing_(timing),
      messages_(std::make_unique<JournalMessages>()), session_(*messages_, timing_) {
    engine_.setPauseOnTimer(true);
    // The store starts from the factory defaults until the initial read after connecting replaces
    // them.
    params::LoadParamAddresses(store_);
    params::LoadFactoryDefaults(store_);

    // Single-shot: start() fires it at once, and every failed attempt rearms it for one scan
    // interval.
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &RoomSession::tryConnect);
    connect(&keepAlive_, &link::KeepAlive::echoMissed, this, [this] {
        emit journal(tr("%1: the unit did not echo the keep-alive byte; the link is dropped").arg(room_));
    });
    connect(&keepAlive_, &link::KeepAlive::echoHeard, this, [this] {
        // finishJob returned early while a keep-alive echo was awaited; this echo lets a waiting
        // hold begin.
        if (holdSink_ && !holding_ && !running_)
            finishJob(); // the hold waited for this echo
    });
    connect(&engine_, &link::TransactionEngine::linkUpChanged, this, [this](bool up) {
        if (!up)
            onLinkDown();
    });
    connect(&engine_, &link::TransactionEngine::keyReset, this, [this] {
        store_.device.musicKey = params::kNaturalKey;
        keyKnown_ = true;
        emit settingsChanged({QStringLiteral("key")});
    });
    // Reported only while the link is up and not being set up; failures while connecting reach the
    // journal through the identification path.
    connect(&engine_, &link::TransactionEngine::portLost, this, [this](const Failure& why) {
        if (engine_.linkUp() && !engine_.connecting())
            emit journal(tr("%1: the port went away: %2").arg(room_, i18n::faultText(why)));
    });
}

RoomSession::~RoomSession() {
    // Runs still queued learn that they will not run; the one under way ends with the engine.
    for (Job& job : std::exchange(jobs_, {}))
        if (job.drop)
            job.drop(RunEnd::NotConnected);
}

void RoomSession::start() {
    // Zero delay: the first attempt runs from the event loop, not inside start.
    retry_.start(0);
}

void RoomSession::retire() {
    retired_ = true;
    retry_.stop();
    keepAlive_.stop();
    // Whoever waits for a run learns that it ended with the room, and how far it went.
    for (Job& job : std::exchange(jobs_, {}))
        if (job.drop)
            job.drop(RunEnd::Removed);
    if (auto cancel = std::exchange(cancelRunning_, {}))
        cancel(RunEnd::Removed);
    // While tryConnect is inside the port open, deletion is left to it: it checks retired_ once
    // the open returns, closes the port and deletes.
    if (!opening_)
        deleteLater();
}

QString RoomSession::journalLine(RoomState state) const {
    switch (state) {
    case RoomState::Connected:
        return tr("%1: connected (%2)").arg(room_, address_);
    case RoomState::Lost:
        return tr("%1: link lost (%2); trying again").arg(room_, address_);
    case RoomState::Searching:
        return tr("%1: searching for the unit (%2)").arg(room_, address_);
    // Passthrough and Busy give an empty line, so setState writes nothing for them.
    case RoomState::Passthrough: // told when the client asks for the line
    case RoomState::Busy:
        break;
    }
    return {};
}

void RoomSession::setState(RoomState state) {
    if (state_ == state)
        return;
    // For example, Busy then Connected after a transfer keeps connectedSince_ and writes no
    // journal line, but listeners still get stateChanged.
    const bool wasBusyOrHeld = state_ == RoomState::Busy || state_ == RoomState::Passthrough;
    since_ = QDateTime::currentDateTimeUtc();
    // Busy and held are moments of a connected unit: its connection goes on through them.
    if (state == RoomState::Lost || state == RoomState::Searching)
        connectedSince_ = {};
    else if (connectedSince_.isNull())
        connectedSince_ = since_;
    state_ = state;
    // Back from a transfer or a held line the unit was connected all along: no news for the journal.
    const bool stillConnected = wasBusyOrHeld && state == RoomState::Connected;
    if (const QString line = journalLine(state); !line.isEmpty() && !stillConnected)
        emit journal(line);
    emit stateChanged();
}

void RoomSession::tryConnect() {
    if (engine_.linkUp())
        return;
    // An address made only of digits is taken as a port number; anything else is opened as a path.
    bool number = false;
    const int portNumber = address_.toInt(&number);
    opening_ = true;
    const Result<> opened = number ? port_.OpenPort(portNumber) : port_.openPath(address_);
    opening_ = false;
    if (retired_) {
        port_.ClosePort();
        deleteLater();
        return;
    }
    // A reason is journaled only when it differs from the last, so a unit missing for hours costs
    // one line; each failure rearms the retry.
    const auto noteFailure = [this](const QString& why) {
        if (why != lastFailure_)
            emit journal(tr("%1: %2 does not answer as a QRM-460: %3").arg(room_, address_, why));
        lastFailure_ = why;
        retry_.start(timing_.scanIntervalMs);
    };
    if (!opened) {
        noteFailure(i18n::faultText(opened.failure()));
        return;
    }
    if (!port_.ConfigurePort()) {
        port_.ClosePort();
        noteFailure(tr("the port cannot be set to 9600 baud 8N1"));
        return;
    }
    engine_.setState(link::LinkState::Identifying);
    engine_.start(protocol::identify(), [this](const link::Outcome& o) { onIdentified(o); });
}

void RoomSession::onIdentified(const link::Outcome& identified) {
    engine_.setState(link::LinkState::Down);
    if (retired_)
        return;
    // The link is marked up before the initial read because enqueue drops any run while the link
    // is down.
    if (identified.answered() && identified.value == protocol::Model) {
        model_ = protocol::Model;
        lastFailure_.clear();
        engine_.setLinkUp(true);
        setState(RoomState::Connected);
        keepAlive_.start();
        startInitialRead();
        return;
    }
    // The reason is chosen in order: a peer known not to be a unit, then a wrong model byte, then
    // silence.
    QString why;
    if (const std::optional<Failure> peer = port_.peerNotAUnit())
        why = i18n::faultText(*peer);
    else if (identified.answered())
        why = tr("it answers with model byte %1").arg(link::CommLog::byteHex(identified.value));
    else
        why = tr("no answer to the identification");
    port_.ClosePort();
    if (why != lastFailure_)
        emit journal(tr("%1: %2 does not answer as a QRM-460: %3").arg(room_, address_, why));
    lastFailure_ = why;
    retry_.start(timing_.scanIntervalMs);
}

// Clears the hold without telling the client's side; the raw ports end their client when the state
// changes to Lost or Searching below.
void RoomSession::onLinkDown() {
    keepAlive_.stop();
    engine_.divert({});
    holding_ = false;
    holdSink_ = {};
    waitingRaw_.clear();
    port_.ClosePort();
    for (Job& job : std::exchange(jobs_, {}))
        if (job.drop)
            job.drop(RunEnd::NotConnected);
    // Lost means the unit was once identified, Searching that it never was.
    setState(identified() ? RoomState::Lost : RoomState::Searching);
    retry_.start(timing_.scanIntervalMs);
}

void RoomSession::enqueue(Job job) {
    if (!engine_.linkUp()) {
        if (job.drop)
            job.drop(RunEnd::NotConnected);
        return;
    }
    // The limits apply only while a run is under way: a full queue, or a named client already
    // holding its share. A run with an empty client meets only the overall limit.
    const auto fromClient =
        std::count_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.client == job.client; });
    if (running_ && (jobs_.size() >= std::size_t(kMaxQueuedRuns) ||
                     (!job.client.isEmpty() && fromClient >= kMaxQueuedRunsPerClient))) {
        if (job.drop)
            job.drop(RunEnd::QueueFull);
        return;
    }
    jobs_.push_back(std::move(job));
    // With nothing running, the new run starts at once.
    if (!running_)
        runNext();
}

void RoomSession::runNext() {
    // A held line keeps queued runs waiting until it is released.
    if (running_ || jobs_.empty() || holding_)
        return;
    if (!engine_.linkUp()) {
        for (Job& job : std::exchange(jobs_, {}))
            if (job.drop)
                job.drop(RunEnd::NotConnected);
        return;
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    running_ = true;
    transfer_ = job.transfer;
    cancelRunning_ = std::move(job.cancel);
    // Busy is set before the run starts, so apply, readAll and upload refuse new work for its
    // whole length.
    if (transfer_)
        setState(RoomState::Busy);
    job.run();
}

// Before a transfer's end is told: whoever hears it finds the room as it now is.
void RoomSession::leaveBusy() {
    if (transfer_ && engine_.linkUp())
        setState(RoomState::Connected);
    transfer_ = false;
}

void RoomSession::finishJob() {
    running_ = false;
    cancelRunning_ = {};
    // A retired room starts nothing more.
    if (retired_)
        return;
    leaveBusy();
    // A hold that was asked for takes the line before any queued run.
    if (holdSink_ && engine_.linkUp() && !holding_) {
        // A keep-alive's echo still on its way would reach the client as a stray byte.
        if (keepAlive_.awaitingEcho())
            return;
        // The keep-alive stops and the engine's bytes go to the client before the state announces
        // the hold; bytes the client sent early go out last.
        holding_ = true;
        keepAlive_.stop();
        engine_.divert(holdSink_);
        setState(RoomState::Passthrough);
        if (!waitingRaw_.isEmpty())
            port_.write(std::exchange(waitingRaw_, {}));
        return;
    }
    runNext();
}

std::optional<int> RoomSession::heldValue(const Edit& edit) const {
    // A setting is read from the store; a choice comes from the last value applied for it.
    if (edit.setting)
        return ctl::storedValue(*edit.setting, store_);
    return choices_[static_cast<std::size_t>(edit.choice)];
}

namespace {

// The settings whose values differ between two stores, by name.
QStringList changedNames(const params::PresetStore& before, const params::PresetStore& after) {
    QStringList names;
    for (const ctl::Setting& s : ctl::allSettings())
        if (ctl::storedValue(s, before) != ctl::storedValue(s, after))
            names << s.name;
    return names;
}

} // namespace

void RoomSession::apply(std::vector<Edit> edits, std::function<void(const EditOutcome&)> done,
                        const QString& client) {
    // Edits are refused while a transfer runs, while a client holds the line, or while a hold is
    // waiting to begin.
    if (state_ == RoomState::Busy || holding_ || holdSink_) {
        done({RunEnd::Busy, {}, {}, {}});
        return;
    }
    struct Run {
        std::vector<Edit> edits;
        std::size_t edit = 0;
        std::vector<protocol::Request> requests; // of the edit under way
        std::size_t request = 0;
        EditOutcome outcome;
        std::function<void(const EditOutcome&)> done; // empty once told
        std::function<void()> next;
    };
    auto run = std::make_shared<Run>();
    run->edits = std::move(edits);
    run->done = std::move(done);
    // Settings already applied are announced even when a later edit fails, and failedAt names the
    // edit that was under way.
    const auto finish = [this](const std::shared_ptr<Run>& run, RunEnd end) {
        if (!run->done)
            return;
        run->outcome.end = end;
        if (end != RunEnd::Done && run->edit < run->edits.size())
            run->outcome.failedAt = run->edits[run->edit].name;
        if (!run->outcome.applied.isEmpty())
            emit settingsChanged(run->outcome.applied);
        auto done = std::move(run->done);
        run->done = {};
        done(run->outcome);
    };
    // The step holds its run weakly (each request's outcome holds it): no cycle to break while it runs.
    run->next = [this, weak = std::weak_ptr<Run>(run), finish] {
        const std::shared_ptr<Run> run = weak.lock();
        // Every edit has gone through: the run answers Done and frees the line.
        if (run->edit == run->edits.size()) {
            finish(run, RunEnd::Done);
            finishJob();
            return;
        }
        Edit& e = run->edits[run->edit];
        // An edit's requests are built once, at its first request. A master volume is limited
        // first; Echo maps to its program preset, and Music or Mic use the value as the preset
        // number.
        if (run->request == 0) {
            run->requests.clear();
            if (e.setting) {
                const ctl::Setting& s = *e.setting;
                if (s.kind == ctl::SettingKind::MasterVolume)
                    e.value = params::limitedMasterVolume(store_.device, s.volumeGroup, e.value);
                run->requests.push_back(ctl::editRequest(s, store_, e.value));
            } else {
                const params::PresetRef ref =
                    e.choice == Choice::Echo
                        ? params::echoProgramPreset(echoProgram(e.value))
                        : params::PresetRef{
                              e.choice == Choice::Music ? params::Bank::Music : params::Bank::Mic, e.value};
                run->requests = params::presetPushRequests(store_, ref.bank, ref.preset);
            }
        }
        const protocol::Request request = run->requests[run->request];
        engine_.start(request, [this, run, finish](const link::Outcome& o) {
            if (!run->done)
                return; // cut off already
            // The store changes only after every request of the edit was heard and none refused,
            // so it holds only what the unit took.
            if (!o.heard()) {
                finish(run, RunEnd::NoAnswer);
                finishJob();
                return;
            }
            Edit& e = run->edits[run->edit];
            if (o.kind == link::Outcome::Refused) {
                finish(run, RunEnd::Refused);
                finishJob();
                return;
            }
            // For example, a preset push of three requests runs requests 0, 1 and 2; after the
            // third, request returns to 0 and the next edit begins.
            if (++run->request < run->requests.size()) {
                run->next();
                return;
            }
            run->request = 0;
            if (e.setting) {
                QString why;
                if (e.setting->kind == ctl::SettingKind::MasterVolume)
                    store_.device.masterVolume[static_cast<std::size_t>(e.setting->volumeGroup)] =
                        static_cast<std::uint8_t>(e.value);
                else
                    ctl::setStoredValue(*e.setting, store_, e.value, &why);
                if (e.setting->kind == ctl::SettingKind::MusicKey)
                    keyKnown_ = true;
            } else {
                choices_[static_cast<std::size_t>(e.choice)] = e.value;
            }
            run->outcome.applied << e.name;
            ++run->edit;
            run->next();
        });
    };

    // A change still waiting gives up what this one sets again, so that a burst of moves of one control
    // costs one change, not one each.
    QSet<QString> names;
    // Example: a queued change of A and B meets this change of B and C; the queued one keeps A and
    // lists B as superseded. Had it held only B, it would answer Done and be taken out of the
    // queue.
    for (const Edit& e : run->edits)
        names.insert(e.name);
    for (auto it = jobs_.begin(); it != jobs_.end();)
        it = it->supersede && it->supersede(names) ? jobs_.erase(it) : std::next(it);

    Job job;
    job.client = client;
    job.run = [run] { run->next(); };
    // A run that never starts reports its first edit's name as failedAt, with whatever was
    // superseded.
    job.drop = [run](RunEnd end) {
        auto done = std::exchange(run->done, {});
        if (done)
            done(
                {end, {}, run->edits.empty() ? QString() : run->edits.front().name, run->outcome.superseded});
    };
    job.cancel = [run, finish](RunEnd end) { finish(run, end); };
    job.supersede = [run](const QSet<QString>& later) {
        const auto gone = std::remove_if(run->edits.begin(), run->edits.end(), [&](const Edit& e) {
            if (!later.contains(e.name))
                return false;
            run->outcome.superseded << e.name;
            return true;
        });
        run->edits.erase(gone, run->edits.end());
        if (!run->edits.empty())
            return false;
        auto done = std::exchange(run->done, {});
        run->outcome.end = RunEnd::Done;
        done(run->outcome);
        return true;
    };
    enqueue(std::move(job));
}

namespace {

// The setting a read fills, by its name.
QString settingRead(const transfer::ReadStep& step) {
    using T = transfer::ReadTarget;
    using K = ctl::SettingKind;
    // Every read target names its setting kind; a value outside the enum falls back to a preset
    // value.
    const auto kind = [](T target) {
        switch (target) {
        case T::PresetValue:
            return K::PresetValue;
        case T::Mute:
            return K::Mute;
        case T::Lock:
            return K::Lock;
        case T::Exciter:
            return K::Exciter;
        case T::InputSelect:
            return K::InputSelect;
        case T::PowerOnMinimum:
            return K::PowerOnMinimum;
        case T::PowerOnMaximum:
            return K::PowerOnMaximum;
        case T::PowerOnMode:
            return K::PowerOnMode;
        }
        return K::PresetValue;
    }(step.target);
    // A preset value must match bank, preset and slot, and a power-on setting its volume group;
    // the first setting that matches gives the name, and none gives an empty one.
    for (const ctl::Setting& s : ctl::allSettings()) {
        if (s.kind != kind)
            continue;
        if (kind == K::PresetValue && (s.bank != step.bank || s.preset != step.preset || s.slot != step.slot))
            continue;
        if ((kind == K::PowerOnMinimum || kind == K::PowerOnMaximum || kind == K::PowerOnMode) &&
            s.volumeGroup != step.volumeGroup)
            continue;
        return s.name;
    }
    return {};
}

} // namespace

void RoomSession::readAll(std::function<void(const ReadOutcome&)> done) {
    if (state_ == RoomState::Busy || holding_ || holdSink_) {
        done({RunEnd::Busy, {}});
        return;
    }
    struct Run {
        std::vector<transfer::ReadStep> steps;
        std::size_t step = 0;
        int master = 0;
        QStringList kept;
        params::PresetStore before;
        std::unique_ptr<transfer::ReadAnswers> answers;
        std::function<void(const ReadOutcome&)> done; // empty once told
        std::function<void()> next;
    };
    auto run = std::make_shared<Run>();
    run->done = std::move(done);
    // Counted as the read of all settings is told everywhere: its 211 requests. The three master volumes
    // that follow are the room's own, not settings of the file.
    const int total = transfer::kReadAllFrames;
    // Settings count as known even when some answers were rejected. For Removed the run ends
    // without leaving Busy or starting anything, since retire has already taken the room out.
    const auto finish = [this, total](const std::shared_ptr<Run>& run, RunEnd end) {
        if (!run->done)
            return;
        emit progress(QStringLiteral("read"), int(run->step), total);
        if (end == RunEnd::Done || end == RunEnd::BadAnswer)
            settingsKnown_ = true;
        if (const QStringList names = changedNames(run->before, store_); !names.isEmpty())
            emit settingsChanged(names);
        auto done = std::exchange(run->done, {});
        if (end != RunEnd::Removed)
            leaveBusy();
        done({end, run->kept});
        if (end != RunEnd::Removed)
            finishJob();
    };
    run->next = [this, weak = std::weak_ptr<Run>(run), finish, total] {
        const std::shared_ptr<Run> run = weak.lock();
        // Progress goes out at steps 0, 10, 20 and so on of the settings phase, not during the
        // master volumes.
        if (run->step % 10 == 0 && run->master == 0 && run->step < run->steps.size())
            emit progress(QStringLiteral("read"), int(run->step), total);
        if (run->step < run->steps.size()) {
            engine_.start(run->steps[run->step].request, [run, finish](const link::Outcome& o) {
                if (!run->done)
                    return; // cut off already
                if (!o.answered()) {
                    finish(run, RunEnd::NoAnswer);
                    return;
                }
                // A value the store cannot hold keeps the old one and names the setting in kept,
                // which turns the end into BadAnswer.
                if (!run->answers->apply(run->steps[run->step], o.value))
                    run->kept << settingRead(run->steps[run->step]);
                ++run->step;
                run->next();
            });
            return;
        }
        // After the settings come kVolumeGroups reads of the master volume, one per group index.
        if (run->master < params::kVolumeGroups) {
            const auto g = static_cast<std::uint8_t>(run->master);
            engine_.start(protocol::readValue(protocol::group::MasterVolume, 0, g),
                          [this, run, finish, g](const link::Outcome& o) {
                              if (!run->done)
                                  return;
                              if (!o.answered()) {
                                  finish(run, RunEnd::NoAnswer);
                                  return;
                              }
                              params::applyDeviceAnswer(store_.device, protocol::group::MasterVolume, g,
                                                        o.value);
                              ++run->master;
                              run->next();
                          });
            return;
        }
        finish(run, run->kept.isEmpty() ? RunEnd::Done : RunEnd::BadAnswer);
    };
    Job job;
    job.transfer = true;
    // The snapshot and the steps are taken when the run starts, not when it is queued, so changes
    // applied in between are part of before.
    job.run = [this, run] {
        run->before = store_;
        run->steps = transfer::readAllSteps(store_);
        run->answers = std::make_unique<transfer::ReadAnswers>(store_);
        run->next();
    };
    job.drop = [run](RunEnd end) {
        if (auto done = std::exchange(run->done, {}))
            done({end, {}});
    };
    job.cancel = [run, finish](RunEnd end) { finish(run, end); };
    enqueue(std::move(job));
}

void RoomSession::upload(const params::PresetStore& settings, std::function<void(RunEnd)> done) {
    if (state_ == RoomState::Busy || holding_ || holdSink_) {
        done(RunEnd::Busy);
        return;
    }
    struct Run {
        std::vector<transfer::UploadStep> steps;
        std::size_t step = 0;
        bool linkLost = false;
        params::PresetStore settings;
        std::function<void(RunEnd)> done; // empty once told
        std::function<void()> next;
    };
    auto run = std::make_shared<Run>();
    // The steps come from the settings given at call time; the store takes them only after a whole
    // upload.
    run->settings = settings;
    run->steps = transfer::uploadAllSteps(settings);
    run->done = std::move(done);
    const int total = int(run->steps.size());
    const auto finish = [this, total](const std::shared_ptr<Run>& run, RunEnd end) {
        if (!run->done)
            return;
        emit progress(QStringLiteral("upload"), int(run->step), total);
        // On Done the store becomes what the unit now holds and an earlier interruption is
        // forgotten; Removed and the other ends leave both untouched.
        const bool wasInterrupted = interrupted_.has_value();
        if (end == RunEnd::Done) {
            interrupted_.reset();
            const params::PresetStore before = store_;
            store_ = transfer::afterUpload(store_, run->settings);
            if (const QStringList names = changedNames(before, store_); !names.isEmpty())
                emit settingsChanged(names);
        } else if (end == RunEnd::NoAnswer) {
            // Some frames went, some did not: only a whole upload says what the unit holds again.
            interrupted_ = InterruptedUpload{QDateTime::currentDateTimeUtc(), run->linkLost};
        }
        auto done = std::exchange(run->done, {});
        if (end != RunEnd::Removed)
            leaveBusy();
        // stateChanged goes out when the interruption flag flips, and on every NoAnswer, since a
        // new interruption carries a new time.
        if (wasInterrupted != interrupted_.has_value() || end == RunEnd::NoAnswer)
            emit stateChanged();
        done(end);
        if (end != RunEnd::Removed)
            finishJob();
    };
    run->next = [this, weak = std::weak_ptr<Run>(run), finish, total] {
        const std::shared_ptr<Run> run = weak.lock();
        if (run->step == run->steps.size()) {
            finish(run, RunEnd::Done);
            return;
        }
        if (run->step % 10 == 0)
            emit progress(QStringLiteral("upload"), int(run->step), total);
        const transfer::UploadStep& s = run->steps[run->step];
        // The last step is the closing frame, which passes as long as the unit was heard at all.
        const bool closing = run->step + 1 == run->steps.size();
        engine_.start(s.request, [run, finish, closing](const link::Outcome& o) {
            if (!run->done)
                return; // cut off already
            // The closing frame's own answer is not examined, as the panel's upload does not; but a unit
            // that gave none at all did not end the upload.
            if (closing ? !o.heard() : !o.answered()) {
                // This records whether the link itself failed, as opposed to a unit that gave no
                // answer.
                run->linkLost = o.kind == link::Outcome::LinkLost || o.kind == link::Outcome::NotConnected;
                finish(run, RunEnd::NoAnswer);
                return;
            }
            ++run->step;
            run->next();
        });
    };
    Job job;
    job.transfer = true;
    job.run = [run] { run->next(); };
    job.drop = [run](RunEnd end) {
        if (auto done = std::exchange(run->done, {}))
            done(end);
    };
    job.cancel = [run, finish](RunEnd end) { finish(run, end); };
    enqueue(std::move(job));
}

void RoomSession::startInitialRead() {
    // Only a silent unit and rejected values reach the journal; a Busy refusal or a removed room
    // says nothing here.
    readAll([this](const ReadOutcome& read) {
        const RunEnd end = read.end;
        if (end == RunEnd::NoAnswer)
            emit journal(tr("%1: the read of all settings stopped: the unit did not answer").arg(room_));
        else if (end == RunEnd::BadAnswer)
            emit journal(tr("%1: the unit answered values its settings cannot hold; they keep the values "
                            "held before: %2")
                             .arg(room_, read.kept.join(QStringLiteral(", "))));
    });
}

bool RoomSession::holdLine(link::TransactionEngine::ByteSink toClient) {
    // The line is refused while the link is down or another hold is already asked for.
    if (!engine_.linkUp() || holdSink_)
        return false;
    holdSink_ = std::move(toClient);
    // The raw ports journal the hold, naming its client.
    if (!running_)
        finishJob(); // starts the hold at once
    return true;
}

void RoomSession::writeRaw(const QByteArray& bytes) {
    if (holding_) {
        port_.write(bytes);
        return;
    }
    // Sent before the run under way let go of the line: it goes once the hold begins, as a panel's request
    // to a busy unit would. A client that floods the wait loses what no request needs.
    if (holdSink_ && waitingRaw_.size() + bytes.size() <= kMaxWaitingRaw)
        waitingRaw_ += bytes;
}

void RoomSession::releaseLine() {
    const bool held = holding_;
    holdSink_ = {};
    waitingRaw_.clear();
    // A hold that never began only forgets its client; the room was never in Passthrough.
    if (!held)
        return;
    holding_ = false;
    engine_.divert({});
    if (!engine_.linkUp())
        return;
    // The client may have changed anything on the unit, so the room reads all settings again.
    setState(RoomState::Connected);
    keepAlive_.start();
    startInitialRead();
}

} // namespace qrm::service
