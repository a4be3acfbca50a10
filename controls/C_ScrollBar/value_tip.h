#pragma once

// The fader's read-out texts, kept apart from the widget so that tools without a window show and take
// values exactly as the panel shows them.

#include <QString>
#include <QStringView>
#include <optional>

namespace qrm::controls {

// The read-out text for a value under a tip type 0..9. Returns nothing for the types that keep the text last
// set by hand (7 and any type outside 0..9). A value beyond a table shows the table's last entry.
std::optional<QString> formatValueTip(int type, int value);

// The value 0..maxValue whose read-out under `type` is `text`, or nothing. Letter case and blanks do not
// matter, nor how a number is written ("3s" is "3.0s", "3dB" under type 6 is "+3dB"). A bare whole number is
// not taken as a read-out unless it is one (type 0): callers decide what a bare number means.
std::optional<int> parseValueTip(int type, QStringView text, int maxValue);

} // namespace qrm::controls
