#include "transfer/ini_oper.h"

#include "i18n/system_reason.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qrm::transfer {

namespace {

const QByteArray kBom = "\xEF\xBB\xBF";

bool isComment(const QByteArray& trimmed) {
    return trimmed.startsWith(';') || trimmed.startsWith('#');
}

// The section name of a header line, or nothing.
std::optional<QString> headerName(const QByteArray& text) {
    const QByteArray t = text.trimmed();
    const qsizetype close = t.indexOf(']');
    if (!t.startsWith('[') || close < 0)
        return std::nullopt;
    return QString::fromUtf8(t.mid(1, close - 1)).trimmed();
}

// The key of a "key=value" line, or nothing.
std::optional<QString> keyName(const QByteArray& text) {
    const QByteArray t = text.trimmed();
    const qsizetype eq = t.indexOf('=');
    if (eq < 0 || isComment(t) || t.startsWith('['))
        return std::nullopt;
    return QString::fromUtf8(t.left(eq)).trimmed();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString& s) {
    return s.contains('\n') || s.contains('\r');
}

ProfileStatus checkEntry(const QString& section, const QString& key, const QString& value) {
    if (section.isEmpty() || hasLineBreak(section) || section.contains(']') || section != section.trimmed())
        return ProfileStatus::failure(QStringLiteral("invalid section name \"%1\"").arg(section));
    if (key.isEmpty() || hasLineBreak(key) || key.contains('=') || key != key.trimmed() ||
        key.startsWith('[') || key.startsWith(';') || key.startsWith('#'))
        return ProfileStatus::failure(QStringLiteral("invalid key name \"%1\"").arg(key));
    // Blanks around a value are dropped on reading, so such a value would not read back as written.
    if (hasLineBreak(value) || value != value.trimmed())
        return ProfileStatus::failure(QStringLiteral("value of \"%1\" cannot be stored as given").arg(key));
    return {};
}

} // namespace

ProfileDocument::ProfileDocument(const QByteArray& content) {
    QByteArray body = content;
    if (body.startsWith(kBom)) {
        bom_ = kBom;
        body.remove(0, kBom.size());
    }
    qsizetype start = 0;
    while (start < body.size()) {
        const qsizetype nl = body.indexOf('\n', start);
        if (nl < 0) {
            lines_.push_back({body.mid(start), {}});
            break;
        }
        Line line{body.mid(start, nl - start), "\n"};
        if (line.text.endsWith('\r')) {
            line.text.chop(1);
            line.ending = "\r\n";
        }
        lines_.push_back(std::move(line));
        start = nl + 1;
    }
    for (const Line& line : lines_) {
        if (!line.ending.isEmpty()) {
            newline_ = line.ending;
            break;
        }
    }
}

std::optional<std::size_t> ProfileDocument::sectionHeader(const QString& section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = headerName(lines_[i].text);
        if (name && sameName(*name, section))
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> ProfileDocument::keyLine(std::size_t header, const QString& key) const {
    for (std::size_t i = header + 1; i < lines_.size() && !headerName(lines_[i].text); ++i) {
        const auto name = keyName(lines_[i].text);
        if (name && sameName(*name, key))
            return i;
    }
    return std::nullopt;
}

std::size_t ProfileDocument::sectionEnd(std::size_t header) const {
    std::size_t last = header;
    for (std::size_t i = header + 1; i < lines_.size() && !headerName(lines_[i].text); ++i) {
        if (keyName(lines_[i].text))
            last = i;
    }
    return last + 1;
}

std::optional<QString> ProfileDocument::value(const QString& section, const QString& key) const {
    const auto header = sectionHeader(section);
    if (!header)
        return std::nullopt;
    const auto line = keyLine(*header, key);
    if (!line)
        return std::nullopt;
    const QByteArray& text = lines_[*line].text;
    return QString::fromUtf8(text.mid(text.indexOf('=') + 1)).trimmed();
}

ProfileStatus ProfileDocument::setValue(const QString& section, const QString& key, const QString& value) {
    if (ProfileStatus status = checkEntry(section, key, value); !status)
        return status;
    const QByteArray newText = key.toUtf8() + '=' + value.toUtf8();
    const auto header = sectionHeader(section);
    if (!header) {
        if (!lines_.empty() && lines_.back().ending.isEmpty())
            lines_.back().ending = newline_;
        lines_.push_back({'[' + section.toUtf8() + ']', newline_});
        lines_.push_back({newText, newline_});
        return {};
    }
    if (const auto line = keyLine(*header, key)) {
        QByteArray& text = lines_[*line].text;
        text = text.left(text.indexOf('=') + 1) + value.toUtf8(); // the key keeps its spelling
        return {};
    }
    const std::size_t at = sectionEnd(*header);
    if (lines_[at - 1].ending.isEmpty())
        lines_[at - 1].ending = newline_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{newText, newline_});
    return {};
}

QByteArray ProfileDocument::content() const {
    QByteArray out = bom_;
    for (const Line& line : lines_)
        out += line.text + line.ending;
    return out;
}

ProfileStatus readProfileFile(const QString& path, ProfileDocument& out) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        out = ProfileDocument();
        return {};
    }
    const auto refuse = [&](const QString& why, const QString& reason) {
        return ProfileStatus::failure(QStringLiteral("cannot read %1: %2").arg(path, why), reason);
    };
    // Never block on a FIFO or a device, even one swapped in after a check: open without waiting, then
    // look at what was actually opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return refuse(qt_error_string(error), i18n::systemReason(error));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString(), i18n::systemReasonOf(file.errorString()));
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return refuse(QStringLiteral("it is not a regular file; choose a configuration file"),
                      QCoreApplication::translate("ProfileFile", "这不是一个普通文件"));
    if (st.st_size > kMaxProfileFileSize)
        return refuse(
            QStringLiteral("at %1 bytes it is far too large to be a configuration file").arg(st.st_size),
            QCoreApplication::translate("ProfileFile", "文件太大，不是配置文件"));
    const QByteArray content = file.read(kMaxProfileFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(file.errorString(), i18n::systemReasonOf(file.errorString()));
    if (content.size() > kMaxProfileFileSize)
        return refuse(QStringLiteral("it grew past %1 bytes while being read").arg(kMaxProfileFileSize),
                      QCoreApplication::translate("ProfileFile", "文件太大，不是配置文件"));
    out = ProfileDocument(content);
    return {};
}

ProfileStatus writeProfileFile(const QString& path, const ProfileDocument& document) {
    QSaveFile file(path);
    const QByteArray content = document.content();
    // Unbuffered, so a short write (disk full, size limit) shows in write()'s count: a buffered QSaveFile
    // loses that error at commit and would replace the file with a truncated one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return ProfileStatus::failure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()),
                                      i18n::systemReasonOf(file.errorString()));
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return ProfileStatus::failure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()),
                                      i18n::systemReasonOf(file.errorString()));
    }
    if (!file.commit())
        return ProfileStatus::failure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()),
                                      i18n::systemReasonOf(file.errorString()));
    return {};
}

QString Ini_Oper::ReadProfileValue(const QString& key, const QString& section,
                                   const QString& defaultValue) const {
    ProfileDocument document;
    if (!readProfileFile(ProfilePath, document))
        return defaultValue;
    const std::optional<QString> value = document.value(sectionOr(section), key);
    return value ? value->left(kProfileValueMax) : defaultValue;
}

ProfileStatus Ini_Oper::WriteProfileValue(const QString& key, const QString& value,
                                          const QString& section) const {
    return WriteProfileValues({{key, value}}, section);
}

ProfileStatus Ini_Oper::WriteProfileValue(const QString& key, long long value, const QString& section) const {
    return WriteProfileValues({{key, QString::number(value)}}, section);
}

ProfileStatus Ini_Oper::WriteProfileValues(const std::vector<ProfileEntry>& entries,
                                           const QString& section) const {
    // An unreadable file is not replaced by one holding only our keys.
    ProfileDocument document;
    if (ProfileStatus status = readProfileFile(ProfilePath, document); !status)
        return status;
    for (const auto& [key, value] : entries) {
        if (ProfileStatus status = document.setValue(sectionOr(section), key, value); !status)
            return status;
    }
    return writeProfileFile(ProfilePath, document);
}

} // namespace qrm::transfer
