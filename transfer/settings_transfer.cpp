#include "transfer/settings_transfer.h"

#include "transfer/transfer_sequences.h"

#include <QEventLoop>
#include <QMetaObject>
#include <memory>
#include <optional>
#include <vector>

namespace qrm::transfer {

SettingsTransfer::SettingsTransfer(link::TransactionEngine& engine, params::PresetStore& store)
    : engine_(engine), store_(store) {}

namespace {

Failure failedAt(Fault fault, std::size_t step) {
    return Failure(fault, {}, {}, 0, static_cast<int>(step) + 1);
}

// One run of requests, each started from the event loop once the previous one's outcome came: not from
// inside the receive pump, whose later bytes were read before this request was sent.
struct Run : std::enable_shared_from_this<Run> {
    Run(link::TransactionEngine& engine, int framesTotal, SettingsTransfer::Done done)
        : engine(engine), counting(std::in_place, engine, framesTotal), done(std::move(done)) {}

    link::TransactionEngine& engine;
    std::optional<link::TransferRun> counting;
    SettingsTransfer::Done done;
    std::size_t next = 0;

    void finish(const Result<>& result) {
        counting.reset();
        done(result);
    }
    // Sends request `next`; `goOn` decides, from its outcome, whether the run goes on.
    void send(const protocol::Request& request, std::function<bool(const link::Outcome&)> goOn) {
        engine.start(request, [self = shared_from_this(), goOn = std::move(goOn)](const link::Outcome& o) {
            if (goOn(o))
                QMetaObject::invokeMethod(
                    &self->engine, [self] { self->advance(); }, Qt::QueuedConnection);
        });
    }
    std::function<void()> advance;
};

} // namespace

void SettingsTransfer::startRead(Done finished) {
    answersStored_ = 0;
    if (!engine_.linkUp()) {
        finished(Failure(Fault::NotConnected));
        return;
    }
    auto run = std::make_shared<Run>(engine_, kReadAllFrames, std::move(finished));
    // The addresses are taken before the first frame: nothing in a read changes them.
    auto steps = std::make_shared<const std::vector<ReadStep>>(readAllSteps(store_));
    auto answers = std::make_shared<ReadAnswers>(store_);
    Run* r = run.get();
    r->advance = [this, r, steps, answers] {
        if (r->next == steps->size()) {
            r->finish(done());
            return;
        }
        const std::size_t i = r->next;
        r->send((*steps)[i].request, [this, r, steps, answers, i](const link::Outcome& o) {
            if (!o.answered()) {
                r->finish(failedAt(Fault::LinkLost, i));
                return false;
            }
            if (!answers->apply((*steps)[i], o.value)) {
                r->finish(failedAt(Fault::BadData, i));
                return false;
            }
            ++answersStored_;
            ++r->next;
            return true;
        });
    };
    // From here the run lives in the outcome it waits for; its last step lets go of it.
    run->advance();
}

void SettingsTransfer::startUpload(Done finished) {
    if (!engine_.linkUp()) {
        finished(Failure(Fault::NotConnected));
        return;
    }
    auto run = std::make_shared<Run>(engine_, kUploadAllFrames, std::move(finished));
    auto steps = std::make_shared<const std::vector<UploadStep>>(uploadAllSteps(store_));
    Run* r = run.get();
    r->advance = [r, steps] {
        if (r->next == steps->size()) {
            r->finish(done());
            return;
        }
        const std::size_t i = r->next;
        // The closing frame is reached only when every value before it was acknowledged; a time-out on it
        // has still dropped the link, which the caller should know of.
        r->send((*steps)[i].request, [r, i](const link::Outcome& o) {
            if (!o.answered()) {
                r->finish(failedAt(Fault::LinkLost, i));
                return false;
            }
            ++r->next;
            return true;
        });
    };
    run->advance();
}

void RunEnd::end() {
    ended_ = true;
    if (loop_)
        loop_->quit();
}

void RunEnd::wait() {
    if (ended_)
        return;
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
}

Result<> SettingsTransfer::waitFor(void (SettingsTransfer::*start)(Done)) {
    const auto end = std::make_shared<RunEnd>();
    const auto result = std::make_shared<Result<>>(Failure(Fault::LinkLost));
    (this->*start)([end, result](const Result<>& outcome) {
        *result = outcome;
        end->end();
    });
    end->wait();
    return *result;
}

Result<> SettingsTransfer::ReadAllSettings() {
    return waitFor(&SettingsTransfer::startRead);
}

Result<> SettingsTransfer::UploadAllSettings() {
    return waitFor(&SettingsTransfer::startUpload);
}

} // namespace qrm::transfer
