#pragma once

#include <QCoreApplication>

namespace qrm::ctl {

// The context of the tool's own texts. They are written in English, so the Chinese locales keep them as
// they are; the link's and the files' messages it passes on follow the user's language.
struct Ctl {
    Q_DECLARE_TR_FUNCTIONS(Ctl)
};

} // namespace qrm::ctl
