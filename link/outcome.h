#pragma once

#include <cstdint>

namespace qrm::link {

// What became of one request: the answer, or why there is none.
struct Outcome {
    enum Kind : std::uint8_t {
        Answered,     // the unit answered as asked; `value` is the answer
        Refused,      // the unit answered a request that asks for its consent with something else (`value`)
        NoAnswer,     // nothing came within the time-out
        LinkLost,     // the port went away while the answer was awaited
        NotConnected, // no port was open: the frame went nowhere
    };
    Kind kind = NoAnswer;
    std::uint8_t value = 0; // the answer's data byte, or the acknowledgement

    bool answered() const { return kind == Answered; }
    // The unit was heard, consenting or not: the link holds.
    bool heard() const { return kind == Answered || kind == Refused; }
};

} // namespace qrm::link
