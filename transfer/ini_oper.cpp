#include "transfer/ini_oper.h"

#include "i18n/system_reason.h"
#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qrm::transfer {

namespace {

const QByteArray kBom = "\xEF\xBB\xBF";

bool isComment(QByteArrayView trimmed) {
    return trimmed.startsWith(';') || trimmed.startsWith('#');
}

// Lines are looked at through views: reading a large file looks at every line, and copies would cost most.

// The section name of a header line, or nothing.
std::optional<QString> headerName(QByteArrayView text) {
    const QByteArrayView t = text.trimmed();
    const qsizetype close = t.indexOf(']');
    if (!t.startsWith('[') || close < 0)
        return std::nullopt;
    return QString::fromUtf8(t.sliced(1, close - 1)).trimmed();
}

// The bytes of the key of a "key=value" line (blanks around it not yet dropped), or nothing.
std::optional<QByteArrayView> keyBytes(QByteArrayView text) {
    const QByteArrayView t = text.trimmed();
    const qsizetype eq = t.indexOf('=');
    if (eq < 0 || isComment(t) || t.startsWith('['))
        return std::nullopt;
    return t.first(eq);
}

// The key of a "key=value" line, or nothing.
std::optional<QString> keyName(QByteArrayView text) {
    const auto bytes = keyBytes(text);
    return bytes ? std::optional<QString>(QString::fromUtf8(*bytes).trimmed()) : std::nullopt;
}

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// FNV-1a over the bytes in lower case; never 0, which marks an empty bucket.
std::size_t foldedHash(QByteArrayView ascii) {
    std::uint64_t h = 14695981039346656037ULL;
    for (const char c : ascii) {
        h ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        h *= 1099511628211ULL;
    }
    return static_cast<std::size_t>(h) | 1;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString& s) {
    return s.contains('\n') || s.contains('\r');
}

// Text decoded from UTF-8 loses a leading U+FEFF as a byte order mark, so a name or value that starts with
// one would not read back as written.
bool startsWithMark(const QString& s) {
    return s.startsWith(QChar(0xFEFF));
}

Result<> checkEntry(const QString& section, const QString& key, const QString& value) {
    if (section.isEmpty() || hasLineBreak(section) || section.contains(']') || section != section.trimmed() ||
        startsWithMark(section))
        return Failure(Fault::Invalid, section, QStringLiteral("invalid section name \"%1\"").arg(section));
    if (key.isEmpty() || hasLineBreak(key) || key.contains('=') || key != key.trimmed() ||
        key.startsWith('[') || key.startsWith(';') || key.startsWith('#') || startsWithMark(key))
        return Failure(Fault::Invalid, key, QStringLiteral("invalid key name \"%1\"").arg(key));
    // Blanks around a value are dropped on reading, so such a value would not read back as written.
    if (hasLineBreak(value) || value != value.trimmed() || startsWithMark(value))
        return Failure(Fault::Invalid, key,
                       QStringLiteral("value of \"%1\" cannot be stored as given").arg(key));
    return {};
}

// What a reader gets of a stored value: the profile service hands over at most kProfileValueMax characters
// and the blanks are dropped after the cut, so a long value may read as a short number or name.
QString readableValue(const QString& stored) {
    const QString value = stored.trimmed();
    if (value.size() <= kProfileValueMax)
        return value;
    qsizetype length = kProfileValueMax;
    if (value[length - 1].isHighSurrogate()) // never half a character
        --length;
    return value.left(length).trimmed();
}

Result<> cannotWrite(const QString& path, int error, const QString& why) {
    return Failure(error != 0 ? faultOfErrno(error) : Fault::Other, path,
                   QStringLiteral("cannot write %1: %2").arg(path, why), error);
}

Result<> cannotWrite(const QString& path, int error) {
    return cannotWrite(path, error, qt_error_string(error));
}

// Space for `needed` bytes in a new file of `folder`: on the disk (root may use the reserved blocks) and
// under this process's file-size limit.
Result<> checkRoom(const QString& path, const QByteArray& folder, qint64 needed) {
    struct statvfs disk {};
    if (statvfs(folder.constData(), &disk) == 0 && disk.f_blocks > 0) {
        const auto blocks = geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
        if (static_cast<long double>(blocks) * disk.f_frsize < needed)
            return cannotWrite(path, ENOSPC,
                               qt_error_string(ENOSPC) +
                                   QStringLiteral(" (%1 bytes needed, %2 free)")
                                       .arg(needed)
                                       .arg(static_cast<unsigned long long>(blocks) * disk.f_frsize));
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<unsigned long long>(needed) > limit.rlim_cur)
        return cannotWrite(path, EFBIG,
                           qt_error_string(EFBIG) +
                               QStringLiteral(" (%1 bytes needed, files limited to %2)")
                                   .arg(needed)
                                   .arg(static_cast<unsigned long long>(limit.rlim_cur)));
    return {};
}

// writeProfileFile after its check. The cause is read before cancelling, which replaces the writer's
// error with its own. A short write sets no error in the writer, only errno: so errno of the failing call
// is taken first, and the writer's text serves only when there is none.
Result<> replaceFile(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    const auto failed = [&](int error) {
        if (error == 0 && file.error() == QFileDevice::ResourceError)
            error = ENOSPC; // how Qt reports a full disk
        const QString why = error != 0 ? qt_error_string(error) : file.errorString();
        file.cancelWriting();
        return cannotWrite(path, error, why);
    };
    // Unbuffered, so a short write (disk full, size limit) shows in write()'s count: a buffered QSaveFile
    // loses that error at commit and would replace the file with a truncated one.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(errno);
    errno = 0;
    if (file.write(content) != content.size())
        return failed(errno);
    errno = 0;
    if (!file.commit())
        return failed(errno);
    return {};
}

} // namespace

ProfileDocument::ProfileDocument(const QByteArray& content) {
    const qsizetype skip = content.startsWith(kBom) ? kBom.size() : 0;
    bom_ = content.first(skip);
    // A copy of its own, so that the views stay valid whatever the caller's bytes were.
    body_ = QByteArray(content.constData() + skip, content.size() - skip);
    lines_.reserve(static_cast<std::size_t>(body_.count('\n')) + 1);
    const auto view = [this](qsizetype start, qsizetype length) {
        return QByteArray::fromRawData(body_.constData() + start, length);
    };
    qsizetype start = 0;
    while (start < body_.size()) {
        const qsizetype nl = body_.indexOf('\n', start);
        if (nl < 0) {
            lines_.push_back({view(start, body_.size() - start), {}});
            break;
        }
        const bool crlf = nl > start && body_[nl - 1] == '\r';
        lines_.push_back({view(start, nl - start - (crlf ? 1 : 0)), crlf ? "\r\n" : "\n"});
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
    return valueAt(*line);
}

std::vector<std::optional<QString>> ProfileDocument::values(const QString& section, const ProfileKeys& keys,
                                                            std::vector<int>* lines) const {
    std::vector<std::optional<QString>> out(keys.names().size());
    if (lines)
        lines->assign(keys.names().size(), 0);
    const auto header = sectionHeader(section);
    if (!header)
        return out;
    for (std::size_t i = *header + 1; i < lines_.size() && !headerName(lines_[i].text); ++i) {
        const auto bytes = keyBytes(lines_[i].text);
        if (!bytes)
            continue;
        // An ASCII name is looked up as it stands: ASCII blanks and letter case are all there is to it.
        const QByteArrayView ascii = bytes->trimmed();
        const std::span<const std::size_t> places = keys.asciiOnly() && isAscii(ascii)
                                                        ? keys.placesOf(ascii)
                                                        : keys.placesOf(QString::fromUtf8(*bytes).trimmed());
        if (places.empty() || out[places.front()])
            continue; // not wanted, or the first of duplicate keys counted
        const QString value = valueAt(i);
        for (std::size_t place : places) {
            out[place] = value;
            if (lines)
                (*lines)[place] = static_cast<int>(i) + 1;
        }
    }
    return out;
}

ProfileKeys::ProfileKeys(std::vector<QString> names) : names_(std::move(names)), order_(names_.size()) {
    for (std::size_t i = 0; i < order_.size(); ++i)
        order_[i] = i;
    // Names compare as value() compares them, so a lookup finds what a scan would.
    std::stable_sort(order_.begin(), order_.end(), [this](std::size_t a, std::size_t b) {
        return names_[a].compare(names_[b], Qt::CaseInsensitive) < 0;
    });
    // For ASCII names that order is the one of qstrnicmp too.
    if (names_.empty() ||
        !std::all_of(names_.begin(), names_.end(), [](const QString& n) { return isAscii(n.toUtf8()); }))
        return;
    for (const QString& n : names_)
        ascii_.push_back(n.toLatin1());
    std::size_t size = 16;
    while (size < 4 * names_.size())
        size *= 2;
    runs_.resize(size);
    for (std::size_t first = 0; first < order_.size();) {
        const QByteArray& name = ascii_[order_[first]];
        std::size_t last = first + 1;
        while (last < order_.size() &&
               qstrnicmp(ascii_[order_[last]].constData(), ascii_[order_[last]].size(), name.constData(),
                         name.size()) == 0)
            ++last;
        const std::size_t hash = foldedHash(name);
        std::size_t i = hash & (size - 1);
        while (runs_[i].hash != 0)
            i = (i + 1) & (size - 1);
        runs_[i] = {hash, first, last};
        first = last;
    }
}

std::span<const std::size_t> ProfileKeys::placesOf(QByteArrayView asciiName) const {
    if (runs_.empty())
        return {};
    const std::size_t hash = foldedHash(asciiName);
    const std::size_t mask = runs_.size() - 1;
    for (std::size_t i = hash & mask; runs_[i].hash != 0; i = (i + 1) & mask) {
        const NameRun& run = runs_[i];
        const QByteArray& name = ascii_[order_[run.first]];
        if (run.hash == hash &&
            qstrnicmp(name.constData(), name.size(), asciiName.data(), asciiName.size()) == 0)
            return std::span<const std::size_t>(order_).subspan(run.first, run.last - run.first);
    }
    return {};
}

std::span<const std::size_t> ProfileKeys::placesOf(const QString& name) const {
    const auto first =
        std::lower_bound(order_.begin(), order_.end(), name, [this](std::size_t place, const QString& n) {
            return names_[place].compare(n, Qt::CaseInsensitive) < 0;
        });
    auto last = first;
    while (last != order_.end() && names_[*last].compare(name, Qt::CaseInsensitive) == 0)
        ++last;
    return {first, last};
}

QString ProfileDocument::valueAt(std::size_t line) const {
    const QByteArrayView text = lines_[line].text;
    return readableValue(QString::fromUtf8(text.sliced(text.indexOf('=') + 1)));
}

Result<> ProfileDocument::setValue(const QString& section, const QString& key, const QString& value) {
    if (Result<> status = checkEntry(section, key, value); !status)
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
    out.reserve(bom_.size() + body_.size() + 64);
    for (const Line& line : lines_)
        out.append(line.text).append(line.ending);
    return out;
}

Fault faultOfErrno(int error) {
    switch (error) {
    case 0:
        return Fault::None;
    case ENOSPC:
    case EDQUOT:
        return Fault::DiskFull;
    case EFBIG:
        return Fault::FileSizeLimit;
    case EACCES:
    case EPERM:
        return Fault::NoPermission;
    case EROFS:
        return Fault::ReadOnlyFileSystem;
    case ENOENT:
    case ENOTDIR:
        return Fault::NoSuchFolder;
    case EISDIR:
        return Fault::NotAFile;
    case ENAMETOOLONG:
        return Fault::NameTooLong;
    default:
        return Fault::Other;
    }
}

Result<> readProfileFile(const QString& path, ProfileDocument& out) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        out = ProfileDocument();
        return {};
    }
    const auto refuse = [&](Fault fault, const QString& why, int error = 0) {
        return Failure(fault, path, QStringLiteral("cannot read %1: %2").arg(path, why), error);
    };
    // Never block on a FIFO or a device, even one swapped in after a check: open without waiting, then
    // look at what was actually opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return refuse(faultOfErrno(error), qt_error_string(error), error);
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(Fault::Other, file.errorString());
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return refuse(Fault::NotAFile,
                      QStringLiteral("it is not a regular file; choose a configuration file"));
    if (st.st_size > kMaxProfileFileSize)
        return refuse(
            Fault::NotAProfileFile,
            QStringLiteral("at %1 bytes it is far too large to be a configuration file").arg(st.st_size));
    // Sized by the file, not by the limit: a buffer of the limit for every read costs more than the read.
    // One byte more than fstat saw shows a file that grows meanwhile; then the rest is read up to the limit.
    QByteArray content = file.read(st.st_size + 1);
    if (content.size() > st.st_size && file.error() == QFileDevice::NoError)
        content += file.read(kMaxProfileFileSize + 1 - content.size());
    if (file.error() != QFileDevice::NoError)
        return refuse(Fault::Other, file.errorString());
    if (content.size() > kMaxProfileFileSize)
        return refuse(Fault::NotAProfileFile,
                      QStringLiteral("it grew past %1 bytes while being read").arg(kMaxProfileFileSize));
    out = ProfileDocument(content);
    return {};
}

Result<> checkWritable(const QString& path, qint64 bytesNeeded) {
    // The writer replaces a symbolic link's target, so that is what must be writable.
    const QFileInfo named(path);
    const QString target = named.isSymLink() ? named.symLinkTarget() : named.absoluteFilePath();
    const QByteArray file = QFile::encodeName(target);
    qint64 existing = 0;
    struct stat st {};
    if (::stat(file.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return cannotWrite(path, EISDIR);
        if (!S_ISREG(st.st_mode))
            return Failure(Fault::NotAFile, path,
                           QStringLiteral("cannot write %1: it is not a regular file").arg(path));
        // Read too: the keys of ours are merged into what the file holds.
        if (faccessat(AT_FDCWD, file.constData(), R_OK | W_OK, AT_EACCESS) != 0)
            return cannotWrite(path, errno);
        existing = st.st_size;
    } else if (errno != ENOENT) {
        return cannotWrite(path, errno);
    }
    // The file is replaced by a new one made in its folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    if (::stat(folder.constData(), &st) != 0)
        return cannotWrite(path, errno);
    if (!S_ISDIR(st.st_mode))
        return cannotWrite(path, ENOTDIR);
    if (faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return cannotWrite(path, errno);
    // Permission bits do not tell all (root, read-only mounts, special file systems): make and remove a
    // file where the new one would go.
    QByteArray probe = folder + "/.qrm460-check-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return cannotWrite(path, errno);
    ::close(fd);
    ::unlink(probe.constData());
    if (const qint64 needed = std::max(existing, bytesNeeded); needed > 0)
        return checkRoom(path, folder, needed);
    return {};
}

Result<> writeProfileFile(const QString& path, const ProfileDocument& document) {
    if (Result<> ready = checkWritable(path); !ready)
        return ready;
    return replaceFile(path, document.content());
}

QString Ini_Oper::ReadProfileValue(const QString& key, const QString& section,
                                   const QString& defaultValue) const {
    ProfileDocument document;
    if (!readProfileFile(ProfilePath, document))
        return defaultValue;
    return document.value(sectionOr(section), key).value_or(defaultValue);
}

Result<> Ini_Oper::WriteProfileValue(const QString& key, const QString& value, const QString& section) const {
    return WriteProfileValues({{key, value}}, section);
}

Result<> Ini_Oper::WriteProfileValue(const QString& key, long long value, const QString& section) const {
    return WriteProfileValues({{key, QString::number(value)}}, section);
}

Result<> Ini_Oper::WriteProfileValues(const std::vector<ProfileEntry>& entries,
                                      const QString& section) const {
    // A target that cannot take the file is told as such, not as a file that cannot be read.
    if (Result<> ready = checkWritable(ProfilePath); !ready)
        return ready;
    // An unreadable file is not replaced by one holding only our keys.
    ProfileDocument document;
    if (Result<> status = readProfileFile(ProfilePath, document); !status)
        return status;
    for (const auto& [key, value] : entries) {
        if (Result<> status = document.setValue(sectionOr(section), key, value); !status)
            return status;
    }
    return replaceFile(ProfilePath, document.content());
}

} // namespace qrm::transfer
