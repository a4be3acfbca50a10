#pragma once

// The request each live edit of the main window sends, as data: the arguments of SendCommand for a fader,
// switch or button change. The window's handlers and the command-line tool take them from here, so an edit
// is one frame wherever it starts.

#include "params/param_map.h"

#include <cstdint>

namespace qrm::params {

struct EditRequest {
    bool expectCounted = false; // the music key alone waits for a counted answer of one byte
    int replyLength = 0;
    std::uint8_t b1 = command::Write;
    std::uint8_t b2 = 0;
    std::uint8_t b3 = 0;
    std::uint8_t b4 = 0;
    std::uint8_t b5 = 0;
    bool pauseIfZero = false; // unmuting waits before the acknowledgement is awaited
    friend bool operator==(const EditRequest&, const EditRequest&) = default;
};

namespace detail {
constexpr std::uint8_t byte(int v) {
    return static_cast<std::uint8_t>(v);
}
} // namespace detail

// A fader or switch of a preset row: the bank's group, the preset (echo program number for KTV and EFF), the
// slot's address and the value.
constexpr EditRequest presetEdit(Bank bank, int preset, std::uint8_t address, std::uint8_t value) {
    return {false, 0, command::Write, groupOf(bank), presetNumber(bank, preset), address, value, false};
}

// The value is the one after the limit to the group's power-on maximum.
constexpr EditRequest masterVolumeEdit(int volumeGroup, std::uint8_t value) {
    return {false, 0, command::Write, group::MasterVolume, 0, detail::byte(volumeGroup), value, false};
}

constexpr EditRequest muteEdit(bool muted) {
    return {false, 0, command::Write, group::Mute, 0, 0, detail::byte(muted ? 1 : 0), true};
}

constexpr EditRequest exciterEdit(bool on) {
    return {false, 0, command::Write, group::Exciter, 0, 0, detail::byte(on ? 1 : 0), false};
}

// Answered by one byte: the acknowledgement when the unit takes the key, anything else when it refuses it.
constexpr EditRequest musicKeyEdit(int key) {
    return {true, 1, command::Write, group::MusicKey, 0, 0, detail::byte(key), false};
}

constexpr EditRequest inputSelectEdit(int input) {
    return {false, 0, command::Write, group::InputSelect, 0, 0, detail::byte(input), false};
}

// Lock, reset and the power-on settings have no live edit: they reach the unit only with an upload.

} // namespace qrm::params
