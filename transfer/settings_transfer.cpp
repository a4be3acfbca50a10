#include "transfer/settings_transfer.h"

#include "transfer/transfer_sequences.h"

#include "link/request_run.h"

#include <memory>
#include <vector>

namespace qrm::transfer {

SettingsTransfer::SettingsTransfer(link::TransactionEngine& engine, params::PresetStore& store)
    : engine_(engine), store_(store) {}

void SettingsTransfer::startRead(Done finished) {
    answersStored_ = 0;
    if (!engine_.linkUp()) {
        finished(Failure(Fault::NotConnected));
        return;
    }
    // The addresses are taken before the first frame: nothing in a read changes them.
    const std::vector<ReadStep> reads = readAllSteps(store_);
    auto answers = std::make_shared<ReadAnswers>(store_);
    std::vector<link::RequestRun::Step> steps;
    steps.reserve(reads.size());
    for (const ReadStep& read : reads)
        steps.push_back({read.request, [this, answers, read](const link::Outcome& o) -> Result<> {
                             if (!o.answered())
                                 return Failure(Fault::LinkLost);
                             if (!answers->apply(read, o.value))
                                 return Failure(Fault::BadData);
                             ++answersStored_;
                             return done();
                         }});
    link::RequestRun::start(engine_, std::move(steps), true, std::move(finished));
}

void SettingsTransfer::startUpload(Done finished) {
    if (!engine_.linkUp()) {
        finished(Failure(Fault::NotConnected));
        return;
    }
    // The closing frame is reached only when every value before it was acknowledged; a time-out on it has
    // still dropped the link, which the caller should know of.
    std::vector<link::RequestRun::Step> steps;
    for (const UploadStep& upload : uploadAllSteps(store_))
        steps.push_back({upload.request, {}});
    link::RequestRun::start(engine_, std::move(steps), true, std::move(finished));
}

Result<> SettingsTransfer::waitFor(void (SettingsTransfer::*start)(Done)) {
    return link::RunEnd::await([this, start](Done done) { (this->*start)(std::move(done)); });
}

Result<> SettingsTransfer::ReadAllSettings() {
    return waitFor(&SettingsTransfer::startRead);
}

Result<> SettingsTransfer::UploadAllSettings() {
    return waitFor(&SettingsTransfer::startUpload);
}

} // namespace qrm::transfer
