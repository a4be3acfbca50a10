// The choice of language, and the texts a user meets most, in both languages.

#include "i18n/fault_text.h"
#include "i18n/language.h"
#include "i18n/link_text.h"
#include "i18n/system_reason.h"
#include "link/connection_manager.h"
#include "link/link_port.h"
#include "link/transaction_engine.h"
#include "params/factory_defaults.h"
#include "session/unit_session.h"
#include "tests/net/ser2net_fixture.h"
#include "tests/support/recording_messages.h"
#include "transfer/config_file.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <cerrno>
#include <gtest/gtest.h>

using namespace qrm;
using i18n::Language;

namespace {

// Every test leaves the process in Chinese, as the other tests expect.
class LanguageTest : public ::testing::Test {
protected:
    void TearDown() override { i18n::useLanguage(Language::Chinese); }
};

TEST_F(LanguageTest, LocaleAndOptionChooseTheLanguage) {
    const struct {
        QStringList uiLanguages;
        QStringList arguments;
        Language expected;
        bool error;
    } cases[] = {
        {{"zh-CN", "zh-Hans-CN", "zh"}, {"p"}, Language::Chinese, false},
        {{"zh-TW", "zh-Hant-TW"}, {"p"}, Language::Chinese, false},
        {{"C"}, {"p"}, Language::Chinese, false},
        {{"POSIX"}, {"p"}, Language::Chinese, false},
        {{}, {"p"}, Language::Chinese, false},
        {{"en-US", "en-Latn-US", "en"}, {"p"}, Language::English, false},
        {{"de-DE", "de"}, {"p"}, Language::English, false},
        {{"en-US"}, {"p", "--lang", "zh"}, Language::Chinese, false},
        {{"C"}, {"p", "--lang=en"}, Language::English, false},
        {{"zh-CN"}, {"p", "read", "x.txt", "--lang", "en", "--port", "3"}, Language::English, false},
        {{"en-US"}, {"p", "--lang", "fr"}, Language::English, true},
        {{"C"}, {"p", "--lang"}, Language::Chinese, true},
    };
    for (const auto& c : cases) {
        const i18n::LanguageChoice choice = i18n::chooseLanguage(c.arguments, c.uiLanguages);
        SCOPED_TRACE(qPrintable(c.uiLanguages.join(',') + " | " + c.arguments.join(' ')));
        EXPECT_EQ(choice.language, c.expected);
        EXPECT_EQ(!choice.error.isEmpty(), c.error);
    }
}

// The port-open failure the log shows, through the real port on a file that is no serial device.
QString portFailureOnPlainFile() {
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    link::LinkPort port;
    const Result<> opened = port.openPath(file.fileName());
    EXPECT_EQ(opened.fault(), Fault::PortUnusable);
    return i18n::faultText(opened.failure());
}

// A network port that nothing serves: the cause comes from the network, not the device.
QString portFailureRefused() {
    link::LinkPort port;
    const Result<> opened = port.openPath(QStringLiteral("tcp://127.0.0.1:%1").arg(test::freeTcpPort()));
    EXPECT_EQ(opened.fault(), Fault::ConnectionRefused);
    return i18n::faultText(opened.failure());
}

// What the status label and the open log window show of a frame sent with no unit: the status at start and
// the frame's log line (the lost link's message is recorded, not shown).
QString sentFrameLog() {
    link::LinkPort port;
    link::CommLog log{i18n::logWords()};
    log.enabled = true;
    test::RecordingMessages messages;
    link::LinkTiming timing;
    timing.replyTimeoutMs = 1;
    link::TransactionEngine engine(port, log, timing);
    session::tellLinkLosses(engine, messages);
    const QString status = i18n::statusText(engine.status());
    engine.send(protocol::writeValue(protocol::group::Echo, 21, 98, 7));
    return status + " | " + log.text.section(QStringLiteral("\r\n"), 0, 1);
}

// The log line of a port that goes away under the link: a raw TCP port on this machine whose far end closes.
// The system's reason that follows it is left out.
QString portGoneLog() {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    link::LinkPort port;
    link::CommLog log{i18n::logWords()};
    log.enabled = true;
    test::RecordingMessages messages;
    link::TransactionEngine engine(port, log, {});
    session::tellLinkLosses(engine, messages);
    link::ConnectionManager manager(engine);
    EXPECT_TRUE(port.openPath(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort())));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000));
    server.nextPendingConnection()->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !log.text.isEmpty(); }, 5000));
    return log.text.section(QLatin1Char(':'), 0, 0);
}

// An import of a folder, through the real file reading.
QString importFailureOfFolder() {
    QTemporaryDir dir;
    params::PresetStore store;
    return transfer::importFailureText(transfer::importConfig(dir.path(), store).failure());
}

TEST_F(LanguageTest, ImportantTextsInBothLanguages) {
    const struct {
        const char* what;
        QString (*text)();
        QString chinese;
        QString english;
    } cases[] = {
        {"lost-link message", [] { return i18n::linkLostText(); }, "与目标通信连接超时，已断开连接。",
         "The unit did not answer in time; the connection is closed."},
        {"status", [] { return i18n::statusText(link::LinkStatus::Connected); }, "连接成功", "Connected"},
        {"status at start and log line of an unanswered frame", sentFrameLog,
         "未连接 | \r\n发送: CD,02,02,15,62,07", "Not connected | \r\nOut: CD,02,02,15,62,07"},
        {"import message", [] { return transfer::wrongModelMessage(); },
         "您导入的文件不是QRM-460的配置文件。", "The file you imported is not a QRM-460 configuration file."},
        {"log line of a port that is no serial device", portFailureOnPlainFile,
         "无法打开，这不是串口设备（系统：Inappropriate ioctl for device）",
         "cannot be opened, it is not a serial device (system: Inappropriate ioctl for device)"},
        {"log line of a refused network port", portFailureRefused,
         "连接被拒绝——请检查串口服务器是否在运行，并且提供这个 TCP 端口",
         "the connection was refused — check that the serial device server is running and serves this TCP "
         "port"},
        {"log line of a port that went away", portGoneLog, "\r\n端口 0 断开", "\r\nPort 0 disconnected"},
        {"reason of an unreadable import", importFailureOfFolder, "这不是一个普通文件",
         "it is not a regular file"},
        {"system reason", [] { return i18n::systemReason(ENOSPC); }, "磁盘已满", "the disk is full"},
        {"ctl's error of a bad --lang",
         [] {
             return i18n::chooseLanguage({"qrm460-ctl", "--lang", "fr"}, {"C"}).error;
         },
         "--lang 只能是 zh（中文）或 en（英文），不能是“fr”",
         "--lang takes zh (Chinese) or en (English), not \"fr\""},
    };
    for (const Language language : {Language::Chinese, Language::English}) {
        ASSERT_TRUE(i18n::useLanguage(language));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(c.text().toStdString(),
                      (language == Language::Chinese ? c.chinese : c.english).toStdString());
        }
    }
}

} // namespace
