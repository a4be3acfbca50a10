#include "params/param_map.h"

#include <QJsonValue>

namespace qrm::params {

namespace {

// Rows of one bank are contiguous and in slot order; the lookups below rely on it.
constexpr int firstRow(Bank bank) {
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
    return row == static_cast<int>(kParamTable.size());
}
static_assert(tableIsOrdered());

constexpr bool valuesFitControls() {
    for (const SlotSpec& spec : kParamTable) {
        for (int p = 0; p < bankShape(spec.bank).presetCount; ++p) {
            if (spec.defaults[p] > spec.maxValue)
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
    return kParamTable.at(static_cast<std::size_t>(firstRow(bank) + slot));
}

QString presetName(Bank bank, int preset) {
    switch (bank) {
    case Bank::Music:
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
        return mode > 3 ? QStringLiteral("EFF%1").arg(mode - 3) : QStringLiteral("KTV%1").arg(mode + 1);
    }
}

QString controlName(const SlotSpec& spec) {
    if (spec.controlIndex < 0)
        return text(spec.control);
    return QStringLiteral("%1(%2)").arg(text(spec.control)).arg(spec.controlIndex);
}

QJsonObject designRecord(const SlotSpec& spec, bool largeLayout) {
    QJsonObject record{{"Tag", QString::number(spec.address)}};
    if (spec.kind == ControlKind::Switch) {
        record.insert("ValueInvert", spec.valueInvert);
        return record;
    }
    record.insert("Title", text(spec.title));
    record.insert("MaxValue", spec.maxValue);
    record.insert("ValueTipType", spec.valueTipType);
    record.insert("Text1", text(spec.scaleTop));
    record.insert("Text2", text(spec.scaleMiddle));
    record.insert("Text3", text(spec.scaleBottom));
    record.insert("ValueGlobal", false);
    record.insert("ShowSize", largeLayout);
    return record;
}

QJsonObject masterVolumeDesignRecord(bool largeLayout) {
    using D = MasterVolumeDesign;
    return QJsonObject{
        {"Title", QString()},         {"MaxValue", D::maxValue},       {"ValueTipType", D::valueTipType},
        {"Text1", text(D::scaleTop)}, {"Text2", text(D::scaleMiddle)}, {"Text3", text(D::scaleBottom)},
        {"ValueGlobal", false},       {"ShowSize", largeLayout},
    };
}

} // namespace qrm::params
