#pragma once

// The frames of reading every setting from the unit and of uploading every setting to it, as data:
// the handlers only send them in order and, for a read, hand each answer to applyReadAnswer.

#include "params/preset_store.h"

#include <cstdint>
#include <vector>

namespace qrm::transfer {

struct FrameBytes {
    std::uint8_t b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0;
    friend bool operator==(const FrameBytes&, const FrameBytes&) = default;
};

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

// One read request: sent with ExpectCounted true, ReplyLength 1, PauseIfZero false.
struct ReadStep {
    FrameBytes frame;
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

// Puts one answer where the step says. False when the setting cannot hold the answer (a power-on volume
// above 80 or a mode beyond its group's range): the read is then in error and the target is unchanged.
// Within a volume group the minimum is taken as read (the maximum that follows belongs with it) and the
// maximum is then kept at or above it; a lower maximum also lowers the master volume.
//
// A read that stops part way leaves the answers received so far in the store; the window then shows the
// store, so what is shown is what is stored.
bool applyReadAnswer(params::PresetStore& store, const ReadStep& step, std::uint8_t answer);

// One upload frame: sent with ExpectCounted false, ReplyLength 0, waiting for 0x33.
struct UploadStep {
    FrameBytes frame;
    bool pauseIfZero = false; // the mute frame only
};

// The 212 upload frames: the four banks (b1 0), the power-on settings of each volume group (minimum,
// maximum, mode), mute, lock, exciter, input select (3 when none is selected) and the closing frame
// CD EF 00 00 00 00, whose own result the upload does not examine.
std::vector<UploadStep> uploadAllSteps(const params::PresetStore& store);

// Writes of one preset for a drop-down choice or the synchronisation after connecting, in slot order:
// b1 2, the bank's group, the preset number (echo program number for KTV and EFF), address, value.
std::vector<FrameBytes> presetPushFrames(const params::PresetStore& store, params::Bank bank, int preset);

} // namespace qrm::transfer
