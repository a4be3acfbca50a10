#pragma once

#include <QString>

namespace qrm {

// The one way the session, the editors and the transfers tell the user something modal.
// The window provides message boxes; tests provide a scripted recorder.
class Messages {
public:
    virtual ~Messages() = default;
    virtual void warning(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    // Yes/No question; true for Yes.
    virtual bool question(const QString& text) = 0;
};

} // namespace qrm
