#pragma once

namespace qrm::link {

// Every interval and time-out of the link in one place, so tests can shorten them.
struct LinkTiming {
    int pumpMs = 15;            // receive pump tick
    int connectTimeoutMs = 700; // answer to an identification during a scan
    int replyTimeoutMs = 4000;  // answer to any other request
    int zeroPauseMs = 1500;     // pause after writing a zero to the mute group
    int firstScanMs = 100;      // first scan after the window has loaded
    int scanIntervalMs = 2000;  // later scans, counted from the end of the previous one
    int wrongModelPauseMs = 1000;
    int keepAliveMs = 5000;
    int watchdogMs = 4000;
};

} // namespace qrm::link
