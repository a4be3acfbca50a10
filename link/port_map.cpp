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

bool ensurePortDirectory(const QString& dir, QString* error) {
    const QByteArray path = QFile::encodeName(dir);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error =
                QStringLiteral("cannot create the port directory %1: %2").arg(dir, qt_error_string(errno));
        return false;
    }
    if (!portDirectoryUsable(dir)) {
        if (error)
            *error =
                QStringLiteral("the port directory %1 is not a directory of yours that only you can write "
                               "to; remove it or fix its owner and mode (700)")
                    .arg(dir);
        return false;
    }
    return true;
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

QMap<int, QString> readPortsConf(const QString& path, QStringList* problems) {
    QMap<int, QString> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        QString line = QString::fromUtf8(file.readLine());
        if (const qsizetype hash = line.indexOf(QLatin1Char('#')); hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const auto skip = [&](const QString& why) {
            if (problems)
                *problems << QStringLiteral("%1:%2: %3").arg(path).arg(lineNumber).arg(why);
        };
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        bool ok = false;
        const int n = eq > 0 ? line.left(eq).trimmed().toInt(&ok) : 0;
        if (!ok || n < 1 || n > 12) {
            skip(QStringLiteral("not \"N = ADDRESS\" with a port number from 1 to 12"));
            continue;
        }
        QString error;
        const QString address = line.mid(eq + 1).trimmed();
        if (!parsePortAddress(address, &error)) {
            skip(error);
            continue;
        }
        out.insert(n, address);
    }
    return out;
}

bool restrictPorts(const QString& portOrAddress, QString* error) {
    const QString text = portOrAddress.trimmed();
    bool isNumber = false;
    const int n = text.toInt(&isNumber);
    if (isNumber && (n < 1 || n > 12)) {
        if (error)
            *error = QStringLiteral("a port number is 1 to 12, not %1").arg(text);
        return false;
    }
    if (!text.isEmpty() && !isNumber && !parsePortAddress(text, error))
        return false;
    restriction() = text;
    return true;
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
