#pragma once

// The unit's parameter map: the four preset banks, the frame codes that name a parameter on the wire,
// and the one table that says, for every slot, where it lives on the unit, which control edits it,
// how that control is designed and what the factory puts in it.

#include "link/protocol.h"

#include <QJsonObject>
#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace qrm::params {

enum class Bank : std::uint8_t { Music, Mic, Ktv, Eff };

inline constexpr std::array<Bank, 4> kBanks{Bank::Music, Bank::Mic, Bank::Ktv, Bank::Eff};

struct BankShape {
    int presetCount;
    int slotCount;
};

constexpr BankShape bankShape(Bank bank) {
    switch (bank) {
    case Bank::Music:
        return {6, 18};
    case Bank::Mic:
        return {6, 9};
    case Bank::Ktv:
        return {2, 8};
    case Bank::Eff:
        return {2, 10};
    }
    return {0, 0};
}

constexpr int bankSize(Bank bank) {
    return bankShape(bank).presetCount * bankShape(bank).slotCount;
}

// Banks are stored slot by slot, the presets of one slot side by side.
constexpr int slotIndex(Bank bank, int preset, int slot) {
    return slot * bankShape(bank).presetCount + preset;
}

// The frame codes, as the protocol defines them.
namespace command = protocol::command;
namespace group = protocol::group;

constexpr std::uint8_t groupOf(Bank bank) {
    switch (bank) {
    case Bank::Music:
        return group::Music;
    case Bank::Mic:
        return group::Mic;
    case Bank::Ktv:
    case Bank::Eff:
        return group::Echo;
    }
    return group::Music;
}

// Echo program numbers (b3 of group 2): 0 "KTV1", 1 "KTV2", 20 "EFF1", 21 "EFF2".
inline constexpr int kFirstEffProgram = 20;
inline constexpr std::array<std::uint8_t, 4> kEchoPrograms{0, 1, 20, 21};

struct PresetRef {
    Bank bank;
    int preset;
};

// Which bank and preset an echo program number addresses. Only the four numbers above are valid.
constexpr PresetRef echoProgramPreset(int program) {
    if (program >= kFirstEffProgram)
        return {Bank::Eff, program - kFirstEffProgram};
    return {Bank::Ktv, program};
}

// b3 of a preset parameter: the preset index, or the echo program number for KTV and EFF.
constexpr std::uint8_t presetNumber(Bank bank, int preset) {
    return static_cast<std::uint8_t>(bank == Bank::Eff ? preset + kFirstEffProgram : preset);
}

// The echo program drop-down lists KTV1, KTV2, EFF1, EFF2.
constexpr int echoProgramOfItem(int item) {
    return item < 2 ? item : item + 18;
}
constexpr int itemOfEchoProgram(int program) {
    return program < kFirstEffProgram ? program : program - 18;
}

// "MUSIC1" ... "MIC6", "KTV1", "EFF2".
QString presetName(Bank bank, int preset);

// Volume groups of the master volumes and the power-on settings: b4 of groups 3 to 6.
inline constexpr int kVolumeGroups = 3; // 0 music, 1 microphone, 2 effect
inline constexpr int kMaxVolume = 80;
inline constexpr std::array<int, kVolumeGroups> kMaxPowerOnMode{5, 5, 7};
inline constexpr int kMusicKeys = 11; // 0..4 flat 1..5, 5 natural, 6..10 sharp 1..5
inline constexpr int kNaturalKey = 5;
// The two switches of a music preset, after its sixteen faders: "EFF In C" and "SUB Invert".
inline constexpr int kEffInCSlot = 16;
inline constexpr int kSubInvertSlot = 17;
inline constexpr int kMusicFaderSlots = 16;
inline constexpr int kInputChoices = 3;     // 0 AUTO, 1 BGM, 2 AUX
inline constexpr std::uint8_t kNoInput = 3; // no input button selected

// "MUS1".."MUS6", "MIC1".."MIC6", "KTV1".."KTV4" then "EFF1".."EFF4".
QString powerOnModeText(int volumeGroup, int mode);

enum class ControlKind : std::uint8_t { Fader, Switch };

// One slot of one bank: its place on the unit, its control and that control's design, and the factory
// value of the slot in every preset of the bank.
struct SlotSpec {
    Bank bank;
    int slot;
    ControlKind kind;
    std::string_view control; // control (array) name, e.g. "C_ScrollBar7" or "C_FlagBar2"
    int controlIndex;         // element index in its array, -1 for a single control
    std::uint8_t address;     // the control's Tag
    std::string_view title;   // fader's Title; empty for switches
    std::string_view heading; // column label above the fader, or the switch's label
    int maxValue;             // range 0..maxValue (1 for switches)
    int valueTipType;         // read-out format; -1 for switches
    std::string_view scaleTop, scaleMiddle, scaleBottom; // Text1 / Text2 / Text3
    bool valueInvert;                                    // switches only
    std::array<std::uint8_t, 6> defaults;                // per preset; only the bank's presets are used
};

namespace detail {
constexpr std::array<std::uint8_t, 6> all(std::uint8_t v) {
    return {v, v, v, v, v, v};
}
constexpr std::array<std::uint8_t, 6> perPreset(std::uint8_t first, std::uint8_t second) {
    return {first, second, 0, 0, 0, 0};
}

constexpr SlotSpec fader(Bank bank, int slot, std::string_view control, std::uint8_t address,
                         std::string_view title, std::string_view heading, int maxValue, int tipType,
                         std::string_view top, std::string_view middle, std::string_view bottom,
                         std::array<std::uint8_t, 6> defaults) {
    return {bank,    slot,    ControlKind::Fader,
            control, slot,    address,
            title,   heading, maxValue,
            tipType, top,     middle,
            bottom,  false,   defaults};
}

constexpr SlotSpec flag(Bank bank, int slot, std::string_view control, std::uint8_t address,
                        std::string_view label, bool valueInvert, std::array<std::uint8_t, 6> defaults) {
    return {bank, slot, ControlKind::Switch, control, -1, address, "", label, 1, -1, "",
            "",   "",   valueInvert,         defaults};
}
} // namespace detail

inline constexpr std::array<SlotSpec, 45> kParamTable = [] {
    using namespace detail;
    constexpr auto M = Bank::Music;
    constexpr auto C = Bank::Mic;
    constexpr auto K = Bank::Ktv;
    constexpr auto E = Bank::Eff;
    constexpr std::string_view m = "C_ScrollBar7", c = "C_ScrollBar1", k = "C_ScrollBar3", e = "C_ScrollBar2";
    return std::array<SlotSpec, 45>{
        fader(M, 0, m, 0, "57Hz", "57Hz", 20, 6, "+10", "0", "-10", all(10)),
        fader(M, 1, m, 1, "134Hz", "134Hz", 20, 6, "+10", "0", "-10", all(10)),
        fader(M, 2, m, 2, "400Hz", "400Hz", 20, 6, "+10", "0", "-10", all(10)),
        fader(M, 3, m, 3, "1KHz", "1KHz", 20, 6, "+10", "0", "-10", all(10)),
        fader(M, 4, m, 4, "2.5KHz", "2.5KHz", 20, 6, "+10", "0", "-10", all(10)),
        fader(M, 5, m, 5, "6.3KHz", "6.3KHz", 20, 6, "+10", "0", "-10", all(10)),
        fader(M, 6, m, 6, "16KHz", "16KHz", 20, 6, "+10", "0", "-10", all(10)),
        fader(M, 7, m, 29, "OUT LIMIT", "Out Limit", 6, 9, "2V", "1.2V", "OFF", all(1)),
        fader(M, 8, m, 17, "C MUC VOL", "C Music Vol", 80, 0, "80", "", "0", all(80)),
        fader(M, 9, m, 18, "C MIC VOL", "C Mic Vol", 80, 0, "80", "", "0", all(80)),
        fader(M, 10, m, 24, "C BASS", "C Bass", 20, 6, "10", "0", "-10", all(10)),
        fader(M, 11, m, 23, "C MID", "C Mid", 20, 6, "10", "0", "-10", all(10)),
        fader(M, 12, m, 22, "C TREBLE", "C Treble", 20, 6, "10", "0", "-10", all(10)),
        fader(M, 13, m, 27, "SUB FREQ", "SUB Freq", 21, 8, "230Hz", "", "20Hz", all(21)),
        fader(M, 14, m, 25, "SUB MicOn Vol", "SUB MinOn Vol", 80, 0, "80", "", "0", all(30)),
        fader(M, 15, m, 26, "SUB VOL", "SUB Vol", 80, 0, "80", "", "0", all(30)),
        flag(M, 16, "C_FlagBar2", 21, "EFF In C", true, all(0)),
        flag(M, 17, "C_FlagBar3", 28, "SUB Invert", false, all(0)),

        fader(C, 0, c, 0, "57Hz", "57Hz", 20, 6, "+10", "0", "-10", {7, 7, 10, 10, 10, 10}),
        fader(C, 1, c, 1, "134Hz", "134Hz", 20, 6, "+10", "0", "-10", all(10)),
        fader(C, 2, c, 2, "400Hz", "400Hz", 20, 6, "+10", "0", "-10", all(10)),
        fader(C, 3, c, 3, "1KHz", "1KHz", 20, 6, "+10", "0", "-10", all(10)),
        fader(C, 4, c, 4, "2.5KHz", "2.5KHz", 20, 6, "+10", "0", "-10", all(10)),
        fader(C, 5, c, 5, "6.3KHz", "6.3KHz", 20, 6, "+10", "0", "-10", all(10)),
        fader(C, 6, c, 6, "10KHz", "10KHz", 20, 6, "+10", "0", "-10", all(10)),
        // The unit has H_Curve at 8 and LowCut at 7, against the slot order.
        fader(C, 7, c, 8, "MIC H_Curve", "MIC H_Curve", 3, 5, "3dB", "", "0dB", all(0)),
        fader(C, 8, c, 7, "MIC LowCut", "MIC LowCut", 13, 8, "150Hz", "", "20Hz", {6, 3, 6, 6, 6, 6}),

        fader(K, 0, k, 82, "ECHO-A REP", "Echo-A Rep", 15, 0, "15", "", "0", perPreset(6, 8)),
        fader(K, 1, k, 80, "ECHO-A DLY", "Echo-A Dly", 15, 1, "196ms", "", "12ms", perPreset(14, 14)),
        fader(K, 2, k, 98, "Echo-A Vol", "Echo-A Vol", 80, 0, "80", "", "0", perPreset(40, 40)),
        fader(K, 3, k, 99, "Echo-B Vol", "Echo-B Vol", 80, 0, "80", "", "0", perPreset(68, 68)),
        fader(K, 4, k, 10, "Echo-B H_Cut", "Echo-B H_Cut", 100, 0, "100", "", "0", perPreset(90, 80)),
        fader(K, 5, k, 85, "Echo-B L&R", "Echo-B L&R", 127, 0, "127", "", "0", perPreset(63, 63)),
        fader(K, 6, k, 83, "ECHO-B REP", "Echo-B Rep", 100, 0, "100", "", "0", perPreset(75, 80)),
        fader(K, 7, k, 81, "ECHO-B DLY", "Echo-B Dly", 127, 4, "381ms", "", "0ms", perPreset(63, 66)),

        fader(E, 0, e, 82, "ECHO-A REP", "Echo Rep", 15, 0, "15", "", "0", perPreset(8, 8)),
        fader(E, 1, e, 80, "ECHO-A DLY", "Echo Dly", 15, 1, "196", "", "12", perPreset(14, 14)),
        fader(E, 2, e, 98, "ECHO VOL", "Echo Vol", 80, 0, "80", "", "0", perPreset(40, 50)),
        fader(E, 3, e, 199, "REV VOL", "Rev Vol", 80, 0, "80", "", "0", perPreset(68, 68)),
        fader(E, 4, e, 130, "REV 1 Time", "REV 1 Time", 60, 2, "6s", "", "0s", perPreset(50, 50)),
        fader(E, 5, e, 131, "REV 1 Time", "REV 2 Time", 60, 2, "6s", "", "0s", perPreset(45, 45)),
        fader(E, 6, e, 132, "REV 3 Time", "REV 3 Time", 60, 2, "6s", "", "0s", perPreset(45, 55)),
        fader(E, 7, e, 181, "REV DLY", "REV Dly", 40, 3, "40ms", "", "0ms", perPreset(20, 20)),
        fader(E, 8, e, 110, "REV H_CUT1", "REV H_Cut1", 100, 0, "100", "", "0", perPreset(88, 80)),
        fader(E, 9, e, 111, "REV H_CUT 2", "REV H_Cut2", 100, 0, "100", "", "0", perPreset(90, 80)),
    };
}();

// The rows of one bank, in slot order.
std::span<const SlotSpec> bankSlots(Bank bank);
const SlotSpec& slotSpec(Bank bank, int slot);

// "C_ScrollBar7(3)", "C_FlagBar2": the control's name in the design, element index included.
QString controlName(const SlotSpec& slotRow);

// The design properties of a slot's control, keyed by the properties' own names, plus "Tag" (decimal text).
// Faders get every persisted property; ShowSize follows the layout.
QJsonObject designRecord(const SlotSpec& slotRow, bool largeLayout);

// Master volume faders C_ScrollBar4(0..2).
struct MasterVolumeDesign {
    static constexpr std::string_view control = "C_ScrollBar4";
    static constexpr int maxValue = kMaxVolume;
    static constexpr int valueTipType = 0;
    static constexpr std::string_view scaleTop = "Max", scaleMiddle = "Mid", scaleBottom = "Min";
};
QJsonObject masterVolumeDesignRecord(bool largeLayout);

} // namespace qrm::params
