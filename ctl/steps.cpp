/*
 * Holds the steps the command-line tool shares. It prepares a store with parameter addresses and
 * factory defaults, loads a configuration file and checks it in full, connects to the unit, checks
 * where a save may go, and runs the read of all settings. startAndConnect prepares the store
 * before connecting, and loadFile and readUnit then fill that store. Each failure is reported
 * through tell with advice, and the step returns the matching exit code.
 */
#include "ctl/steps.h"

#include "ctl/console.h"
#include "ctl/ctl_options.h"
#include "ctl/progress_bar.h"
#include "i18n/fault_text.h"
#include "params/factory_defaults.h"
#include "transfer/config_file.h"
#include "transfer/settings_transfer.h"
#include "transfer/transfer_sequences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qrm::ctl {

namespace {

// What to do about a failed open or create, by its cause.
QString adviceFor(const Result<>& status) {
    // Each fault gets its own hint; faults not listed fall back to naming another file.
    switch (status.fault()) {
    case Fault::NoPermission:
        return Ctl::tr("check the permissions of the file and its folder (you need to write both), or "
                       "name a file in a folder you can write to");
    case Fault::ReadOnlyFileSystem:
        return Ctl::tr("that folder is on a read-only file system; name a file elsewhere");
    case Fault::DiskFull:
        return Ctl::tr("free some space on that disk, or name a file on another one");
    case Fault::FileSizeLimit:
        return Ctl::tr("the file size limit of this session is too small (see 'ulimit -f'); raise it or "
                       "name a file elsewhere");
    case Fault::NoSuchFolder:
        return Ctl::tr("name a file in an existing folder");
    case Fault::NotAFile:
    case Fault::NotAProfileFile:
        return Ctl::tr("name a configuration file, not a folder or a device");
    default:
        return Ctl::tr("name another file");
    }
}

} // namespace

// The store gets its parameter addresses, then the factory values; a file import or a read from
// the unit then writes over these.
void startingStore(params::PresetStore& store) {
    params::LoadParamAddresses(store);
    params::LoadFactoryDefaults(store);
}

// The whole file is checked before anything is sent, so a bad file never leaves the unit half written.
int loadFile(const QString& path, params::PresetStore& store, transfer::ProfileDocument* documentOut) {
    // A missing path is caught here so it gets its own message rather than a generic read failure.
    const QFileInfo info(path);
    if (!info.exists()) {
        tell(Ctl::tr("%1 does not exist; give the path of a configuration file saved by "
                     "'qrm460-ctl read' or the panel")
                 .arg(path));
        return ExitBadFile;
    }
    transfer::ProfileDocument document;
    if (Result<> read = transfer::readProfileFile(path, document); !read) {
        tell(Ctl::tr("cannot read %1: %2; check the name and the file's permissions")
                 .arg(path, i18n::faultText(read.failure())));
        return ExitBadFile;
    }
    // The store is written only by importConfig, and no frame is sent here, so a rejected file
    // costs nothing on the unit.
    const Result<> imported = transfer::importConfig(document, store);
    switch (imported.fault()) {
    case Fault::None:
        // The parsed document is copied out only on success; on failure documentOut is left
        // untouched.
        if (documentOut)
            *documentOut = document;
        return ExitSuccess;
    case Fault::WrongModel:
        tell(Ctl::tr("%1 is not a QRM-460 configuration file: its section [%2] has no line %3=%4; "
                     "give a file saved by 'qrm460-ctl read' or the panel. Nothing was sent.")
                 .arg(path, QLatin1String(transfer::kConfigSection), QLatin1String(transfer::kConfigTypeKey),
                      QLatin1String(transfer::kConfigType)));
        return ExitBadFile;
    default:
        break;
    }
    using namespace params;
    // The failure's subject is the offending key; its text is looked up again in the document for
    // the message, and is empty if absent.
    const QString key = imported.failure().subject;
    const QString text = document.value(QLatin1String(transfer::kConfigSection), key).value_or(QString());
    // A value equal to the keep-alive or key-reset byte gets its own message, because a read could
    // never finish once a setting holds one.
    if (transfer::isLineByte(imported.failure().number)) {
        tell(Ctl::tr("%1: %2=%3 can never be read back from the unit: it answers %4 and %5 only as the "
                     "line's own keep-alive and key bytes, so once a setting holds one no read could "
                     "finish; correct that line (bank values 0 to 255 but %4 and %5) and try again. "
                     "Nothing was sent.")
                 .arg(path, key, text)
                 .arg(protocol::KeepAlive)
                 .arg(protocol::KeyReset));
        return ExitBadFile;
    }
    // The ranges the import takes: INPUTSELECT also holds what a save writes when no input is selected.
    tell(Ctl::tr("%1: the value \"%2\" of %3 is not one its setting can take (bank values 0 to 255; "
                 "INPUTSELECT 0 to %4, %4 meaning no input selected; EX, MUTE, LOCK a number; "
                 "volumes 0 to %5; modes 0 to %6, effect 0 to %7); correct that line and try again. "
                 "Nothing was sent.")
             .arg(path, text, key)
             .arg(kNoInput)
             .arg(kMaxVolume)
             .arg(kMaxPowerOnMode[0])
             .arg(kMaxPowerOnMode[2]));
    return ExitBadFile;
}

// An empty port scans for the unit; a port that parses as an integer (including "0") connects by
// port number; any other text is used as an address. On failure, the connect call's own message is
// printed.
Task<bool> connect(UnitLink& unit, QString port) {
    QString problem;
    bool number = false;
    const int n = port.toInt(&number);
    bool found = false;
    if (port.isEmpty())
        found = unit.connectByScan(&problem);
    else if (number)
        found = co_await unit.connectToPort(n, &problem);
    else
        found = co_await unit.connectToAddress(port, &problem);
    if (!found) {
        tell(problem);
        co_return false;
    }
    // A positive port() selects the message that names the port; otherwise only the device is
    // named.
    if (unit.port() > 0)
        tell(Ctl::tr("QRM-460 on port %1 (%2)").arg(unit.port()).arg(unit.device()));
    else
        tell(Ctl::tr("QRM-460 at %1").arg(unit.device()));
    co_return true;
}

Task<int> startAndConnect(params::PresetStore& store, UnitLink& unit, QString port) {
    // The store is prepared even if no unit is found.
    startingStore(store);
    const bool found = co_await connect(unit, std::move(port));
    co_return found ? ExitSuccess : ExitNoUnit;
}

// why must be non-null, since it is written on every failure.
bool checkWritable(const QString& path, QString* why) {
    // The check the save itself makes first, asked before any request is spent.
    const Result<> ready = transfer::checkConfigWritable(path);
    if (ready)
        return true;
    *why = Ctl::tr("cannot save to %1: %2; %3").arg(path, i18n::faultText(ready.failure()), adviceFor(ready));
    return false;
}

bool holdsConfigOrNothing(const QString& path) {
    const QFileInfo info(path);
    // A missing path or an empty regular file counts as nothing to overwrite. Anything else,
    // folders included, must parse and carry the configuration type line.
    if (!info.exists() || (info.isFile() && info.size() == 0))
        return true;
    transfer::ProfileDocument document;
    if (!transfer::readProfileFile(path, document))
        return false;
    return document.value(QLatin1String(transfer::kConfigSection), QLatin1String(transfer::kConfigTypeKey))
               .value_or(QString()) == QLatin1String(transfer::kConfigType);
}

QString saveAdvice(const Result<>& failed) {
    return adviceFor(failed);
}

Task<int> readUnit(UnitLink& unit, params::PresetStore& store, QString outcome) {
    // The block ends the progress bar before any message is printed, so a failure line never lands
    // inside the bar.
    transfer::SettingsTransfer transfer(unit.engine(), store);
    Result<> result;
    {
        const ProgressBar bar(unit.engine(), Ctl::tr("reading  "), transfer::kReadAllFrames);
        EndOf read{unit.engine(), std::bind_front(&transfer::SettingsTransfer::startRead, &transfer)};
        result = co_await read;
    }
    // framesSent after the read names the request where it stopped, for the messages below.
    const int frame = unit.engine().framesSent();
    switch (result.fault()) {
    case Fault::None:
        co_return ExitSuccess;
    case Fault::BadData:
        tell(Ctl::tr("the unit answered request %1 of %2 with a value that setting cannot hold; %3. "
                     "Switch the unit off and on, then try again.")
                 .arg(frame)
                 .arg(transfer::kReadAllFrames)
                 .arg(outcome));
        co_return ExitLinkLost;
    default:
        break;
    }
    // An ended connection and a silent unit get different advice, but every failure returns
    // ExitLinkLost.
    if (unit.connectionEnded()) {
        tell(Ctl::tr("the connection ended at request %1 of %2; %3. Check the device server and the "
                     "network, then run the command again.")
                 .arg(frame)
                 .arg(transfer::kReadAllFrames)
                 .arg(outcome));
        co_return ExitLinkLost;
    }
    tell(Ctl::tr("the unit stopped answering at request %1 of %2; %3. Check the unit's power and "
                 "cable, then run the command again.")
             .arg(frame)
             .arg(transfer::kReadAllFrames)
             .arg(outcome));
    co_return ExitLinkLost;
}

} // namespace qrm::ctl
