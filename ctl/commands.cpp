#include "ctl/commands.h"

#include "ctl/console.h"
#include "ctl/progress_bar.h"
#include "ctl/unit_link.h"
#include "link/connection_manager.h"
#include "link/port_map.h"
#include "params/factory_defaults.h"
#include "transfer/config_file.h"
#include "transfer/settings_transfer.h"
#include "transfer/transfer_sequences.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace qrm::ctl {

using transfer::TransferResult;

namespace {

// What the panel holds before any transfer: the addresses of every slot and the factory values.
bool startingStore(params::PresetStore& store) {
    QString error;
    if (!params::LoadParamAddresses(store, params::tableTag, &error)) {
        tell(QStringLiteral("the built-in parameter table is broken (%1); reinstall qrm460-ctl").arg(error));
        return false;
    }
    params::LoadFactoryDefaults(store);
    return true;
}

// The whole file is checked before anything is sent, so a bad file never leaves the unit half written.
int loadFile(const QString& path, params::PresetStore& store) {
    const QFileInfo info(path);
    if (!info.exists()) {
        tell(QStringLiteral("%1 does not exist; give the path of a configuration file saved by "
                            "'qrm460-ctl read' or the panel")
                 .arg(path));
        return ExitBadFile;
    }
    transfer::ProfileDocument document;
    if (transfer::ProfileStatus read = transfer::readProfileFile(path, document); !read) {
        tell(read.message + QStringLiteral("; check the name and the file's permissions"));
        return ExitBadFile;
    }
    const transfer::ImportOutcome outcome = transfer::importConfig(document, store);
    switch (outcome.status) {
    case transfer::ImportStatus::Imported:
        return ExitSuccess;
    case transfer::ImportStatus::WrongModel:
        tell(QStringLiteral("%1 is not a QRM-460 configuration file: its section [%2] has no line %3=%4; "
                            "give a file saved by 'qrm460-ctl read' or the panel. Nothing was sent.")
                 .arg(path, QLatin1String(transfer::kConfigSection), QLatin1String(transfer::kConfigTypeKey),
                      QLatin1String(transfer::kConfigType)));
        return ExitBadFile;
    case transfer::ImportStatus::BadData:
    case transfer::ImportStatus::Unreadable:
        break;
    }
    const QString text =
        document.value(QLatin1String(transfer::kConfigSection), outcome.detail).value_or(QString());
    tell(QStringLiteral("%1: the value \"%2\" of %3 is not one its setting can take (bank values 0 to 255; "
                        "INPUTSELECT 0 to 2; EX, MUTE, LOCK a number; volumes 0 to 80; modes 0 to 5, effect "
                        "0 to 7); correct that line and try again. Nothing was sent.")
             .arg(path, text, outcome.detail));
    return ExitBadFile;
}

// Finds the unit on the given port, or as the panel does when none is given.
bool connect(UnitLink& unit, int port) {
    QString problem;
    const bool found = port ? unit.connectToPort(port, &problem) : unit.connectByScan(&problem);
    if (!found) {
        tell(problem);
        return false;
    }
    tell(QStringLiteral("QRM-460 on port %1 (%2)").arg(unit.port()).arg(unit.device()));
    return true;
}

// The read of all settings; on failure says so, with what became of `outcome`.
int readUnit(UnitLink& unit, params::PresetStore& store, const QString& outcome) {
    transfer::SettingsTransfer transfer(unit.engine(), store);
    TransferResult result = TransferResult::Ok;
    {
        const ProgressBar bar(unit.engine(), QStringLiteral("reading  "), transfer::kReadAllFrames);
        result = transfer.ReadAllSettings();
    }
    const int frame = unit.engine().framesSent();
    switch (result) {
    case TransferResult::Ok:
        return ExitSuccess;
    case TransferResult::BadData:
        tell(QStringLiteral("the unit answered request %1 of %2 with a value that setting cannot hold; %3. "
                            "Switch the unit off and on, then try again.")
                 .arg(frame)
                 .arg(transfer::kReadAllFrames)
                 .arg(outcome));
        return ExitLinkLost;
    case TransferResult::LinkLost:
    case TransferResult::NotConnected:
        break;
    }
    tell(QStringLiteral("the unit stopped answering at request %1 of %2; %3. Check the unit's power and "
                        "cable, then run the command again.")
             .arg(frame)
             .arg(transfer::kReadAllFrames)
             .arg(outcome));
    return ExitLinkLost;
}

int runPorts() {
    UnitLink unit;
    QList<PortReport> reports;
    qsizetype deviceWidth = 6;
    for (int n = link::ConnectionManager::FirstPort; n <= link::ConnectionManager::LastPort; ++n) {
        reports << unit.probe(n);
        deviceWidth = std::max(deviceWidth, reports.back().device.size());
    }
    printOut(QStringLiteral("port  %1  state").arg(QStringLiteral("device"), -int(deviceWidth)));
    bool found = false;
    for (const PortReport& r : reports) {
        QString state;
        if (r.device.isEmpty())
            state = QStringLiteral("not present");
        else if (!r.opens)
            state = QStringLiteral("does not open: ") + r.whyNot;
        else if (!r.whyNot.isEmpty())
            state = r.whyNot;
        else if (r.identified())
            state = QStringLiteral("opens; answers QRM-460");
        else if (r.modelByte)
            state = QStringLiteral("opens; answers model byte %1 (not a QRM-460)")
                        .arg(QString::number(*r.modelByte, 16).rightJustified(2, QLatin1Char('0')).toUpper());
        else
            state = QStringLiteral("opens; no answer to the identification");
        found = found || r.identified();
        const QString device = r.device.isEmpty() ? QStringLiteral("-") : r.device;
        printOut(QStringLiteral("%1  %2  %3").arg(r.port, 4).arg(device, -int(deviceWidth)).arg(state));
    }
    if (!found) {
        tell(QStringLiteral("no QRM-460 answered on any port; connect the unit and switch it on. Ports are "
                            "the com1 to com12 entries of %1, else the machine's serial devices.")
                 .arg(link::portDirectory()));
        return ExitNoUnit;
    }
    return ExitSuccess;
}

int runRead(const CtlOptions& o) {
    const QFileInfo target(o.file);
    if (target.isDir() || !target.absoluteDir().exists()) {
        tell(QStringLiteral("cannot save to %1: %2; name a file in an existing folder")
                 .arg(o.file, target.isDir() ? QStringLiteral("it is a folder")
                                             : QStringLiteral("its folder does not exist")));
        return ExitBadFile;
    }
    params::PresetStore store;
    if (!startingStore(store))
        return ExitBadFile;
    UnitLink unit;
    if (!connect(unit, o.port))
        return ExitNoUnit;
    const QString untouched = target.exists() ? QStringLiteral("%1 was not changed").arg(o.file)
                                              : QStringLiteral("%1 was not written").arg(o.file);
    if (const int rc = readUnit(unit, store, untouched); rc != ExitSuccess)
        return rc;
    if (const transfer::ProfileStatus saved = transfer::saveConfig(o.file, store); !saved) {
        tell(saved.message + QStringLiteral("; the settings were read but not saved. Free some space or "
                                            "choose another file, then read again."));
        return ExitBadFile;
    }
    tell(QStringLiteral("saved all settings of the unit to %1").arg(o.file));
    return ExitSuccess;
}

int runUpload(const CtlOptions& o) {
    params::PresetStore store;
    if (!startingStore(store))
        return ExitBadFile;
    if (const int rc = loadFile(o.file, store); rc != ExitSuccess)
        return rc;
    UnitLink unit;
    if (!connect(unit, o.port))
        return ExitNoUnit;
    transfer::SettingsTransfer transfer(unit.engine(), store);
    TransferResult result = TransferResult::Ok;
    {
        const ProgressBar bar(unit.engine(), QStringLiteral("uploading"), transfer::kUploadAllFrames);
        result = transfer.UploadAllSettings();
    }
    if (result != TransferResult::Ok) {
        tell(QStringLiteral("the unit stopped answering at request %1 of %2, so it now holds some new and "
                            "some old settings; check the unit's power and cable, then upload again.")
                 .arg(unit.engine().framesSent())
                 .arg(transfer::kUploadAllFrames));
        return ExitLinkLost;
    }
    tell(QStringLiteral("uploaded all settings of %1 to the unit").arg(o.file));
    return ExitSuccess;
}

int runVerify(const CtlOptions& o) {
    params::PresetStore fromFile;
    params::PresetStore fromUnit;
    if (!startingStore(fromFile) || !startingStore(fromUnit))
        return ExitBadFile;
    if (const int rc = loadFile(o.file, fromFile); rc != ExitSuccess)
        return rc;
    UnitLink unit;
    if (!connect(unit, o.port))
        return ExitNoUnit;
    if (const int rc = readUnit(unit, fromUnit, QStringLiteral("nothing was compared")); rc != ExitSuccess)
        return rc;

    const std::vector<transfer::ProfileEntry> expected = transfer::configEntries(fromFile);
    const std::vector<transfer::ProfileEntry> actual = transfer::configEntries(fromUnit);
    int differences = 0;
    for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
        if (expected[i].second == actual[i].second)
            continue;
        if (differences++ == 0)
            printOut(QStringLiteral("key          file  unit"));
        printOut(QStringLiteral("%1 %2 %3")
                     .arg(expected[i].first, -12)
                     .arg(expected[i].second, -5)
                     .arg(actual[i].second));
    }
    if (differences == 0) {
        tell(QStringLiteral("the unit holds every value of %1").arg(o.file));
        return ExitSuccess;
    }
    tell(QStringLiteral("%1 of %2 values differ between %3 and the unit; 'qrm460-ctl upload %3' makes the "
                        "unit match the file")
             .arg(differences)
             .arg(transfer::kConfigKeys)
             .arg(o.file));
    return ExitDifferences;
}

} // namespace

int runCommand(const CtlOptions& options) {
    switch (options.command) {
    case Command::Ports:
        return runPorts();
    case Command::Read:
        return runRead(options);
    case Command::Upload:
        return runUpload(options);
    case Command::Verify:
        return runVerify(options);
    }
    return ExitUsage;
}

} // namespace qrm::ctl
