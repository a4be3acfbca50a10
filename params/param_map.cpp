/*
 * Derives per-bank lookups from the flat parameter table and checks at compile time that its rows
 * run bank by bank in slot order and that every factory value fits its control's range. It also
 * turns rows into display names and design records for the controls.
 */
#include "params/param_map.h"

#include <QJsonValue>

namespace qrm::params {

namespace {

// Rows of one bank are contiguous and in slot order; the lookups below rely on it.
constexpr int firstRow(Bank bank) {
    // Adds up the slot counts of the banks listed before this one: Ktv starts at row 18 + 9 = 27.
    int row = 0;
    for (Bank b : kBanks) {
        if (b == bank)
            return row;
        row += bankShape(b).slotCount;
    }
    return row;
}

constexpr bool tableIsOrdered() {
    int row = 0;
    for (Bank b : kBanks) {
        for (int s = 0; s < bankShape(b).slotCount; ++s, ++row) {
            if (kParamTable[row].bank != b || kParamTable[row].slot != s)
                return false;
        }
    }
    // The walk must also use up every row, so 18 + 9 + 8 + 10 has to equal the table's 45 entries.
    return row == static_cast<int>(kParamTable.size());
}
static_assert(tableIsOrdered());

constexpr bool valuesFitControls() {
    for (const SlotSpec& slotRow : kParamTable) {
        // Only the bank's own presets are checked, so the unused trailing defaults of KTV and EFF
        // rows are ignored.
        for (int p = 0; p < bankShape(slotRow.bank).presetCount; ++p) {
            if (slotRow.defaults[p] > slotRow.maxValue)
                return false;
        }
    }
    return true;
}
static_assert(valuesFitControls());

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

std::span<const SlotSpec> bankSlots(Bank bank) {
    return std::span<const SlotSpec>(kParamTable)
        .subspan(static_cast<std::size_t>(firstRow(bank)),
                 static_cast<std::size_t>(bankShape(bank).slotCount));
}

const SlotSpec& slotSpec(Bank bank, int slot) {
    // The row is the bank's first row plus the slot: Mic slot 2 is row 18 + 2 = 20.
    return kParamTable.at(static_cast<std::size_t>(firstRow(bank) + slot));
}

QString presetName(Bank bank, int preset) {
    switch (bank) {
    case Bank::Music:
        // Presets are shown one-based: preset 0 gives "MUSIC1".
        return QStringLiteral("MUSIC%1").arg(preset + 1);
    case Bank::Mic:
        return QStringLiteral("MIC%1").arg(preset + 1);
    case Bank::Ktv:
        return QStringLiteral("KTV%1").arg(preset + 1);
    case Bank::Eff:
        return QStringLiteral("EFF%1").arg(preset + 1);
    }
    return {};
}

QString powerOnModeText(int volumeGroup, int mode) {
    switch (volumeGroup) {
    case 0:
        return QStringLiteral("MUS%1").arg(mode + 1);
    case 1:
        return QStringLiteral("MIC%1").arg(mode + 1);
    default:
        // Modes 0 to 3 name KTV1 to KTV4, and modes from 4 on name EFF from 1: mode 5 gives
        // "EFF2".
        return mode > 3 ? QStringLiteral("EFF%1").arg(mode - 3) : QStringLiteral("KTV%1").arg(mode + 1);
    }
}

QString controlName(const SlotSpec& slotRow) {
    if (slotRow.controlIndex < 0)
        return text(slotRow.control);
    return QStringLiteral("%1(%2)").arg(text(slotRow.control)).arg(slotRow.controlIndex);
}

QJsonObject designRecord(const SlotSpec& slotRow, bool largeLayout) {
    // The address is written as decimal text: address 29 gives "29".
    QJsonObject record{{"Tag", QString::number(slotRow.address)}};
    // Switches keep only Tag and ValueInvert; the fader properties are left out.
    if (slotRow.kind == ControlKind::Switch) {
        record.insert("ValueInvert", slotRow.valueInvert);
        return record;
    }
    record.insert("Title", text(slotRow.title));
    record.insert("MaxValue", slotRow.maxValue);
    record.insert("ValueTipType", slotRow.valueTipType);
    record.insert("Text1", text(slotRow.scaleTop));
    record.insert("Text2", text(slotRow.scaleMiddle));
    record.insert("Text3", text(slotRow.scaleBottom));
    record.insert("ValueGlobal", false);
    record.insert("ShowSize", largeLayout);
    return record;
}

QJsonObject masterVolumeDesignRecord(bool largeLayout) {
    using D = MasterVolumeDesign;
    // Has the same keys as a fader record, but with no Tag and an empty Title.
    return QJsonObject{
        {"Title", QString()},         {"MaxValue", D::maxValue},       {"ValueTipType", D::valueTipType},
        {"Text1", text(D::scaleTop)}, {"Text2", text(D::scaleMiddle)}, {"Text3", text(D::scaleBottom)},
        {"ValueGlobal", false},       {"ShowSize", largeLayout},
    };
}

} // namespace qrm::params
