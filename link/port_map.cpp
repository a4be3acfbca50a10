#include "link/port_map.h"

#include <QDir>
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

} // namespace qrm::link
