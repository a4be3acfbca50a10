/*
 * Builds the full read and upload runs as lists of request frames and puts each read answer into
 * the store. readAllSteps walks every bank's presets and slots with the store's slot addresses,
 * then the device flags, then each volume group's power-on values. ReadAnswers::apply must get the
 * answers in that same order, because a group's held-back minimum is used only by the maximum step
 * that follows it. uploadAllSteps sends the same banks and device settings and ends with the
 * closing frame. afterUpload works out what the unit keeps from before an upload.
 */
#include "transfer/transfer_sequences.h"

namespace qrm::transfer {

using namespace qrm::params;

namespace {

// Keeps only the low byte; here it only ever gets volume-group numbers and 0 or 1 flags.
std::uint8_t byte(int v) {
    return static_cast<std::uint8_t>(v);
}

// A device-level read uses preset number 0 and puts the volume group in the address byte, 0 for
// settings that have no group.
ReadStep deviceRead(std::uint8_t group, ReadTarget target, int volumeGroup = 0) {
    ReadStep step;
    step.request = protocol::readValue(group, 0, byte(volumeGroup));
    step.target = target;
    step.volumeGroup = volumeGroup;
    return step;
}

std::size_t index(int volumeGroup) {
    return static_cast<std::size_t>(volumeGroup);
}

} // namespace

std::vector<ReadStep> readAllSteps(const PresetStore& store) {
    std::vector<ReadStep> steps;
    steps.reserve(kReadAllFrames);
    for (Bank bank : kBanks) {
        const BankShape shape = bankShape(bank);
        for (int p = 0; p < shape.presetCount; ++p) {
            for (int s = 0; s < shape.slotCount; ++s) {
                // PresetValue is the default target of a ReadStep, so a bank step only fills in
                // bank, preset and slot.
                ReadStep step;
                step.request =
                    protocol::readValue(groupOf(bank), presetNumber(bank, p), store.address(bank, s));
                step.bank = bank;
                step.preset = p;
                step.slot = s;
                steps.push_back(step);
            }
        }
    }
    // The device reads come after every bank read; the four flag reads use volume group 0.
    steps.push_back(deviceRead(group::Mute, ReadTarget::Mute));
    steps.push_back(deviceRead(group::Lock, ReadTarget::Lock));
    steps.push_back(deviceRead(group::Exciter, ReadTarget::Exciter));
    steps.push_back(deviceRead(group::InputSelect, ReadTarget::InputSelect));
    for (int g = 0; g < kVolumeGroups; ++g) {
        steps.push_back(deviceRead(group::PowerOnMinimum, ReadTarget::PowerOnMinimum, g));
        steps.push_back(deviceRead(group::PowerOnMaximum, ReadTarget::PowerOnMaximum, g));
        steps.push_back(deviceRead(group::PowerOnMode, ReadTarget::PowerOnMode, g));
    }
    return steps;
}

bool ReadAnswers::apply(const ReadStep& step, std::uint8_t answer) {
    PresetStore& store = store_;
    DeviceSettings& d = store.device;
    switch (step.target) {
    case ReadTarget::PresetValue:
        store.setValue(step.bank, step.preset, step.slot, answer);
        return true;
    case ReadTarget::Mute:
    case ReadTarget::Lock:
    case ReadTarget::Exciter:
    case ReadTarget::InputSelect:
        // The four flag targets share one handler, which tells them apart by the request frame's
        // b2 byte.
        return applyDeviceAnswer(d, step.request.frame.b2, 0, answer);
    case ReadTarget::PowerOnMinimum:
        // A minimum above kMaxVolume fails at once and is not held back.
        if (answer > kMaxVolume)
            return false;
        // Held, not stored: the range is applied only when this group's maximum arrives.
        pendingMinimum_[index(step.volumeGroup)] = answer;
        return true;
    case ReadTarget::PowerOnMaximum: {
        // If no minimum is pending, for example because its read failed, the store's current
        // minimum is paired with the answer. The pending value is cleared either way, so each
        // minimum is used at most once.
        std::optional<std::uint8_t>& minimum = pendingMinimum_[index(step.volumeGroup)];
        const bool ok = setPowerOnRange(d, step.volumeGroup,
                                        minimum.value_or(d.powerOn[index(step.volumeGroup)].minimum), answer);
        minimum.reset();
        return ok;
    }
    case ReadTarget::PowerOnMode:
        return setPowerOnMode(d, step.volumeGroup, answer);
    }
    // Reached only for a target value outside the enumeration.
    return false;
}

std::vector<UploadStep> uploadAllSteps(const PresetStore& store) {
    std::vector<UploadStep> steps;
    steps.reserve(kUploadAllFrames);
    for (Bank bank : kBanks) {
        const BankShape shape = bankShape(bank);
        for (int p = 0; p < shape.presetCount; ++p) {
            for (int s = 0; s < shape.slotCount; ++s)
                steps.push_back({protocol::uploadValue(groupOf(bank), presetNumber(bank, p),
                                                       store.address(bank, s), store.value(bank, p, s))});
        }
    }
    const DeviceSettings& d = store.device;
    for (int g = 0; g < kVolumeGroups; ++g) {
        const PowerOnSetting& on = d.powerOn[index(g)];
        // Here the power-on settings come before the flags, the reverse of the read order.
        steps.push_back({protocol::uploadValue(group::PowerOnMinimum, 0, byte(g), on.minimum)});
        steps.push_back({protocol::uploadValue(group::PowerOnMaximum, 0, byte(g), on.maximum)});
        steps.push_back({protocol::uploadValue(group::PowerOnMode, 0, byte(g), on.mode)});
    }
    steps.push_back({protocol::uploadValue(group::Mute, 0, 0, byte(d.mute ? 1 : 0))});
    steps.push_back({protocol::uploadValue(group::Lock, 0, 0, byte(d.lock ? 1 : 0))});
    steps.push_back({protocol::uploadValue(group::Exciter, 0, 0, byte(d.exciter ? 1 : 0))});
    // An input selection at or beyond kInputChoices is sent as kNoInput.
    steps.push_back({protocol::uploadValue(group::InputSelect, 0, 0,
                                           d.inputSelect < kInputChoices ? d.inputSelect : kNoInput)});
    steps.push_back({protocol::closeUpload()});
    return steps;
}

// Starts from the uploaded store and restores the held music key. Each group's held master volume
// is then passed through limitedMasterVolume against the new device settings.
PresetStore afterUpload(const PresetStore& held, const PresetStore& uploaded) {
    PresetStore after = uploaded;
    after.device.musicKey = held.device.musicKey;
    for (int g = 0; g < kVolumeGroups; ++g)
        after.device.masterVolume[std::size_t(g)] =
            limitedMasterVolume(after.device, g, held.device.masterVolume[std::size_t(g)]);
    return after;
}

} // namespace qrm::transfer
