#include "link/byte_sorter.h"

#include <QCoreApplication>

namespace qrm::link {

QString ByteSorter::logEntry(std::uint8_t x) {
    // Made once (after the translator is installed): a busy line would otherwise build the same few texts
    // thousands of times a second.
    static const std::array<QString, 256> entries = [] {
        std::array<QString, 256> out;
        for (int b = 0; b < 256; ++b)
            out[static_cast<std::size_t>(b)] =
                QCoreApplication::translate("Link", "接收: ") + CommLog::byteHex(std::uint8_t(b));
        return out;
    }();
    return entries[x];
}

ReceivedByte ByteSorter::sort(std::uint8_t x, CommLog& log) {
    if (log.enabled) // the entry is not even made while nobody reads the log
        log.append(logEntry(x));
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
