#include "link/port_map.h"

#include "link/port_address.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace qrm::link {

QString portDirectory() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/qrm460");
    return QStringLiteral("/tmp/qrm460-%1").arg(getuid());
}

bool portDirectoryUsable(const QString& dir) {
    struct stat st {};
    if (lstat(QFile::encodeName(dir).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

Result<> ensurePortDirectory(const QString& dir) {
    const QByteArray path = QFile::encodeName(dir);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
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
    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        const QString p = QLatin1String(prefix);
        std::vector<std::pair<long, QString>> found;
        for (const QString& name : dev.entryList({p + QLatin1Char('*')}, QDir::System | QDir::Files)) {
            bool ok = false;
            const long n = name.mid(p.size()).toLong(&ok);
            if (ok && n >= 0)
                found.emplace_back(n, dev.filePath(name));
        }
        std::sort(found.begin(), found.end());
        for (const auto& f : found)
            out << f.second;
    }
    return out;
}

QString devicePathForPort(int n, const QString& portDir, const QString& devDir) {
    if (n < 1)
        return {};
    if (portDirectoryUsable(portDir)) {
        const QString entry = portDir + QStringLiteral("/com%1").arg(n);
        // A dangling link still counts as the port: it simply fails to open.
        if (QFileInfo(entry).isSymLink() || QFileInfo::exists(entry))
            return entry;
    }
    const QStringList devices = machineSerialDevices(devDir);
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
        ++number;
        QString line = QString::fromUtf8(file.readLine());
        if (const qsizetype hash = line.indexOf(QLatin1Char('#')); hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (!line.isEmpty())
            lines << ListLine{number, line};
    }
    return lines;
}

QMap<int, QString> readPortsConf(const QString& path, QList<PortsConfProblem>* problems) {
    QMap<int, QString> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const ListLine& entry : readListLines(file)) {
        // Plain names, not structured bindings: clang before 16 lets no lambda capture those.
        const int lineNumber = entry.number;
        const QString& line = entry.text;
        const auto skip = [&](const Failure& why) {
            if (problems)
                *problems << PortsConfProblem{lineNumber, why};
        };
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        bool ok = false;
        const int n = eq > 0 ? line.left(eq).trimmed().toInt(&ok) : 0;
        if (!ok || n < 1 || n > 12) {
            skip(Failure(Fault::NotAPortEntry, line));
            continue;
        }
        const QString address = line.mid(eq + 1).trimmed();
        if (const Result<PortAddress> parsed = parsePortAddress(address); !parsed) {
            skip(parsed.failure());
            continue;
        }
        out.insert(n, address);
    }
    return out;
}

Result<> checkPortOrAddress(const QString& text) {
    bool isNumber = false;
    const int n = text.trimmed().toInt(&isNumber);
    if (isNumber)
        return n >= 1 && n <= 12 ? done() : Result<>(Failure(Fault::PortNumberRange, text.trimmed()));
    if (const Result<PortAddress> parsed = parsePortAddress(text); !parsed)
        return parsed.failure();
    return done();
}

Result<> restrictPorts(const QString& portOrAddress) {
    const QString text = portOrAddress.trimmed();
    if (!text.isEmpty()) {
        if (const Result<> checked = checkPortOrAddress(text); !checked)
            return checked;
    }
    restriction() = text;
    return done();
}

QString portRestriction() {
    return restriction();
}

QString portAddressForPort(int n) {
    const QString& only = restriction();
    if (!only.isEmpty()) {
        bool isNumber = false;
        const int number = only.toInt(&isNumber);
        if (!isNumber)
            return n == 1 ? only : QString();
        if (n != number)
            return {};
    }
    const QMap<int, QString> own = readPortsConf(portsConfPath());
    if (const auto it = own.find(n); it != own.end())
        return it.value();
    return devicePathForPort(n);
}

} // namespace qrm::link
