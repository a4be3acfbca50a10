#pragma once

// The sorting of the bytes the unit sends, apart from the engine that waits for them: a plain object with no
// port, timer or event loop, so its rules can be checked and fuzzed on their own.

#include "link/comm_log.h"
#include "link/protocol.h"

#include <array>
#include <cstdint>

namespace qrm::link {

// What a received byte turned out to be.
enum class ReceivedByte {
    KeyReset,      // the unit reset the music key to natural
    KeepAliveEcho, // the unit echoed the keep-alive byte
    Data,          // stored as part of a counted reply that is not complete yet
    ReplyComplete, // stored, and the counted reply has all its bytes
    Ack,           // the acknowledgement an uncounted request waits for
    Ignored,       // anything else while an acknowledgement is expected
};

class ByteSorter {
public:
    static constexpr int BufferSize = 5001;
    // Where counting resumes when a flood of data bytes reaches the buffer's end.
    static constexpr int StepBack = 1000;

    // A new request: its reply is `length` data bytes (counted) or the acknowledgement, none received yet.
    void expect(bool counted, int length) {
        counted_ = counted;
        length_ = length;
        count_ = 0;
    }

    // Logs the byte, then sorts it. Data bytes keep arriving into the buffer after a reply is complete;
    // past its end the count goes back to StepBack, so stray data never writes outside it.
    ReceivedByte sort(std::uint8_t x, CommLog& log);

    bool counted() const { return counted_; }
    int length() const { return length_; }
    int count() const { return count_; }
    std::uint8_t byte(int index) const { return buffer_[static_cast<std::size_t>(index)]; }
    const std::array<std::uint8_t, BufferSize>& buffer() const { return buffer_; }

private:
    std::array<std::uint8_t, BufferSize> buffer_{};
    bool counted_ = false;
    int length_ = 0;
    int count_ = 0;
};

} // namespace qrm::link
