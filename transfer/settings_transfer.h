#pragma once

// Reading every setting from the unit and uploading every setting to it, over the transaction engine and
// the store alone, so that the window and a command-line tool run the same sequences.

#include "link/transaction_engine.h"
#include "params/preset_store.h"

#include <functional>

namespace qrm::transfer {

class SettingsTransfer {
public:
    SettingsTransfer(link::TransactionEngine& engine, params::PresetStore& store);

    // Both fail with NotConnected (no unit: nothing was sent), LinkLost (a request went unanswered; the
    // engine has reported the loss through linkLost and dropped the link) or, for a read, BadData (the unit
    // answered a value its setting cannot hold; the run stopped there). The failure's number is the request
    // that failed, from 1.

    // The 211 reads. Each answer goes into the store as it arrives, so a run that stops early keeps the
    // values received (see answersStored()).
    Result<> ReadAllSettings();

    // The 212 writes, the closing frame only after every value was acknowledged. The store is only read.
    Result<> UploadAllSettings();

    // The same runs, returning at once: each request is sent from the previous one's outcome, so the run
    // goes on whatever menu or dialog is open meanwhile. `done` runs once, after the progress counting
    // ended; this object must live until then.
    using Done = std::function<void(const Result<>&)>;
    void startRead(Done done);
    void startUpload(Done done);

    // Answers the last read put into the store; the views must be refreshed whenever this is not 0.
    int answersStored() const { return answersStored_; }

private:
    Result<> waitFor(void (SettingsTransfer::*start)(Done));

    link::TransactionEngine& engine_;
    params::PresetStore& store_;
    int answersStored_ = 0;
};

} // namespace qrm::transfer
