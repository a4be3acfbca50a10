#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace qrm::controls {

// A control's persisted properties, keyed by the properties' own names ("MaxValue", "ValueTipType", ...).
// Designs are JSON; a missing key means the property's default.
using DesignRecord = QJsonObject;

inline int recordInt(const DesignRecord& r, const char* key, int fallback) {
    const QJsonValue v = r.value(QLatin1String(key));
    return v.isDouble() ? v.toInt(fallback) : fallback;
}

inline bool recordBool(const DesignRecord& r, const char* key, bool fallback) {
    const QJsonValue v = r.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : fallback;
}

inline QString recordString(const DesignRecord& r, const char* key, const QString& fallback) {
    const QJsonValue v = r.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

} // namespace qrm::controls
