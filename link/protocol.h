#pragma once

// The unit's serial protocol: every byte of it, defined here and nowhere else in the panel.
//
// Line: 9600 baud, 8 data bits, no parity, 1 stop bit.
//
// Request frame, 6 bytes, always from the panel:
//
//   offset  0     1        2       3                  4                   5
//          +-----+--------+-------+------------------+-------------------+-------+
//          | CD  | b1     | b2    | b3               | b4                | b5    |
//          |start| command| group | preset / program | address / group   | value |
//          +-----+--------+-------+------------------+-------------------+-------+
//
//   b1 command  00 one value of an upload of all settings, 01 read, 02 write (a live edit),
//               E2 identify, EF end of an upload
//   b2 group    what kind of value (see group below)
//   b3          music or microphone preset 0..5, echo program 0, 1 (KTV) or 20, 21 (EFF); else 0
//   b4          the parameter's address in a preset, or the volume group 0..2 (master volume,
//               power-on settings); else 0
//   b5          the value written; 0 for a read; the expected model byte for identify
//
// Answers from the unit: 33 acknowledges a write or an upload value; a read, the identification and a
// music key write are answered by one data byte instead.
// Bytes the unit sends on its own: FC echoes the panel's keep-alive byte FC; FE says the unit has reset
// the music key to natural.

#include <array>
#include <cstdint>

namespace qrm::protocol {

// The line: 9600 baud, 8 data bits, no parity, 1 stop bit.
enum class Parity : std::uint8_t { None, Odd, Even };
struct LineSettings {
    int baud = 9600;
    int dataBits = 8;
    Parity parity = Parity::None;
    int stopBits = 1; // 1 or 2
};
inline constexpr LineSettings Line{};

inline constexpr std::uint8_t FrameStart = 0xCD;
inline constexpr int FrameSize = 6;
inline constexpr std::uint8_t Ack = 0x33;
inline constexpr std::uint8_t KeepAlive = 0xFC; // sent by the panel, echoed by the unit
inline constexpr std::uint8_t KeyReset = 0xFE;
inline constexpr std::uint8_t Model = 0x6E; // the QRM-460's answer to identify

// Frame byte b1.
namespace command {
inline constexpr std::uint8_t Upload = 0x00; // one value of an upload of all settings
inline constexpr std::uint8_t Read = 0x01;
inline constexpr std::uint8_t Write = 0x02; // live edit
inline constexpr std::uint8_t Identify = 0xE2;
inline constexpr std::uint8_t UploadEnd = 0xEF;
} // namespace command

// Frame byte b2.
namespace group {
inline constexpr std::uint8_t Music = 0;
inline constexpr std::uint8_t Mic = 1;
inline constexpr std::uint8_t Echo = 2; // KTV and EFF programs, told apart by b3
inline constexpr std::uint8_t PowerOnMode = 3;
inline constexpr std::uint8_t PowerOnMinimum = 4;
inline constexpr std::uint8_t PowerOnMaximum = 5;
inline constexpr std::uint8_t MasterVolume = 6;
inline constexpr std::uint8_t Mute = 7;
inline constexpr std::uint8_t Lock = 8;
inline constexpr std::uint8_t Exciter = 10;
inline constexpr std::uint8_t MusicKey = 11;
inline constexpr std::uint8_t InputSelect = 12;
} // namespace group

// One value as the unit holds it, addressed the way a frame addresses it: group (b2), preset or echo
// program (b3), address or volume group (b4), and the value.
struct UnitValue {
    int group = 0;
    int preset = 0;
    int address = 0;
    int value = 0;
    friend bool operator==(const UnitValue&, const UnitValue&) = default;
};

// Bytes b1 to b5 of one frame; the start byte is implied.
struct FrameBytes {
    std::uint8_t b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0;
    friend bool operator==(const FrameBytes&, const FrameBytes&) = default;
};

// What the unit sends back for a request.
enum class Answer : std::uint8_t {
    Ack,     // 33
    OneByte, // one data byte
    Consent, // one byte: 33 consents, anything else refuses
};

// One request: its frame, the answer awaited, and whether a zero value waits before the answer is
// awaited (the unit needs time to settle after unmuting).
struct Request {
    FrameBytes frame;
    Answer answer = Answer::Ack;
    bool pauseIfZero = false;
    friend bool operator==(const Request&, const Request&) = default;
};

// The six bytes on the wire.
constexpr std::array<std::uint8_t, FrameSize> frameOf(const FrameBytes& f) {
    return {FrameStart, f.b1, f.b2, f.b3, f.b4, f.b5};
}

constexpr Request writeValue(std::uint8_t group, std::uint8_t b3, std::uint8_t b4, std::uint8_t value) {
    return {{command::Write, group, b3, b4, value}};
}

// Unmuting waits for the unit to settle before its answer is awaited.
constexpr Request writeMute(bool muted) {
    Request r = writeValue(group::Mute, 0, 0, muted ? 1 : 0);
    r.pauseIfZero = true;
    return r;
}

constexpr Request readValue(std::uint8_t group, std::uint8_t b3, std::uint8_t b4) {
    return {{command::Read, group, b3, b4, 0}, Answer::OneByte};
}

constexpr Request uploadValue(std::uint8_t group, std::uint8_t b3, std::uint8_t b4, std::uint8_t value) {
    return {{command::Upload, group, b3, b4, value}, Answer::Ack, group == group::Mute};
}

constexpr Request closeUpload() {
    return {{command::UploadEnd, 0, 0, 0, 0}};
}

// Answered by the unit's model byte.
constexpr Request identify() {
    return {{command::Identify, 0, 0, 0, Model}, Answer::OneByte};
}

} // namespace qrm::protocol
