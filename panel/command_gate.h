#pragma once

#include "link/transaction_engine.h"

#include <QObject>
#include <deque>
#include <functional>

namespace qrm::panel {

// What the user starts from the window, one at a time: a command never starts while a request waits for
// its answer, or it would take that answer for its own and every answer after it for the one before.
class CommandGate : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        Edit,    // one frame of a live edit
        Command, // a run of frames or a message (read, upload, files, mute, lock, reset, preset choice)
    };

    explicit CommandGate(link::TransactionEngine& engine, QObject* parent = nullptr);

    // Runs `work` now when nothing is under way. While a request waits on a live link it is held and
    // runs once that request and whatever started it have ended; a later one from the same source
    // replaces it, so a control is acted on once with its latest state. While a command runs, or a run of
    // frames after connecting, it is refused, as the disabled window refuses the mouse.
    void run(Kind kind, const void* source, std::function<void()> work);

private:
    struct Held {
        Kind kind;
        const void* source;
        std::function<void()> work;
    };

    bool free() const;
    void execute(Kind kind, const std::function<void()>& work);
    void scheduleRelease();
    void release();

    link::TransactionEngine& engine_;
    int commands_ = 0;
    int edits_ = 0;
    std::deque<Held> held_;
    bool releaseScheduled_ = false;
};

} // namespace qrm::panel
