#include "link/byte_sorter.h"

namespace qrm::link {

ReceivedByte ByteSorter::sort(std::uint8_t x, CommLog& log) {
    if (log.enabled) // the entry is not even made while nobody reads the log
        log.append(log.words().byteReceived(x));
    if (x == protocol::KeyReset)
        return ReceivedByte::KeyReset;
    if (x == protocol::KeepAlive)
        return ReceivedByte::KeepAliveEcho;
    if (!counted_)
        return x == protocol::Ack ? ReceivedByte::Ack : ReceivedByte::Ignored;
    if (count_ >= BufferSize - 1)
        count_ = StepBack;
    buffer_[static_cast<std::size_t>(count_)] = x;
    ++count_;
    return count_ >= length_ ? ReceivedByte::ReplyComplete : ReceivedByte::Data;
}

} // namespace qrm::link
