#pragma once

// The frames of reading every setting from the unit and of uploading every setting to it, as data:
// the handlers only send them in order and, for a read, hand each answer to ReadAnswers.

#include "link/protocol.h"
#include "params/preset_store.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qrm::transfer {

using FrameBytes = protocol::FrameBytes;

// Where a read answer goes.
enum class ReadTarget : std::uint8_t {
    PresetValue,    // value of (bank, preset, slot)
    Mute,           // on when the answer is not 0
    Lock,           // likewise
    Exciter,        // likewise
    InputSelect,    // 0..2 selects that button; anything larger leaves none selected
    PowerOnMinimum, // of volumeGroup; 0..80
    PowerOnMaximum, // of volumeGroup; 0..80
    PowerOnMode,    // of volumeGroup; 0..5, effect 0..7
};

// One read request (protocol::readValue) and where its answer goes.
struct ReadStep {
    protocol::Request request;
    ReadTarget target = ReadTarget::PresetValue;
    params::Bank bank = params::Bank::Music; // PresetValue only
    int preset = 0;                          // PresetValue only
    int slot = 0;                            // PresetValue only
    int volumeGroup = 0;                     // power-on targets only
};

inline constexpr int kReadAllFrames = 211;
inline constexpr int kUploadAllFrames = 212;

// The 211 reads: music, microphone, KTV and EFF banks (preset by preset, slot by slot; addresses from the
// store), then mute, lock, exciter, input select, then for each volume group its power-on minimum, maximum
// and mode.
std::vector<ReadStep> readAllSteps(const params::PresetStore& store);

// Puts the answers of one read, in the order of readAllSteps, where each step says. apply() is false when
// the setting cannot hold the answer (a power-on volume above 80 or a mode beyond its group's range): the
// read is then in error and the target is unchanged.
//
// A group's power-on minimum and maximum are one range: the minimum is held back until the maximum that
// belongs with it has been read, and then both are applied (the maximum kept at or above the minimum; a
// lower maximum also lowers the master volume). A read that stops between the two leaves the group's
// range as it was, never half of the unit's beside half of the panel's.
//
// Every other answer is stored at once: a read that stops part way leaves the answers received so far in
// the store, and the window then shows the store, so what is shown is what is stored.
class ReadAnswers {
public:
    explicit ReadAnswers(params::PresetStore& store) : store_(store) {}
    bool apply(const ReadStep& step, std::uint8_t answer);

private:
    params::PresetStore& store_;
    std::array<std::optional<std::uint8_t>, params::kVolumeGroups> pendingMinimum_{};
};

// One upload frame (protocol::uploadValue, or protocol::closeUpload at the end).
struct UploadStep {
    protocol::Request request;
};

// The 212 upload frames: the four banks (b1 0), the power-on settings of each volume group (minimum,
// maximum, mode), mute, lock, exciter, input select (3 when none is selected) and the closing frame
// (protocol::closeUpload), whose own result the upload does not examine.
std::vector<UploadStep> uploadAllSteps(const params::PresetStore& store);

// What a unit holds after a whole upload of `uploaded` to a unit that held `held`: the music key and the
// master volumes are no part of an upload, so the unit keeps its own, the volumes brought down to the new
// maximums.
params::PresetStore afterUpload(const params::PresetStore& held, const params::PresetStore& uploaded);

} // namespace qrm::transfer
