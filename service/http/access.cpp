/*
 * Decides who may use the service from a file of token hashes, and slows down guessing by address.
 * load opens the file first and then checks the open descriptor with examine: it must be a regular
 * file, with no group or other bits, of at most 1 MiB. It then parses each "role hex" line into an
 * Entry holding the 32 raw hash bytes, and replaces the previous entries only when the whole file
 * is good. check hashes a presented token, compares it with every entry and records each failure
 * under addressKey; blocked reports an address with more than ten failures within a minute.
 * addToken makes a random token and appends its hash line to the file without touching any loaded
 * Access.
 */
#include "service/http/access.h"

#include "i18n/system_reason.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace qrm::service {

namespace {

// Together with failuresAllowed: the eleventh failure from one address within 60 seconds blocks
// it.
constexpr qint64 failureWindowMs = 60 * 1000;
constexpr int failuresAllowed = 10;
// Checked both against the size fstat reports and against the bytes actually read, since the file
// may grow between the two.
constexpr qint64 maxTokensFileSize = 1024 * 1024;
// Addresses remembered at most; past this the ones with no recent failure are forgotten first.
constexpr qsizetype maxRememberedPeers = 10000;

QString systemWords(int error) {
    return i18n::systemReason(error);
}

// Closes the descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_ = -1;
};

// diff collects the XOR of every byte pair, so it stays 0 only when all bytes agree. Example: "ab"
// against "ac" leaves diff at 1 after looking at both bytes.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    // Constant time for equal sizes: a guesser learns nothing from how long the comparison took.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Only the permission bits, in octal with a leading 0: a regular file of mode 0100644 shows as
// "0644".
QString modeText(mode_t mode) {
    return QStringLiteral("0%1").arg(mode & 07777, 3, 8, QLatin1Char('0'));
}

// The failure's number carries the permission bits, so a caller can report the mode without
// parsing the text.
Failure modeFailure(const QString& path, mode_t mode) {
    return Failure(
        Fault::NoPermission, path,
        QCoreApplication::translate(
            "Service", "group or others may read or write it (mode %1); it must be 0600 or stricter")
            .arg(modeText(mode)),
        0, static_cast<int>(mode & 07777));
}

// A tokens file is a regular file that no one but its owner may read or write.
Result<struct stat> examine(const Fd& fd, const QString& path) {
    // fstat on the descriptor already opened, so the file examined is the one that will be read.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        const int error = errno;
        return Failure(
            Fault::Other, path,
            QCoreApplication::translate("Service", "cannot examine it: %1").arg(systemWords(error)), error);
    }
    if (!S_ISREG(st.st_mode))
        return Failure(Fault::NotAFile, path, QCoreApplication::translate("Service", "not a regular file"));
    // Any group or other bit refuses the file: 0600 and 0400 pass, 0640 and 0604 do not.
    if ((st.st_mode & 077) != 0)
        return modeFailure(path, st.st_mode);
    return st;
}

} // namespace

// Any role other than Staff is named "technician".
QString roleName(Role role) {
    return role == Role::Staff ? QStringLiteral("staff") : QStringLiteral("technician");
}

std::optional<Role> roleFromName(const QString& name) {
    if (name == QLatin1String("staff"))
        return Role::Staff;
    if (name == QLatin1String("technician"))
        return Role::Technician;
    return std::nullopt;
}

// Lower-case hex, 64 characters. load accepts upper-case digits as well, because fromHex reads
// both.
QByteArray Access::hashOf(const QByteArray& token) {
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

Result<> Access::load(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // Opened first and then examined, so that what is checked is what is read.
    const Fd fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        const int error = errno;
        return Failure(Fault::Other, path,
                       QCoreApplication::translate("Service", "cannot open it: %1").arg(systemWords(error)),
                       error);
    }
    const Result<struct stat> examined = examine(fd, path);
    if (!examined)
        return examined.failure();
    const struct stat& st = *examined;
    if (st.st_size > maxTokensFileSize)
        return Failure(Fault::BadData, path,
                       QCoreApplication::translate("Service", "larger than 1 MiB: not a tokens file"));

    QByteArray content;
    std::array<char, 8192> chunk{};
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
        // A read interrupted by a signal is retried rather than reported.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            return Failure(
                Fault::Other, path,
                QCoreApplication::translate("Service", "cannot read it: %1").arg(systemWords(error)), error);
        }
        if (got == 0)
            break;
        content.append(chunk.data(), got);
        if (content.size() > maxTokensFileSize)
            return Failure(Fault::BadData, path,
                           QCoreApplication::translate("Service", "larger than 1 MiB: not a tokens file"));
    }

    std::vector<Entry> entries;
    // Line numbers for the error count every line from 1, blanks and comments included; trimmed
    // also removes a CR, so CR LF files parse the same.
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const int number = static_cast<int>(i + 1);
        // simplified turns runs of blanks and tabs into single spaces, so "staff<TAB><TAB>HASH"
        // still gives two words.
        const QList<QByteArray> words = line.simplified().split(' ');
        const std::optional<Role> role =
            words.size() == 2 ? roleFromName(QString::fromLatin1(words[0])) : std::nullopt;
        const QByteArray hash = words.size() == 2 ? QByteArray::fromHex(words[1]) : QByteArray();
        // fromHex skips characters that are not hex digits, so the digits are checked separately;
        // 64 hex digits always decode to 32 bytes.
        const bool hexOnly = words.size() == 2 && words[1].size() == 64 &&
                             std::all_of(words[1].begin(), words[1].end(), [](char c) {
                                 return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                             });
        // One bad line refuses the whole file and leaves entries_ and required_ as they were.
        if (!role || !hexOnly || hash.size() != 32)
            return Failure(Fault::BadData, path,
                           QCoreApplication::translate(
                               "Service", "line %1 is not \"staff HASH\" or \"technician HASH\" with "
                                          "HASH the 64 hex digits of a token's SHA-256")
                               .arg(number),
                           0, number);
        entries.push_back(Entry{*role, hash});
    }
    if (entries.empty())
        return Failure(Fault::BadData, path, QCoreApplication::translate("Service", "holds no token"));
    // Reached only after every line parsed; once set, required_ stays true even if a later load
    // fails.
    entries_ = std::move(entries);
    required_ = true;
    return done();
}

std::optional<Role> Access::check(const QByteArray& token, const QHostAddress& peer) {
    // Raw 32-byte digest, matching the form Entry.hash keeps.
    const QByteArray hash = QCryptographicHash::hash(token, QCryptographicHash::Sha256);
    std::optional<Role> found;
    // Every entry is compared, so the time taken does not tell which line matched.
    for (const Entry& entry : entries_) {
        // With duplicate hashes the first line's role is kept, though every entry is still
        // compared.
        if (sameBytes(entry.hash, hash) && !found)
            found = entry.role;
    }
    // An empty token is refused and counted even if some entry matched its hash.
    if (!found || token.isEmpty()) {
        countFailure(peer);
        return std::nullopt;
    }
    return found;
}

// A plain comparison that counts no failure; used to recheck sessions, not to accept new tokens.
std::optional<Role> Access::roleOfHash(const QByteArray& sha256) const {
    for (const Entry& entry : entries_)
        if (entry.hash == sha256)
            return entry.role;
    return std::nullopt;
}

QString Access::addressKey(const QHostAddress& peer) {
    bool mapped = false;
    // True for plain IPv4 and for IPv4-mapped IPv6 alike, so both give the same dotted key.
    const quint32 v4 = peer.toIPv4Address(&mapped);
    if (mapped)
        return QHostAddress(v4).toString();
    if (peer.protocol() != QAbstractSocket::IPv6Protocol)
        return peer.toString();
    Q_IPV6ADDR bytes = peer.toIPv6Address();
    // Bytes 8 to 15 are cleared, so every address sharing the first 64 bits maps to one key with
    // "/64" appended.
    std::fill(std::begin(bytes.c) + 8, std::end(bytes.c), quint8(0));
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

bool Access::blocked(const QHostAddress& peer) const {
    const auto it = failures_.constFind(addressKey(peer));
    // now() is at least 1, so a blockedUntil of 0 never counts as blocked.
    return it != failures_.constEnd() && it->blockedUntil > now();
}

void Access::countFailure(const QHostAddress& peer) {
    const qint64 at = now();
    // Only when full: entries with neither a failure inside the window nor a running block are
    // erased. If every entry is recent, the map still grows.
    if (failures_.size() >= maxRememberedPeers) {
        for (auto it = failures_.begin(); it != failures_.end();) {
            const bool recent = !it->times.empty() && it->times.back() > at - failureWindowMs;
            it = recent || it->blockedUntil > at ? std::next(it) : failures_.erase(it);
        }
    }
    Failures& failures = failures_[addressKey(peer)];
    // Sliding window: failures older than a minute are forgotten before the new one is counted.
    while (!failures.times.empty() && failures.times.front() <= at - failureWindowMs)
        failures.times.pop_front();
    failures.times.push_back(at);
    // Example: with ten failures already in the window, the one at 30000 ms makes eleven and
    // blocks until 90000 ms. Trimming to eleven means each further failure during the block
    // extends it again.
    if (failures.times.size() > failuresAllowed) {
        failures.blockedUntil = at + failureWindowMs;
        // Only the count within the window matters; keep no more than that.
        while (failures.times.size() > failuresAllowed + 1)
            failures.times.pop_front();
    }
}

qint64 Access::now() const {
    if (clock)
        return clock();
    // Function-local static, shared by every Access in the process and started on first use.
    static QElapsedTimer monotonic;
    if (!monotonic.isValid())
        monotonic.start();
    // Never 0, so that blockedUntil = 0 means "not blocked" from the first moment.
    return monotonic.elapsed() + 1;
}

Result<QByteArray> Access::addToken(const QString& path, Role role) {
    const QFileInfo info(path);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(info.absolutePath()))
        return Failure(Fault::NoSuchFolder, info.absolutePath(),
                       QCoreApplication::translate("Service", "cannot create the folder"));

    const QByteArray native = QFile::encodeName(path);
    const Fd fd(
        ::open(native.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    if (fd.get() < 0) {
        const int error = errno;
        return Failure(error == ELOOP ? Fault::NotAFile : Fault::Other, path,
                       QCoreApplication::translate("Service", "cannot open it: %1").arg(systemWords(error)),
                       error);
    }
    const Result<struct stat> examined = examine(fd, path);
    if (!examined)
        return examined.failure();
    const struct stat& st = *examined;

    std::array<char, 32> random{};
    // 32 random bytes filled as eight 32-bit words from the system generator; base64url without
    // padding makes a 43-character token.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(random.data()),
                                         reinterpret_cast<quint32*>(random.data() + random.size()));
    const QByteArray token = QByteArray(random.data(), random.size())
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);

    // Only the hash is stored; the token itself exists only in the returned value.
    QByteArray line = roleName(role).toLatin1() + ' ' + hashOf(token) + '\n';
    if (st.st_size > 0) {
        char last = '\n';
        // pread takes the last byte without moving the offset. If the file does not end in a line
        // feed, one is added first so the new entry does not join the last line.
        if (::pread(fd.get(), &last, 1, st.st_size - 1) == 1 && last != '\n')
            line.prepend('\n');
    }
    const char* data = line.constData();
    qsizetype left = line.size();
    // write may take only part of the line, so the loop continues from where it stopped and
    // retries after a signal.
    while (left > 0) {
        const ssize_t written = ::write(fd.get(), data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            const int error = errno;
            return Failure(
                error == ENOSPC || error == EDQUOT ? Fault::DiskFull : Fault::Other, path,
                QCoreApplication::translate("Service", "cannot write it: %1").arg(systemWords(error)), error);
        }
        data += written;
        left -= written;
    }
    // The token is returned only after its line has been flushed to the disk.
    if (::fsync(fd.get()) != 0) {
        const int error = errno;
        return Failure(Fault::Other, path,
                       QCoreApplication::translate("Service", "cannot write it: %1").arg(systemWords(error)),
                       error);
    }
    return token;
}

} // namespace qrm::service
