#include "link/byte_sorter.h"

#include "i18n/link_text.h"

#include <gtest/gtest.h>
#include <vector>

using namespace qrm;

namespace {

// The sorting rules on their own, without port or event loop: what each byte is, what is stored, the log.
TEST(ByteSorter, SortsEachByteForTheReplyExpected) {
    using R = link::ReceivedByte;
    struct Case {
        const char* name;
        bool counted;
        int length;
        QByteArray bytes;
        std::vector<R> kinds;
        QByteArray stored;
    };
    const std::vector<Case> cases{
        {"acknowledged",
         false,
         0,
         QByteArray::fromHex("12fefc3333"),
         {R::Ignored, R::KeyReset, R::KeepAliveEcho, R::Ack, R::Ack},
         {}},
        {"counted",
         true,
         3,
         QByteArray::fromHex("fefc33127701"),
         {R::KeyReset, R::KeepAliveEcho, R::Data, R::Data, R::ReplyComplete, R::ReplyComplete},
         QByteArray::fromHex("33127701")},
        {"counted, length 0",
         true,
         0,
         QByteArray::fromHex("09"),
         {R::ReplyComplete},
         QByteArray::fromHex("09")},
    };
    for (const Case& c : cases) {
        link::ByteSorter sorter;
        link::CommLog log{i18n::logWords()};
        log.enabled = true;
        sorter.expect(c.counted, c.length);
        std::vector<R> kinds;
        for (char x : c.bytes)
            kinds.push_back(sorter.sort(static_cast<std::uint8_t>(x), log));
        EXPECT_EQ(kinds, c.kinds) << c.name;
        ASSERT_EQ(sorter.count(), c.stored.size()) << c.name;
        for (int i = 0; i < sorter.count(); ++i)
            EXPECT_EQ(sorter.byte(i), static_cast<std::uint8_t>(c.stored[i])) << c.name;
        QString expectedLog;
        for (char x : c.bytes)
            expectedLog += QStringLiteral("\r\n接收: %1")
                               .arg(static_cast<std::uint8_t>(x), 2, 16, QLatin1Char('0'))
                               .toUpper();
        EXPECT_EQ(log.text, expectedLog) << c.name;
    }

    // Stray data past the buffer's end goes on from place 1000; nothing is logged while the log is off.
    link::ByteSorter sorter;
    link::CommLog log{i18n::logWords()};
    sorter.expect(true, 1);
    for (int i = 0; i < 5005; ++i)
        sorter.sort(static_cast<std::uint8_t>(i % 200), log);
    EXPECT_EQ(sorter.count(), 1005);
    EXPECT_EQ(sorter.byte(4999), 4999 % 200);
    EXPECT_EQ(sorter.byte(1004), 5004 % 200);
    EXPECT_TRUE(log.text.isEmpty());
    sorter.expect(false, 0); // a new request starts an empty reply
    EXPECT_EQ(sorter.count(), 0);
}

} // namespace
