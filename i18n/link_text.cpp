/*
 * Turns the link's states, events and raw-traffic log entries into the user's language through
 * QCoreApplication::translate in the "Link" context. The log's words come from one
 * TranslatedLogWords object handed out by logWords(), which CommLog asks as each entry is made;
 * received-byte texts are cached per thread and rebuilt when currentLanguage() changes.
 */
#include "i18n/link_text.h"

#include "i18n/fault_text.h"
#include "i18n/language.h"

#include <QCoreApplication>
#include <QStringList>
#include <array>
#include <optional>

namespace qrm::i18n {

QString statusText(link::LinkStatus status) {
    switch (status) {
    case link::LinkStatus::Connected:
        return QCoreApplication::translate("Link", "连接成功");
    case link::LinkStatus::WrongModel:
        return QCoreApplication::translate("Link", "型号不匹配");
    case link::LinkStatus::NotConnected:
        // NotConnected falls out of the switch to the wording below, which also answers any value
        // the switch does not list.
        break;
    }
    return QCoreApplication::translate("Link", "未连接");
}

QString linkLostText() {
    return QCoreApplication::translate("Link", "与目标通信连接超时，已断开连接。");
}

namespace {

class TranslatedLogWords final : public link::LogWords {
public:
    QString frameSent(QByteArrayView frame) const override {
        // Each byte as two upper-case hex digits, comma-joined after the translated prefix: bytes
        // 0x0A and 0xFF give the prefix then "0A,FF".
        QStringList parts;
        for (char b : frame)
            parts << link::CommLog::byteHex(static_cast<std::uint8_t>(b));
        return QCoreApplication::translate("Link", "发送: ") + parts.join(QLatin1Char(','));
    }

    const QString& byteReceived(std::uint8_t x) const override {
        // Made once per thread and language (after the translator is installed): a busy line would
        // otherwise build the same few texts thousands of times a second.
        struct Entries {
            Language language;
            std::array<QString, 256> text;
        };
        thread_local std::optional<Entries> cache;
        // Rebuilt only when the language differs from the one the cache was made in, so the
        // returned reference stays good on this thread until the language changes.
        if (!cache || cache->language != currentLanguage()) {
            cache.emplace(Entries{currentLanguage(), {}});
            for (int b = 0; b < 256; ++b)
                cache->text[static_cast<std::size_t>(b)] =
                    QCoreApplication::translate("Link", "接收: ") + link::CommLog::byteHex(std::uint8_t(b));
        }
        return cache->text[x];
    }

    QString keepAliveSent() const override { return QCoreApplication::translate("Link", "发送: FC 同步字"); }

    QString portFailed(int port, const Failure& why, bool closed) const override {
        // closed picks the wording for a port that went away over one that never opened; %2 is the
        // failure's subject and %3 its reason.
        return (closed ? QCoreApplication::translate("Link", "端口 %1 断开: %2：%3")
                       : QCoreApplication::translate("Link", "端口 %1 无法打开: %2：%3"))
            .arg(port)
            .arg(why.subject, faultText(why));
    }

    QString inputDropped(int port, int queueSize, const QString& device) const override {
        return QCoreApplication::translate("Link",
                                           "端口 %1 收到的数据超过输入队列的 %2 字节，多出的已丢弃: %3")
            .arg(port)
            .arg(queueSize)
            .arg(device);
    }

    QString portListProblem(const QString& path, int line, const Failure& why) const override {
        return line > 0 ? QCoreApplication::translate("Link", "%1 第 %2 行: %3——这一行不算")
                              .arg(path)
                              .arg(line)
                              .arg(faultText(why))
                        : QStringLiteral("%1: %2").arg(path, faultText(why));
    }
};

} // namespace

const link::LogWords& logWords() {
    // One shared instance built on first call; its texts depend only on the language at each call.
    static const TranslatedLogWords words;
    return words;
}

} // namespace qrm::i18n
