#include "transfer/settings_transfer.h"

#include "transfer/transfer_sequences.h"

namespace qrm::transfer {

SettingsTransfer::SettingsTransfer(link::TransactionEngine& engine, params::PresetStore& store)
    : engine_(engine), store_(store) {}

namespace {

Failure failedAt(Fault fault, std::size_t step) {
    return Failure(fault, {}, {}, 0, static_cast<int>(step) + 1);
}

} // namespace

Result<> SettingsTransfer::ReadAllSettings() {
    answersStored_ = 0;
    if (!engine_.linkUp())
        return Failure(Fault::NotConnected);
    // The addresses are taken before the first frame: nothing in a read changes them.
    const std::vector<ReadStep> steps = readAllSteps(store_);
    const link::TransferRun run(engine_, kReadAllFrames);
    ReadAnswers answers(store_);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!engine_.send({steps[i].frame, protocol::Answer::OneByte}))
            return failedAt(Fault::LinkLost, i);
        if (!answers.apply(steps[i], engine_.replyByte(0)))
            return failedAt(Fault::BadData, i);
        ++answersStored_;
    }
    return done();
}

Result<> SettingsTransfer::UploadAllSettings() {
    if (!engine_.linkUp())
        return Failure(Fault::NotConnected);
    const std::vector<UploadStep> steps = uploadAllSteps(store_);
    const link::TransferRun run(engine_, kUploadAllFrames);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // The closing frame is reached only when every value before it was acknowledged; a time-out on it
        // has still dropped the link, which the caller should know of.
        if (!engine_.send({steps[i].frame, protocol::Answer::Ack, steps[i].pauseIfZero}))
            return failedAt(Fault::LinkLost, i);
    }
    return done();
}

} // namespace qrm::transfer
