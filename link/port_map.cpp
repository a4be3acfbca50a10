/*
 * Maps port numbers 1 to 12 to addresses by consulting, in order, a one-port restriction set from
 * the command line, the user's ports.conf, comN entries in a per-user port directory, and the
 * machine's serial devices. The restriction lives in a function-local static that restrictPorts
 * writes and portAddressForPort reads, so it must be set before a scan starts. ports.conf goes
 * through readListFile, which refuses anything but a small regular file. readListLines then splits
 * it, and loadPortsConf checks each line into either entries or problems.
 */
#include "link/port_map.h"

#include "link/port_address.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qrm::link {

QString portDirectory() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/qrm460");
    // With XDG_RUNTIME_DIR unset, uid 1000 gives /tmp/qrm460-1000, a shared place, which is why
    // portDirectoryUsable checks the owner and mode.
    return QStringLiteral("/tmp/qrm460-%1").arg(getuid());
}

bool portDirectoryUsable(const QString& dir) {
    struct stat st {};
    // lstat does not follow a link, so a symlink standing where the directory should be fails
    // S_ISDIR.
    if (lstat(QFile::encodeName(dir).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

Result<> ensurePortDirectory(const QString& dir) {
    const QByteArray path = QFile::encodeName(dir);
    // EEXIST is no failure here: an existing directory is judged next, so one made by another user
    // ends as UnsafePortFolder.
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        // errno is kept at once, before qt_error_string or string building can change it.
        const int error = errno;
        return Failure(Fault::Other, dir,
                       QStringLiteral("cannot create %1: %2").arg(dir, qt_error_string(error)), error);
    }
    if (!portDirectoryUsable(dir))
        return Failure(Fault::UnsafePortFolder, dir);
    return done();
}

QStringList machineSerialDevices(const QString& devDir) {
    QStringList out;
    const QDir dev(devDir);
    // The prefixes are taken in this order, so every ttyUSB device comes before any ttyACM one,
    // and ttyS comes last.
    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        const QString p = QLatin1String(prefix);
        std::vector<std::pair<long, QString>> found;
        for (const QString& name : dev.entryList({p + QLatin1Char('*')}, QDir::System | QDir::Files)) {
            bool ok = false;
            // Only names whose remainder is a whole number count: ttyUSB10 gives 10, while a name
            // such as ttyUSB0.bak fails toLong and is skipped.
            const long n = name.mid(p.size()).toLong(&ok);
            if (ok && n >= 0)
                found.emplace_back(n, dev.filePath(name));
        }
        // The pairs sort by number first, so ttyUSB2 comes before ttyUSB10, which a plain name
        // sort would reverse.
        std::sort(found.begin(), found.end());
        for (const auto& f : found)
            out << f.second;
    }
    return out;
}

QString devicePathForPort(int n, const QString& portDir, const QString& devDir) {
    if (n < 1)
        return {};
    // An unusable port directory is passed over silently, and the machine's devices decide
    // instead.
    if (portDirectoryUsable(portDir)) {
        const QString entry = portDir + QStringLiteral("/com%1").arg(n);
        // A dangling link still counts as the port: it simply fails to open.
        if (QFileInfo(entry).isSymLink() || QFileInfo::exists(entry))
            return entry;
    }
    const QStringList devices = machineSerialDevices(devDir);
    // Port n is the nth device in list order: with only ttyUSB0 and ttyS0 present, port 2 is
    // /dev/ttyS0 and port 3 is empty.
    return n <= devices.size() ? devices.at(n - 1) : QString();
}

namespace {

// Set once from the command line, before any scan.
QString& restriction() {
    static QString value;
    return value;
}

} // namespace

QString portsConfPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/qrm460/ports.conf");
}

QList<ListLine> readListLines(QIODevice& file) {
    QList<ListLine> lines;
    int number = 0;
    while (!file.atEnd()) {
        // Every line read is counted, comments and blanks included, so the numbers match the file
        // as the user sees it.
        ++number;
        QString line = QString::fromUtf8(file.readLine());
        // Everything after the first '#' is dropped, so no address in the list can contain '#'.
        if (const qsizetype hash = line.indexOf(QLatin1Char('#')); hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (!line.isEmpty())
            lines << ListLine{number, line};
    }
    return lines;
}

Result<QByteArray> readListFile(const QString& path, qint64 limit) {
    // Every failure has the path as its subject. For ListTooLarge, the number field carries the
    // limit.
    const auto refuse = [&](Fault fault, const QString& why, int error = 0, qint64 number = 0) {
        return Failure(fault, path, QStringLiteral("cannot read %1: %2").arg(path, why), error, int(number));
    };
    // Never block on a FIFO or a device, even one swapped in after a check: open without waiting, then
    // look at what was actually opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return refuse(Fault::Other, qt_error_string(error), error);
    }
    QFile file;
    // Once the open succeeds, AutoCloseHandle makes the QFile close fd with itself, so the early
    // returns below leave nothing open.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(Fault::Other, file.errorString());
    }
    struct stat st {};
    // fstat examines the descriptor that was actually opened, not whatever the path names by now.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return refuse(Fault::ListNotAFile, QStringLiteral("it is not a regular file"));
    if (st.st_size > limit)
        return refuse(Fault::ListTooLarge, QStringLiteral("it is larger than %1 bytes").arg(limit), 0, limit);
    // One byte past the limit shows a file that grew meanwhile.
    QByteArray content = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(Fault::Other, file.errorString());
    // With a limit of 65536, up to 65537 bytes are read, and getting 65537 means the file grew
    // after fstat.
    if (content.size() > limit)
        return refuse(Fault::ListTooLarge, QStringLiteral("it is larger than %1 bytes").arg(limit), 0, limit);
    return content;
}

PortsConf loadPortsConf(const QString& path) {
    PortsConf conf;
    const Result<QByteArray> content = readListFile(path, MaxListFileSize);
    if (!content) {
        // No list is the usual case, not a problem.
        if (content.failure().osError != ENOENT)
            conf.problems << PortsConfProblem{0, content.failure()};
        return conf;
    }
    // A modifiable copy is made because QBuffer takes a pointer to a non-const byte array.
    QByteArray bytes = content.value();
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    QMap<int, int> givenOn; // port number -> the line that gave it
    for (const ListLine& entry : readListLines(file)) {
        // Plain names, not structured bindings: clang before 16 lets no lambda capture those.
        const int lineNumber = entry.number;
        const QString& line = entry.text;
        const auto skip = [&](const Failure& why) { conf.problems << PortsConfProblem{lineNumber, why}; };
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        bool ok = false;
        // eq > 0 requires text before '=': "3 = /dev/ttyUSB0" gives 3, while "= x", a line without
        // '=', or "13 = ..." ends as NotAPortEntry.
        const int n = eq > 0 ? line.left(eq).trimmed().toInt(&ok) : 0;
        if (!ok || n < 1 || n > 12) {
            skip(Failure(Fault::NotAPortEntry, line));
            continue;
        }
        const QString address = line.mid(eq + 1).trimmed();
        // The address is only checked here; the entry keeps the user's trimmed text, not a
        // reformatted one.
        if (const Result<PortAddress> parsed = parsePortAddress(address); !parsed) {
            skip(parsed.failure());
            continue;
        }
        // The first entry stands: a later one is more likely a copied line left unchanged.
        if (const auto first = givenOn.constFind(n); first != givenOn.constEnd()) {
            // The duplicated number is the subject, and the line of the entry that stands goes in
            // the failure's number field.
            skip(Failure(Fault::PortGivenTwice, QString::number(n), {}, 0, first.value()));
            continue;
        }
        // A line is recorded only once it is valid, so a bad first line for a port does not shut
        // out a later good one.
        givenOn.insert(n, lineNumber);
        conf.entries.insert(n, address);
    }
    return conf;
}

QMap<int, QString> readPortsConf(const QString& path, QList<PortsConfProblem>* problems) {
    PortsConf conf = loadPortsConf(path);
    if (problems)
        *problems = conf.problems;
    return conf.entries;
}

Result<> checkPortOrAddress(const QString& text) {
    bool isNumber = false;
    // " 5 " reads as 5, "0" fails the range, and "/dev/ttyS0" is not a number, so it goes on to
    // the address check.
    const int n = text.trimmed().toInt(&isNumber);
    if (isNumber)
        return n >= 1 && n <= 12 ? done() : Result<>(Failure(Fault::PortNumberRange, text.trimmed()));
    if (const Result<PortAddress> parsed = parsePortAddress(text); !parsed)
        return parsed.failure();
    return done();
}

Result<> restrictPorts(const QString& portOrAddress) {
    const QString text = portOrAddress.trimmed();
    // Empty text skips the check, so the restriction can always be lifted.
    if (!text.isEmpty()) {
        if (const Result<> checked = checkPortOrAddress(text); !checked)
            return checked;
    }
    // The text is stored trimmed, so portAddressForPort can use toInt on it directly.
    restriction() = text;
    return done();
}

QString portRestriction() {
    return restriction();
}

QString portAddressForPort(int n, const PortsConf& conf) {
    const QString& only = restriction();
    if (!only.isEmpty()) {
        bool isNumber = false;
        const int number = only.toInt(&isNumber);
        if (!isNumber)
            return n == 1 ? only : QString();
        // A number restriction only filters: with "3", port 3 still resolves through ports.conf
        // and the devices, and every other port is empty.
        if (n != number)
            return {};
    }
    if (const auto it = conf.entries.find(n); it != conf.entries.end())
        return it.value();
    return devicePathForPort(n);
}

QString portAddressForPort(int n) {
    // The problems found while loading are dropped here.
    return portAddressForPort(n, loadPortsConf());
}

} // namespace qrm::link
