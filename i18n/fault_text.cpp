/*
 * Turns a Failure into a sentence in the user's language. It switches on the fault kind and fills
 * in the failure's subject, number, message or received bytes. The source texts are written in
 * Chinese and go through QCoreApplication::translate in the "Fault" or "ProfileFile" context.
 * Helpers rewrite a network address into the other scheme a device server might serve. They also
 * render user text and peer bytes with escapes, so nothing invisible reaches the log. Faults
 * without their own case fall back to the system's reason, from the error number when there is one
 * and otherwise from the message.
 */
#include "i18n/fault_text.h"

#include "i18n/system_reason.h"
#include "link/comm_log.h"

#include <QCoreApplication>

#include <algorithm>

namespace qrm::i18n {

namespace {

// "tcp://HOST:PORT" for "rfc2217://HOST:PORT": the raw port a device server may serve instead.
QString asRawTcp(const QString& address) {
    const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
    return QStringLiteral("tcp://") + (schemeEnd < 0 ? address : address.mid(schemeEnd + 3));
}

// Text from a file shown with its control and invisible characters as escapes (\x09, \u{202E}), so they
// neither break the log's lines nor hide what is wrong.
QString visible(const QString& text) {
    QString out;
    for (const QChar c : text) {
        // Only control and format characters are escaped; every other character, including
        // non-ASCII letters, is copied as is.
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format) {
            out += c;
            continue;
        }
        // Code points below 0x100 get two hex digits padded with zero. A tab gives "9", which is
        // padded to "\x09".
        const QString hex = QString::number(c.unicode(), 16).toUpper();
        out += c.unicode() < 0x100 ? QStringLiteral("\\x") + hex.rightJustified(2, QLatin1Char('0'))
                                   : QStringLiteral("\\u{") + hex + QLatin1Char('}');
    }
    return out;
}

// "rfc2217://HOST:PORT" for "tcp://HOST:PORT".
QString asRfc2217(const QString& address) {
    const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
    return QStringLiteral("rfc2217://") + (schemeEnd < 0 ? address : address.mid(schemeEnd + 3));
}

// A peer's bytes as printable ASCII, anything else as \xNN, cut after a line's worth: what it sent may be
// anything and any length.
QString escapedBytes(const QByteArray& bytes) {
    // At most 60 bytes are shown. The ellipsis is added only when more were received.
    constexpr qsizetype Shown = 60;
    QString out;
    for (const char c : bytes.first(std::min<qsizetype>(bytes.size(), Shown))) {
        const auto b = static_cast<unsigned char>(c);
        // A backslash is escaped too, so a literal one in the peer's text cannot be mistaken for
        // an escape. 0x7F is also escaped.
        if (b >= 0x20 && b < 0x7F && b != '\\')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x") + link::CommLog::byteHex(static_cast<std::uint8_t>(b));
    }
    if (bytes.size() > Shown)
        out += QStringLiteral("…");
    return out;
}

QString schemeOf(const QString& address) {
    // Without "://", indexOf gives -1 and left() returns the whole address, lowercased.
    return address.left(address.indexOf(QLatin1String("://"))).toLower();
}

} // namespace

QString faultText(const Failure& failure) {
    switch (failure.fault) {
    case Fault::NoSuchPort:
        return QCoreApplication::translate("Fault", "端口不存在");
    case Fault::PortNoPermission:
        return QCoreApplication::translate("Fault",
                                           "没有访问权限——请把您的用户加入 dialout 组，然后重新登录");
    case Fault::PortInUse:
        return QCoreApplication::translate("Fault", "正被其他程序使用——关闭那个程序后面板就会连接");
    // Both the system's reason and its raw message are filled in, in that order.
    case Fault::PortUnusable:
        // The system's own words stay beside ours for the technician reading the log.
        return QCoreApplication::translate("Fault", "无法打开，%1（系统：%2）")
            .arg(systemReasonOf(failure.message), failure.message);
    case Fault::ConnectionRefused:
        return QCoreApplication::translate("Fault",
                                           "连接被拒绝——请检查串口服务器是否在运行，并且提供这个 TCP 端口");
    case Fault::HostNotFound:
        return QCoreApplication::translate("Fault", "找不到这个主机——请检查地址");
    case Fault::ConnectTimedOut:
        return QCoreApplication::translate(
                   "Fault", "%1 毫秒内连接没有应答——请检查地址，并检查串口服务器是否已开机、已接入网络")
            .arg(failure.number);
    case Fault::ConnectFailed:
        return QCoreApplication::translate("Fault", "无法连接（系统：%1）").arg(failure.message);
    case Fault::ClosedAtOnce:
        return QCoreApplication::translate("Fault",
                                           "串口服务器立即关闭了连接——这个端口是否正被其他程序使用？");
    case Fault::NotRfc2217:
        // The subject is the address that was tried, and its raw-TCP form is suggested.
        return QCoreApplication::translate("Fault", "有应答，但不是 RFC 2217 端口——原始 TCP 端口请写 %1")
            .arg(asRawTcp(failure.subject));
    case Fault::DeviceGone:
        return QCoreApplication::translate("Fault", "设备已断开（系统：%1）").arg(failure.message);
    case Fault::ConnectionClosed:
        return QCoreApplication::translate("Fault", "串口服务器关闭了连接");
    case Fault::ConnectionBroken:
        return QCoreApplication::translate("Fault", "网络连接中断（系统：%1）").arg(failure.message);
    case Fault::TelnetTooLong:
        return QCoreApplication::translate(
                   "Fault", "串口服务器发来的 Telnet 子协商超过 %1 字节，连接已断开——这不像 RFC 2217 端口")
            .arg(failure.number);
    case Fault::ServerText:
        return QCoreApplication::translate("Fault",
                                           "串口服务器用文字作答：“%1”——多半是另一个客户端正占用这个端口")
            .arg(escapedBytes(failure.received));
    case Fault::TelnetOnRawPort:
        return QCoreApplication::translate("Fault", "应答的是 Telnet 协商，这是 RFC 2217 端口——请写 %1")
            .arg(asRfc2217(failure.subject));
    case Fault::ServerSilent:
        return QCoreApplication::translate(
                   "Fault", "已连接，但串口服务器 %1 毫秒内一个字节也没有发来——若这是原始 TCP 端口，请写 %2")
            .arg(failure.number)
            .arg(asRawTcp(failure.subject));
    case Fault::EmptyAddress:
        return QCoreApplication::translate("Fault", "端口地址是空的");
    case Fault::AddressCharacters:
        return QCoreApplication::translate("Fault", "“%1”里有空格或控制字符——请删掉它们")
            .arg(visible(failure.subject));
    case Fault::BareWord:
        return QCoreApplication::translate("Fault", "“%1”不是端口：请给出设备路径（例如 "
                                                    "/dev/ttyUSB0）、tcp://主机:端口 或 rfc2217://主机:端口")
            .arg(failure.subject);
    case Fault::UnknownScheme:
        return QCoreApplication::translate("Fault",
                                           "“%1”：端口是设备路径、tcp://主机:端口 或 rfc2217://主机:端口")
            .arg(failure.subject);
    case Fault::BadNetworkAddress:
        return QCoreApplication::translate("Fault", "“%1”：网络端口写作 %2://主机:端口，端口号从 1 到 65535")
            .arg(failure.subject, schemeOf(failure.subject));
    case Fault::PortNumberRange:
        return QCoreApplication::translate("Fault", "端口号是 1 到 12，不是 %1").arg(failure.subject);
    case Fault::NotAPortEntry:
        return QCoreApplication::translate("Fault", "“%1”不是“N = 地址”，N 为 1 到 12 的端口号")
            .arg(visible(failure.subject));
    case Fault::PortGivenTwice:
        // The subject is the port number, and the number is the line where it was first given.
        return QCoreApplication::translate("Fault", "端口 %1 已在第 %2 行给出")
            .arg(failure.subject)
            .arg(failure.number);
    case Fault::ListNotAFile:
        return QCoreApplication::translate("Fault", "不是普通文件，没有读取——端口列表须是文本文件");
    case Fault::ListTooLarge:
        return QCoreApplication::translate("Fault", "超过 %1 字节，没有读取——端口列表每个端口只需一行")
            .arg(failure.number);
    case Fault::UnsafePortFolder:
        return QCoreApplication::translate(
                   "Fault",
                   "端口文件夹 %1 "
                   "不是只有您自己能写入的、属于您的文件夹；请删除它，或把它的所有者和权限改好（700）")
            .arg(failure.subject);
    case Fault::NotAFile:
        // An error number from the system takes priority over the generic sentence.
        if (failure.osError != 0)
            return systemReason(failure.osError);
        // The file's own name is the caller's to say: the system's text repeats it.
        return QCoreApplication::translate("ProfileFile", "这不是一个普通文件");
    case Fault::NotAProfileFile:
        return QCoreApplication::translate("ProfileFile", "文件太大，不是配置文件");
    // For other faults, an error number is preferred to the message.
    default:
        if (failure.osError != 0)
            return systemReason(failure.osError);
        return systemReasonOf(failure.message);
    }
}

} // namespace qrm::i18n
