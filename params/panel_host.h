#pragma once

#include "link/messages.h"

namespace qrm::params {

// What the handlers need of the window around the controls.
class PanelHost {
public:
    virtual ~PanelHost() = default;
    // Runs of frames keep the user out by disabling the whole window.
    virtual void setWindowEnabled(bool enabled) = 0;
    virtual Messages& messages() = 0;
};

} // namespace qrm::params
