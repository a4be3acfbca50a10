/*
 * Runs a list of protocol requests one after another on a TransactionEngine. Each outcome callback
 * holds a shared pointer to the run, so the run outlives the call that started it. Each next step
 * is scheduled through the engine's event queue. RunEnd lets a caller wait in a nested event loop
 * until the run's done callback fires.
 */
#include "link/request_run.h"

#include "link/transaction_engine.h"

#include <QEventLoop>
#include <QMetaObject>

namespace qrm::link {

void RequestRun::start(TransactionEngine& engine, std::vector<Step> steps, bool counted, Done done) {
    // Nothing else keeps this pointer: once advance has started a request, the run is kept alive
    // only by the self captured in the awaited outcome.
    std::make_shared<RequestRun>(Private{}, engine, std::move(steps), counted, std::move(done))->advance();
}

RequestRun::RequestRun(Private, TransactionEngine& engine, std::vector<Step> steps, bool counted, Done done)
    : engine_(engine), steps_(std::move(steps)), done_(std::move(done)) {
    if (counted)
        counting_.emplace(engine_, static_cast<int>(steps_.size()));
}

RequestRun::~RequestRun() = default;

void RequestRun::advance() {
    // An empty step list succeeds at once, still through finish.
    if (next_ == steps_.size()) {
        finish({});
        return;
    }
    // From here the run lives in the outcome it waits for; its last step lets go of it.
    engine_.start(steps_[next_].request, [self = shared_from_this()](const Outcome& o) {
        const Taker& take = self->steps_[self->next_].take;
        // Without a taker, any outcome but Answered, Refused and NoAnswer included, ends the run
        // as LinkLost.
        const Result<> taken = take           ? take(o)
                               : o.answered() ? Result<>{}
                                              : Result<>(Failure(Fault::LinkLost));
        if (!taken) {
            Failure failure = taken.failure();
            // This overwrites any number the taker set: a failure at the third step gets 3.
            failure.number = static_cast<int>(self->next_) + 1;
            self->finish(failure);
            return;
        }
        ++self->next_;
        QMetaObject::invokeMethod(
            &self->engine_, [self] { self->advance(); }, Qt::QueuedConnection);
    });
}

void RequestRun::finish(const Result<>& result) {
    counting_.reset();
    // The exchange empties done_, so a second finish calls nothing.
    if (Done done = std::exchange(done_, {}))
        done(result);
}

void RunEnd::end() {
    ended_ = true;
    if (loop_)
        loop_->quit();
}

void RunEnd::wait() {
    // Without this check, a run that already ended would leave the loop with nobody to quit it.
    if (ended_)
        return;
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
}

Result<> RunEnd::await(const std::function<void(RequestRun::Done)>& start) {
    const auto end = std::make_shared<RunEnd>();
    // Shared with the run, which may outlive this wait when the event loops are told to end.
    const auto result = std::make_shared<Result<>>(Failure(Fault::LinkLost));
    start([end, result](const Result<>& outcome) {
        *result = outcome;
        end->end();
    });
    end->wait();
    return *result;
}

} // namespace qrm::link
