#include "transfer/settings_transfer.h"

#include "transfer/transfer_sequences.h"

namespace qrm::transfer {

SettingsTransfer::SettingsTransfer(link::TransactionEngine& engine, params::PresetStore& store)
    : engine_(engine), store_(store) {}

TransferResult SettingsTransfer::ReadAllSettings() {
    answersStored_ = 0;
    if (!engine_.linkUp())
        return TransferResult::NotConnected;
    // The addresses are taken before the first frame: nothing in a read changes them.
    const std::vector<ReadStep> steps = readAllSteps(store_);
    const link::TransferRun run(engine_, kReadAllFrames);
    ReadAnswers answers(store_);
    for (const ReadStep& step : steps) {
        if (!engine_.send({step.frame, protocol::Answer::OneByte}))
            return TransferResult::LinkLost;
        if (!answers.apply(step, engine_.replyByte(0)))
            return TransferResult::BadData;
        ++answersStored_;
    }
    return TransferResult::Ok;
}

TransferResult SettingsTransfer::UploadAllSettings() {
    if (!engine_.linkUp())
        return TransferResult::NotConnected;
    const std::vector<UploadStep> steps = uploadAllSteps(store_);
    const link::TransferRun run(engine_, kUploadAllFrames);
    for (const UploadStep& step : steps) {
        // The closing frame is reached only when every value before it was acknowledged; a time-out on it
        // has still dropped the link, which the caller should know of.
        if (!engine_.send({step.frame, protocol::Answer::Ack, step.pauseIfZero}))
            return TransferResult::LinkLost;
    }
    return TransferResult::Ok;
}

} // namespace qrm::transfer
