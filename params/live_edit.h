#pragma once

// The request each live edit of the main window sends, as data, for a fader, switch or button change. The
// window's handlers and the command-line tool take them from here, so an edit is one frame wherever it
// starts.

#include "params/param_map.h"
#include "params/preset_store.h"

#include <cstdint>
#include <vector>

namespace qrm::params {

// An edit's request is a protocol request: one frame and the answer it awaits.
using EditRequest = protocol::Request;

namespace detail {
constexpr std::uint8_t byte(int v) {
    return static_cast<std::uint8_t>(v);
}
} // namespace detail

// A fader or switch of a preset row: the bank's group, the preset (echo program number for KTV and EFF), the
// slot's address and the value.
constexpr EditRequest presetEdit(Bank bank, int preset, std::uint8_t address, std::uint8_t value) {
    return protocol::writeValue(groupOf(bank), presetNumber(bank, preset), address, value);
}

// The value is the one after the limit to the group's power-on maximum.
constexpr EditRequest masterVolumeEdit(int volumeGroup, std::uint8_t value) {
    return protocol::writeValue(group::MasterVolume, 0, detail::byte(volumeGroup), value);
}

constexpr EditRequest muteEdit(bool muted) {
    return protocol::writeMute(muted);
}

constexpr EditRequest exciterEdit(bool on) {
    return protocol::writeValue(group::Exciter, 0, 0, detail::byte(on ? 1 : 0));
}

// Answered by one byte: the acknowledgement when the unit takes the key, anything else when it refuses it.
constexpr EditRequest musicKeyEdit(int key) {
    EditRequest r = protocol::writeValue(group::MusicKey, 0, 0, detail::byte(key));
    r.answer = protocol::Answer::Consent;
    return r;
}

constexpr EditRequest inputSelectEdit(int input) {
    return protocol::writeValue(group::InputSelect, 0, 0, detail::byte(input));
}

// Writes of one preset for a drop-down choice or the synchronisation after connecting, in slot order.
inline std::vector<EditRequest> presetPushRequests(const PresetStore& store, Bank bank, int preset) {
    std::vector<EditRequest> requests;
    for (int s = 0; s < bankShape(bank).slotCount; ++s)
        requests.push_back(presetEdit(bank, preset, store.address(bank, s), store.value(bank, preset, s)));
    return requests;
}

// Lock, reset and the power-on settings have no live edit: they reach the unit only with an upload.

} // namespace qrm::params
