#include "ctl/fleet.h"
#include "ctl/ctl_text.h"
#include "i18n/fault_text.h"
#include "i18n/system_reason.h"

#include "ctl/commands.h"
#include "ctl/console.h"
#include "ctl/task.h"
#include "link/port_address.h"
#include "link/port_map.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace qrm::ctl {

namespace {

struct UnitRun {
    FleetEntry entry;
    CtlOptions options; // this unit's command: its port, its file
    UnitCapture capture;
    int exitCode = ExitLinkLost;
    double seconds = 0;
    QElapsedTimer clock;
};

QString resultWord(int code) {
    switch (code) {
    case ExitSuccess:
        return Ctl::tr("ok");
    case ExitDifferences:
        return Ctl::tr("differs");
    case ExitNoUnit:
        return Ctl::tr("no unit");
    case ExitLinkLost:
        return Ctl::tr("link lost");
    case ExitBadFile:
        return Ctl::tr("bad file");
    default:
        return Ctl::tr("failed");
    }
}

// Every unit's line, redrawn in place: the cursor goes back up over the lines drawn last time.
class FleetProgress {
public:
    explicit FleetProgress(const std::vector<std::unique_ptr<UnitRun>>& runs) : runs_(runs) {
        for (const auto& r : runs_)
            width_ = std::max(width_, cellWidth(printable(r->entry.room)));
    }

    void draw(const QList<bool>& finished) {
        QString text;
        if (drawn_)
            text += QStringLiteral("\x1b[%1A").arg(runs_.size());
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            const UnitRun& r = *runs_[i];
            const int total = std::max(1, r.capture.framesTotal);
            const int done = std::clamp(r.capture.framesDone, 0, total);
            const int filled = done * kBarWidth / total;
            QString state =
                QStringLiteral("[%1%2] %3/%4")
                    .arg(QString(filled, QLatin1Char('#')), QString(kBarWidth - filled, QLatin1Char('.')))
                    .arg(done)
                    .arg(r.capture.framesTotal);
            if (finished.value(qsizetype(i)))
                state += QStringLiteral("  ") + resultWord(r.exitCode);
            text += QStringLiteral("\r\x1b[K%1  %2\n").arg(padded(printable(r.entry.room), width_), state);
        }
        std::fputs(text.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        drawn_ = true;
    }

private:
    static constexpr int kBarWidth = 30;
    const std::vector<std::unique_ptr<UnitRun>>& runs_;
    qsizetype width_ = 4;
    bool drawn_ = false;
};

QString defaultRoom(const QString& address) {
    bool number = false;
    const int n = address.toInt(&number);
    if (number)
        return QStringLiteral("port%1").arg(n);
    const Result<link::PortAddress> a = link::parsePortAddress(address);
    if (a && a->network())
        return QStringLiteral("%1-%2").arg(a->host).arg(a->tcpPort);
    return QFileInfo(address).fileName();
}

} // namespace

QString roomFileName(const QString& room) {
    QString out;
    for (const QChar c : room)
        out += c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.')
                   ? c
                   : QLatin1Char('_');
    if (out.startsWith(QLatin1Char('.')))
        out[0] = QLatin1Char('_');
    // A file name holds at most 255 bytes, ".txt" included. A longer room keeps its start and gets a mark of
    // its whole name, so that two long rooms alike in their first words still get files of their own.
    constexpr qsizetype kMaxBytes = 200;
    if (out.toUtf8().size() <= kMaxBytes)
        return out;
    const QString mark =
        QLatin1Char('-') +
        QString::fromLatin1(
            QCryptographicHash::hash(room.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    QString shortened;
    for (const QChar c : out) {
        if ((shortened + c + mark).toUtf8().size() > kMaxBytes)
            break;
        shortened += c;
    }
    // Never half of a surrogate pair.
    if (!shortened.isEmpty() && shortened.back().isHighSurrogate())
        shortened.chop(1);
    return shortened + mark;
}

bool readFleetFile(const QString& path, QList<FleetEntry>& units, QString* problem, EmptyFleet empty) {
    // As the port list: a FIFO or a huge file must not hold the tool.
    Result<QByteArray> content = link::readListFile(path);
    if (!content) {
        const Failure& why = content.failure();
        *problem = why.fault == Fault::ListNotAFile || why.fault == Fault::ListTooLarge
                       ? Ctl::tr("cannot read the list of units %1: %2").arg(path, i18n::faultText(why))
                       : Ctl::tr("cannot read the list of units %1: %2; check its name and permissions")
                             .arg(path, why.osError != 0 ? i18n::systemReason(why.osError)
                                                         : i18n::systemReasonOf(why.message));
        return false;
    }
    int lineNumber = 0;
    for (const QByteArray& raw : content.value().split('\n')) {
        ++lineNumber;
        const QString line = QString::fromUtf8(raw).trimmed();
        // '#' starts a comment only at the start of a line: a room may be called "Room #5".
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        static const QRegularExpression blank(QStringLiteral("\\s"));
        const qsizetype space = line.indexOf(blank);
        FleetEntry e;
        e.address = space < 0 ? line : line.left(space);
        e.room = space < 0 ? QString() : line.mid(space).trimmed();
        if (e.room.startsWith(QLatin1String("raw="))) {
            const qsizetype end = e.room.indexOf(blank);
            const QString value = e.room.mid(4, end < 0 ? -1 : end - 4);
            bool ok = false;
            const uint port = value.toUInt(&ok);
            if (!ok || port == 0 || port > 65535) {
                *problem = Ctl::tr("%1:%2: raw= takes a TCP port from 1 to 65535, not \"%3\"")
                               .arg(path)
                               .arg(lineNumber)
                               .arg(value);
                return false;
            }
            e.rawPort = static_cast<quint16>(port);
            e.room = end < 0 ? QString() : e.room.mid(end).trimmed();
        }
        if (const Result<> checked = link::checkPortOrAddress(e.address); !checked) {
            *problem = Ctl::tr("%1:%2: \"%3\" is no port (%4); each line is a port number 1 to 12, a "
                               "device path, tcp://HOST:PORT or rfc2217://HOST:PORT, then an optional "
                               "raw=PORT and an optional room name")
                           .arg(path)
                           .arg(lineNumber)
                           .arg(e.address, i18n::faultText(checked.failure()));
            return false;
        }
        units << e;
    }
    if (units.isEmpty() && empty == EmptyFleet::Refused) {
        *problem = Ctl::tr("%1 lists no unit; write one address a line").arg(path);
        return false;
    }
    return true;
}

namespace {

// What two addresses of the same unit have in common.
QString sameUnitKey(const QString& address) {
    bool number = false;
    const int n = address.trimmed().toInt(&number);
    if (number)
        return QString::number(n);
    const Result<link::PortAddress> a = link::parsePortAddress(address);
    if (!a)
        return address.trimmed();
    // One TCP port serves one line, whichever way it is spoken to.
    if (a->network())
        return QStringLiteral("net://%1:%2").arg(a->host.toLower()).arg(a->tcpPort);
    // A link to a device is that device: /dev/serial/by-id/... and /dev/ttyUSB0 are one unit.
    const QFileInfo device(a->path);
    const QString canonical = device.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(device.absoluteFilePath()) : canonical;
}

} // namespace

int runFleet(const CtlOptions& o) {
    QList<FleetEntry> entries;
    if (!o.portsFile.isEmpty()) {
        QString problem;
        if (!readFleetFile(o.portsFile, entries, &problem)) {
            tell(problem);
            return ExitBadFile;
        }
    } else {
        for (const QString& p : o.ports)
            entries << FleetEntry{p, {}};
    }
    // One unit once: two runs on one port would take each other's answers.
    QHash<QString, QString> addresses;
    for (const FleetEntry& e : entries) {
        const QString key = sameUnitKey(e.address);
        if (const auto seen = addresses.constFind(key); seen != addresses.constEnd()) {
            tell(Ctl::tr("%1 and %2 name the same unit; list each unit once").arg(seen.value(), e.address));
            return ExitUsage;
        }
        addresses.insert(key, e.address);
    }
    QHash<QString, QString> rooms; // a room's file name, in lower case, and the room
    for (FleetEntry& e : entries) {
        if (e.room.isEmpty())
            e.room = defaultRoom(e.address);
        // Each room has a file of its own: two units of one name would overwrite each other's.
        const QString key = roomFileName(e.room).toLower();
        if (const auto seen = rooms.constFind(key); seen != rooms.constEnd()) {
            if (seen.value() == e.room)
                tell(Ctl::tr("two units are called \"%1\"; give each unit its own room name").arg(e.room));
            else
                tell(Ctl::tr("the rooms \"%1\" and \"%2\" would share the file %3.txt (a file name keeps "
                             "letters, digits, '-', '_' and '.'); give them names that differ there")
                         .arg(seen.value(), e.room, roomFileName(e.room)));
            return ExitUsage;
        }
        rooms.insert(key, e.room);
    }

    // A read saves one file per room in FOLDER; an upload or a verify takes FOLDER/ROOM.txt, or one FILE
    // for every unit.
    const QFileInfo target(o.file);
    const bool perRoom = o.command == Command::Read || target.isDir();
    if (o.command == Command::Read) {
        if (target.exists() && !target.isDir()) {
            tell(Ctl::tr("%1 is a file; a read of several units saves one file per room in a folder: "
                         "name a folder (end a new one's name with /)")
                     .arg(o.file));
            return ExitUsage;
        }
        // A missing name is made a folder only when it says so: "single.txt" is more likely a mistake.
        if (!target.exists() && !o.file.endsWith(QLatin1Char('/'))) {
            tell(Ctl::tr("there is no folder %1; a read of several units saves one file per room in a "
                         "folder: name an existing folder, or write %1/ to create it")
                     .arg(o.file));
            return ExitUsage;
        }
        if (!QDir().mkpath(o.file)) {
            tell(Ctl::tr("cannot create the folder %1; name a folder you can write to").arg(o.file));
            return ExitBadFile;
        }
    }

    std::vector<std::unique_ptr<UnitRun>> runs;
    for (const FleetEntry& e : entries) {
        auto run = std::make_unique<UnitRun>();
        run->entry = e;
        run->options = o;
        run->options.ports.clear();
        run->options.portsFile.clear();
        run->options.port = e.address;
        if (perRoom)
            run->options.file = QDir(o.file).filePath(roomFileName(e.room) + QStringLiteral(".txt"));
        runs.push_back(std::move(run));
    }

    // Every unit on this one thread, each with its own port, engine and store: a unit's command waits for its
    // unit without holding the others, so the units' waits overlap instead of queueing behind one another.
    QList<bool> finished(qsizetype(runs.size()), false);
    QEventLoop allDone;
    int remaining = int(runs.size());
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    FleetProgress progress(runs);
    QTimer redraw;
    if (terminal) {
        QObject::connect(&redraw, &QTimer::timeout, &allDone, [&] { progress.draw(finished); });
        redraw.start(100);
        progress.draw(finished);
    }
    std::vector<std::optional<Task<int>>> commands(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        UnitRun* run = runs[i].get();
        run->clock.start();
        const auto ended = [&, i, run] {
            run->exitCode = commands[i]->result();
            run->seconds = double(run->clock.elapsed()) / 1000.0;
            finished[qsizetype(i)] = true;
            if (--remaining == 0)
                allDone.quit();
        };
        {
            const CaptureScope scope(&run->capture);
            commands[i].emplace(unitCommand(run->options));
        }
        if (commands[i]->done())
            ended();
        else
            commands[i]->whenEnded(ended);
    }
    if (remaining > 0)
        allDone.exec();
    redraw.stop();
    if (terminal)
        progress.draw(finished);

    // What each unit printed (the differences of a verify), under its room.
    for (const auto& r : runs) {
        if (r->capture.out.isEmpty())
            continue;
        printOut(QStringLiteral("%1 (%2):").arg(r->entry.room, r->entry.address));
        for (const QString& line : r->capture.out)
            printOut(QStringLiteral("  ") + line);
    }
    QList<QStringList> rows{{Ctl::tr("unit"), Ctl::tr("port"), Ctl::tr("result"), Ctl::tr("seconds"),
                             Ctl::tr("differences"), Ctl::tr("why")}};
    int worst = ExitSuccess;
    int failed = 0;
    for (const auto& r : runs) {
        worst = std::max(worst, r->exitCode);
        const bool bad = r->exitCode != ExitSuccess && r->exitCode != ExitDifferences;
        failed += bad ? 1 : 0;
        rows << QStringList{r->entry.room,
                            r->entry.address,
                            resultWord(r->exitCode),
                            QString::number(r->seconds, 'f', 1),
                            r->capture.differences >= 0 ? QString::number(r->capture.differences)
                                                        : QStringLiteral("-"),
                            bad && !r->capture.told.isEmpty() ? r->capture.told.last() : QString()};
    }
    printTable(rows);
    if (failed > 0)
        tell(Ctl::tr("%1 of %2 units failed; see the table above").arg(failed).arg(runs.size()));
    return worst;
}

} // namespace qrm::ctl
