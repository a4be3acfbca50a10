#pragma once

#include "link/outcome.h"
#include "link/protocol.h"
#include "link/result.h"
#include "link/transaction_engine.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEventLoop;

namespace qrm::link {

// A run of requests that advances on each outcome: every request is started from the event loop once the
// previous one's outcome came, not from inside the receive pump (whose later bytes were read before it was
// sent) and not from a wait of the caller, so the run goes on whatever menu or dialog is open meanwhile.
class RequestRun : public std::enable_shared_from_this<RequestRun> {
    struct Private {};

public:
    // What a step makes of its outcome: success goes on to the next step; a failure ends the run with it,
    // numbered by its step (from 1). No taker: the step must be answered, else the link was lost.
    using Taker = std::function<Result<>(const Outcome&)>;
    struct Step {
        protocol::Request request;
        Taker take;
    };
    using Done = std::function<void(const Result<>&)>;

    // Runs `steps` in order; `counted`: they drive the progress bar as one transfer. `done` runs once, after
    // the counting ended. The run keeps itself alive until then.
    static void start(TransactionEngine& engine, std::vector<Step> steps, bool counted, Done done);

    RequestRun(Private, TransactionEngine& engine, std::vector<Step> steps, bool counted, Done done);
    ~RequestRun();

private:
    void advance();
    void finish(const Result<>& result);

    TransactionEngine& engine_;
    std::vector<Step> steps_;
    std::optional<TransferRun> counting_;
    Done done_;
    std::size_t next_ = 0;
};

// The end of a run that goes on by itself, and a caller's wait for it with the window alive. Held in a
// shared pointer by the run's last step, which may come after the wait was given up (when the event loops
// are told to end).
class RunEnd {
public:
    void end();
    bool ended() const { return ended_; }
    // Returns once the run has ended, or at once when it already has.
    void wait();
    // Starts a run, handing it the end to call with its result, and waits for that end.
    static Result<> await(const std::function<void(RequestRun::Done)>& start);

private:
    bool ended_ = false;
    QEventLoop* loop_ = nullptr;
};

} // namespace qrm::link
