#include "link/byte_sorter.h"

#include "i18n/language.h"

#include <QCoreApplication>
#include <optional>

namespace qrm::link {

const QString& ByteSorter::logEntry(std::uint8_t x) {
    // Made once per thread and language (after the translator is installed): a busy line would otherwise
    // build the same few texts thousands of times a second.
    struct Entries {
        i18n::Language language;
        std::array<QString, 256> text;
    };
    thread_local std::optional<Entries> cache;
    if (!cache || cache->language != i18n::currentLanguage()) {
        cache.emplace(Entries{i18n::currentLanguage(), {}});
        for (int b = 0; b < 256; ++b)
            cache->text[static_cast<std::size_t>(b)] =
                QCoreApplication::translate("Link", "接收: ") + CommLog::byteHex(std::uint8_t(b));
    }
    return cache->text[x];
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
