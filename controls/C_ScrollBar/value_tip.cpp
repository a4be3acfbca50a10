#include "controls/C_ScrollBar/value_tip.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace qrm::controls {

namespace {

constexpr std::array<const char*, 16> EchoDelays = {"12ms",  "24ms",  "36ms",  "49ms",  "61ms",  "73ms",
                                                    "86ms",  "98ms",  "110ms", "122ms", "135ms", "147ms",
                                                    "159ms", "172ms", "184ms", "196ms"};
constexpr std::array<const char*, 7> OutputLimits = {"OFF", "0.775V", "1V", "1.2V", "1.5V", "1.75V", "2V"};

template <std::size_t N> QString tableEntry(const std::array<const char*, N>& table, int v) {
    return QString::fromLatin1(table[static_cast<std::size_t>(std::clamp(v, 0, int(N) - 1))]);
}

// A read-out split into its number and its unit: "-3dB" is -3 and "db", "OFF" has no number.
struct Reading {
    std::optional<double> number;
    QString unit;
};

Reading split(QStringView text) {
    QString t = text.toString().toLower();
    t.remove(QLatin1Char(' '));
    qsizetype end = 0;
    while (end < t.size() && (t[end].isDigit() || t[end] == QLatin1Char('.') || t[end] == QLatin1Char('-') ||
                              t[end] == QLatin1Char('+')))
        ++end;
    Reading r;
    r.unit = t.mid(end);
    if (end == 0)
        return r;
    bool ok = false;
    const double n = t.left(end).toDouble(&ok);
    if (ok)
        r.number = n;
    else
        r.unit = t; // not a number after all: compare it whole
    return r;
}

} // namespace

std::optional<QString> formatValueTip(int type, int v) {
    switch (type) {
    case 0:
        return QString::number(v);
    case 1:
        return tableEntry(EchoDelays, v);
    case 2: {
        // Integer arithmetic: exactly one decimal, no binary-fraction surprises.
        const QString sign = v < 0 ? QStringLiteral("-") : QString();
        const int a = std::abs(v);
        return QStringLiteral("%1%2.%3s").arg(sign).arg(a / 10).arg(a % 10);
    }
    case 3:
        return QStringLiteral("%1ms").arg(v);
    case 4:
        return QStringLiteral("%1ms").arg(qint64(v) * 3);
    case 5:
        return QStringLiteral("%1dB").arg(v);
    case 6:
        if (v > 10)
            return QStringLiteral("+%1dB").arg(v - 10);
        return QStringLiteral("%1dB").arg(qint64(v) - 10);
    case 8:
        return QStringLiteral("%1Hz").arg(qint64(v) * 10 + 20);
    case 9:
        return tableEntry(OutputLimits, v);
    default:
        return std::nullopt; // 7 and unknown types keep the hand-set text
    }
}

std::optional<int> parseValueTip(int type, QStringView text, int maxValue) {
    // The formatting is the one rule: the value is the one whose read-out reads the same.
    const Reading wanted = split(text);
    if (wanted.unit.isEmpty() && !wanted.number)
        return std::nullopt;
    for (int v = 0; v <= maxValue; ++v) {
        const std::optional<QString> shown = formatValueTip(type, v);
        if (!shown)
            return std::nullopt;
        const Reading r = split(*shown);
        if (r.unit == wanted.unit && r.number.has_value() == wanted.number.has_value() &&
            (!r.number || *r.number == *wanted.number))
            return v;
    }
    return std::nullopt;
}

} // namespace qrm::controls
