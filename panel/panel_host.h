#pragma once

#include "session/messages.h"

namespace qrm::panel {

// What the handlers need of the window around the controls.
class PanelHost {
public:
    virtual ~PanelHost() = default;
    // Runs of frames keep the user out by disabling the whole window.
    virtual void setWindowEnabled(bool enabled) = 0;
    virtual Messages& messages() = 0;
};

// The window stays disabled for as long as a run of frames may pump events, however the run ends.
class WindowDisabled {
public:
    explicit WindowDisabled(PanelHost& host) : host_(host) { host_.setWindowEnabled(false); }
    ~WindowDisabled() { host_.setWindowEnabled(true); }
    WindowDisabled(const WindowDisabled&) = delete;
    WindowDisabled& operator=(const WindowDisabled&) = delete;

private:
    PanelHost& host_;
};

} // namespace qrm::panel
