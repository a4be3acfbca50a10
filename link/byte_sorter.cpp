#include "link/byte_sorter.h"

namespace qrm::link {

QString ByteSorter::logEntry(std::uint8_t x) {
    // Made once: a busy line would otherwise build the same few texts thousands of times a second.
    static const std::array<QString, 256> entries = [] {
        std::array<QString, 256> out;
        for (int b = 0; b < 256; ++b)
            out[static_cast<std::size_t>(b)] = QStringLiteral("接收: ") + CommLog::byteHex(std::uint8_t(b));
        return out;
    }();
    return entries[x];
}

ReceivedByte ByteSorter::sort(std::uint8_t x, CommLog& log) {
    if (log.enabled) // the entry is not even made while nobody reads the log
        log.append(logEntry(x));
    if (x == KeyResetByte)
        return ReceivedByte::KeyReset;
    if (x == KeepAliveByte)
        return ReceivedByte::KeepAliveEcho;
    if (!counted_)
        return x == Ack ? ReceivedByte::Ack : ReceivedByte::Ignored;
    if (count_ >= BufferSize - 1)
        count_ = 1000;
    buffer_[static_cast<std::size_t>(count_)] = x;
    ++count_;
    return count_ >= length_ ? ReceivedByte::ReplyComplete : ReceivedByte::Data;
}

} // namespace qrm::link
