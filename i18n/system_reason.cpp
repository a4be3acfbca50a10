/*
 * Maps an errno value, or the system's own error text, to the panel's wording for common causes,
 * falling back to a generic wording that carries the system's text. systemReasonOf finds the errno
 * by looking for qt_error_string of each known cause inside the given text, then reuses
 * systemReason.
 */
#include "i18n/system_reason.h"

#include <QCoreApplication>
#include <cerrno>

namespace qrm::i18n {

namespace {

// The errno values systemReason words itself, in the order systemReasonOf tries them; the first
// whose system text is found wins.
constexpr int kKnownCauses[] = {EACCES, EPERM, ENOENT, EBUSY,  ENOSPC,  EDQUOT,       EFBIG, ENODEV,
                                ENXIO,  EROFS, ENOTTY, EISDIR, ENOTDIR, ENAMETOOLONG, EIO};

} // namespace

QString systemReason(int errnoValue) {
    const char* text = nullptr;
    switch (errnoValue) {
    case EACCES:
    case EPERM:
        // QT_TRANSLATE_NOOP only marks the text for extraction; it is translated once, at the end,
        // in the same context.
        text = QT_TRANSLATE_NOOP("SystemReason", "没有访问权限");
        break;
    case ENOENT:
        text = QT_TRANSLATE_NOOP("SystemReason", "文件或文件夹不存在");
        break;
    case EBUSY:
        text = QT_TRANSLATE_NOOP("SystemReason", "设备正忙，已被其他程序占用");
        break;
    case ENOSPC:
    case EDQUOT:
        text = QT_TRANSLATE_NOOP("SystemReason", "磁盘已满");
        break;
    case EFBIG:
        text = QT_TRANSLATE_NOOP("SystemReason", "文件太大");
        break;
    case ENODEV:
    case ENXIO:
        text = QT_TRANSLATE_NOOP("SystemReason", "设备不存在");
        break;
    case EROFS:
        text = QT_TRANSLATE_NOOP("SystemReason", "文件系统是只读的");
        break;
    case ENOTTY:
        text = QT_TRANSLATE_NOOP("SystemReason", "这不是串口设备");
        break;
    case EISDIR:
        text = QT_TRANSLATE_NOOP("SystemReason", "这是一个文件夹，不是文件");
        break;
    case ENOTDIR:
        text = QT_TRANSLATE_NOOP("SystemReason", "路径中有一部分不是文件夹");
        break;
    case ENAMETOOLONG:
        text = QT_TRANSLATE_NOOP("SystemReason", "文件名太长");
        break;
    case EIO:
        text = QT_TRANSLATE_NOOP("SystemReason", "读写设备时出错");
        break;
    default:
        return QCoreApplication::translate("SystemReason", "系统错误：%1").arg(qt_error_string(errnoValue));
    }
    return QCoreApplication::translate("SystemReason", text);
}

QString systemReasonOf(const QString& systemText) {
    for (int cause : kKnownCauses) {
        const QString text = qt_error_string(cause);
        // An empty system text is skipped, since every text contains it and it would match at
        // once.
        if (!text.isEmpty() && systemText.contains(text, Qt::CaseInsensitive))
            return systemReason(cause);
    }
    return QCoreApplication::translate("SystemReason", "系统错误：%1").arg(systemText);
}

} // namespace qrm::i18n
