#pragma once

#include "link/result.h"

#include <QString>

namespace qrm::i18n {

// Why a port did not open, or what is wrong with a port address or a line of the user's port list, in the
// user's language and with what to do where the user can act. A port's cause leaves the port unnamed (the
// caller's sentence names it); an address's or a line's names the text, which is what is wrong. Other faults
// are worded by the system's reason.
QString faultText(const Failure& failure);

} // namespace qrm::i18n
