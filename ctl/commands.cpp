/*
 * Carries out the command-line tool's commands: runCommand sends fleet options to runFleet, probes
 * the ports in place, and sends Read, Upload and Verify through unitCommand, whose coroutine
 * waitFor runs to its end. Each unit command checks or loads the file before connecting, connects,
 * and then reads or uploads. Every path ends in an exit code, with a message naming what was and
 * was not changed.
 */
#include "ctl/commands.h"

#include "ctl/console.h"
#include "ctl/fleet.h"
#include "ctl/progress_bar.h"
#include "ctl/setting_commands.h"
#include "ctl/steps.h"
#include "ctl/unit_link.h"
#include "i18n/fault_text.h"
#include "link/comm_log.h"
#include "link/connection_manager.h"
#include "link/port_map.h"
#include "transfer/config_file.h"
#include "transfer/settings_transfer.h"
#include "transfer/transfer_sequences.h"

#include <QFileInfo>
#include <algorithm>

namespace qrm::ctl {

namespace {

// Each bad line of the user's port list once, with its number, before the table that it changes.
void tellPortsConfProblems(const link::PortsConf& conf) {
    const QString path = link::portsConfPath();
    for (const link::PortsConfProblem& p : conf.problems) {
        // A positive line number ties the problem to one line; otherwise it concerns the whole
        // file.
        if (p.line > 0)
            tell(Ctl::tr("%1:%2: %3; the line is ignored").arg(path).arg(p.line).arg(i18n::faultText(p.why)));
        else
            tell(Ctl::tr("%1: %2; no port of it is used").arg(path, i18n::faultText(p.why)));
    }
}

int runPorts() {
    UnitLink unit;
    QList<PortReport> reports;
    const QString deviceHeading = Ctl::tr("device");
    // The device column starts as wide as its heading and grows to the longest device name, so the
    // rows line up.
    qsizetype deviceWidth = cellWidth(deviceHeading);
    // Read once for all twelve ports.
    const link::PortsConf conf = link::loadPortsConf();
    tellPortsConfProblems(conf);
    for (int n = link::ConnectionManager::FirstPort; n <= link::ConnectionManager::LastPort; ++n) {
        // Ports are probed one at a time, FirstPort through LastPort, each awaited before the
        // next.
        reports << waitFor(unit.probe(n, conf));
        deviceWidth = std::max(deviceWidth, cellWidth(reports.back().device));
    }
    printOut(Ctl::tr("port  %1  state").arg(padded(deviceHeading, deviceWidth)));
    bool found = false;
    for (const PortReport& r : reports) {
        QString state;
        // The checks run in order: absent, failing to open, opening with a reason, identified,
        // link fault, foreign model byte, silence. For example, a peer that sent a model byte and
        // then closed the connection is reported by its byte.
        if (r.device.isEmpty())
            state = Ctl::tr("not present");
        else if (!r.opens)
            state = Ctl::tr("does not open: ") + r.whyNot;
        else if (!r.whyNot.isEmpty())
            state = r.whyNot;
        else if (r.identified())
            state = Ctl::tr("opens; answers QRM-460");
        else if (r.peer && (r.peer->fault != Fault::ConnectionClosed || !r.modelByte))
            state = Ctl::tr("opens; no unit: %1").arg(i18n::faultText(*r.peer));
        else if (r.modelByte)
            state = Ctl::tr("opens; answers model byte %1 (not a QRM-460)")
                        .arg(link::CommLog::byteHex(*r.modelByte));
        else
            state = Ctl::tr("opens; no answer to the identification");
        // One identified port is enough to make the command succeed.
        found = found || r.identified();
        const QString device = r.device.isEmpty() ? QStringLiteral("-") : r.device;
        // The port number is right-aligned in four characters.
        printOut(QStringLiteral("%1  %2  %3").arg(r.port, 4).arg(padded(device, deviceWidth), state));
    }
    if (!found) {
        tell(Ctl::tr("no QRM-460 answered on any port; connect the unit and switch it on. Ports are "
                     "the com1 to com12 entries of %1, else the machine's serial devices.")
                 .arg(link::portDirectory()));
        // The table is printed even when no unit answered; only the exit code and hint differ.
        return ExitNoUnit;
    }
    return ExitSuccess;
}

Task<int> runRead(const CtlOptions& o) {
    // Before the 211 requests, not after them.
    if (QString why; !checkWritable(o.file, &why)) {
        tell(why + Ctl::tr(". Nothing was read."));
        co_return ExitBadFile;
    }
    // A save keeps whatever else a file holds: into a program or a document it would write a section.
    if (!holdsConfigOrNothing(o.file)) {
        tell(Ctl::tr("%1 exists and is not a QRM-460 configuration file; name a new file or one saved "
                     "by 'qrm460-ctl read' or the panel. Nothing was read, and %1 was not changed.")
                 .arg(o.file));
        co_return ExitBadFile;
    }
    params::PresetStore store;
    UnitLink unit;
    // Each step is awaited on a line of its own: GCC 12 destroys a task awaited inside a condition or a
    // co_return too early.
    const int connected = co_await startAndConnect(store, unit, o.port);
    if (connected != ExitSuccess)
        co_return connected;
    // Worded before reading, by whether the file exists yet, so a later failure says whether an
    // existing file was kept or none was written.
    const QString untouched = QFileInfo::exists(o.file) ? Ctl::tr("%1 was not changed").arg(o.file)
                                                        : Ctl::tr("%1 was not written").arg(o.file);
    const int read = co_await readUnit(unit, store, untouched);
    if (read != ExitSuccess)
        co_return read;
    // The read has succeeded by now, so this failure concerns the file alone and ends with
    // ExitBadFile.
    if (const Result<> saved = transfer::saveConfig(o.file, store); !saved) {
        tell(Ctl::tr("cannot save to %1: %2; the settings were read but not saved: %3, then read again.")
                 .arg(o.file, i18n::faultText(saved.failure()), saveAdvice(saved)));
        co_return ExitBadFile;
    }
    tell(Ctl::tr("saved all settings of the unit to %1").arg(o.file));
    co_return ExitSuccess;
}

Task<int> runUpload(const CtlOptions& o) {
    params::PresetStore store;
    startingStore(store);
    // The file is loaded before connecting, so a bad file fails without the unit being touched.
    if (const int rc = loadFile(o.file, store); rc != ExitSuccess)
        co_return rc;
    UnitLink unit;
    const bool found = co_await connect(unit, o.port);
    if (!found)
        co_return ExitNoUnit;
    transfer::SettingsTransfer transfer(unit.engine(), store);
    Result<> result;
    {
        // The bar lives only in this block, so it is gone before any message is printed.
        const ProgressBar bar(unit.engine(), Ctl::tr("uploading"), transfer::kUploadAllFrames);
        // The upload is started through startUpload on this transfer, and the await returns its
        // result.
        EndOf upload{unit.engine(), std::bind_front(&transfer::SettingsTransfer::startUpload, &transfer)};
        result = co_await upload;
    }
    if (!result) {
        // framesSent sets the message. When it equals kUploadAllFrames, every value was
        // acknowledged, kUploadAllFrames minus one of them, and only the closing request failed.
        const int frame = unit.engine().framesSent();
        // The closing frame is sent only after every value was acknowledged.
        if (frame == transfer::kUploadAllFrames)
            tell(Ctl::tr("the unit acknowledged all %1 values of %2, but not the closing request that "
                         "ends the upload; check the unit's power and cable, then upload again to be "
                         "sure it keeps them.")
                     .arg(transfer::kUploadAllFrames - 1)
                     .arg(o.file));
        else if (unit.connectionEnded())
            tell(Ctl::tr("the connection ended at request %1 of %2, so the unit now holds some new and "
                         "some old settings; check the device server and the network, then upload again.")
                     .arg(frame)
                     .arg(transfer::kUploadAllFrames));
        else
            tell(Ctl::tr("the unit stopped answering at request %1 of %2, so it now holds some new and "
                         "some old settings; check the unit's power and cable, then upload again.")
                     .arg(frame)
                     .arg(transfer::kUploadAllFrames));
        co_return ExitLinkLost;
    }
    tell(Ctl::tr("uploaded all settings of %1 to the unit").arg(o.file));
    co_return ExitSuccess;
}

Task<int> runVerify(const CtlOptions& o) {
    params::PresetStore fromFile;
    params::PresetStore fromUnit;
    startingStore(fromFile);
    startingStore(fromUnit);
    if (const int rc = loadFile(o.file, fromFile); rc != ExitSuccess)
        co_return rc;
    UnitLink unit;
    const bool found = co_await connect(unit, o.port);
    if (!found)
        co_return ExitNoUnit;
    const int read = co_await readUnit(unit, fromUnit, Ctl::tr("nothing was compared"));
    if (read != ExitSuccess)
        co_return read;

    const int differences = printDifferences(fromFile, fromUnit);
    // When the thread has a capture, the count of differences is also recorded in it.
    if (UnitCapture* capture = threadCapture())
        capture->differences = differences;
    // Zero differences is success; any other count ends with ExitDifferences.
    if (differences == 0) {
        tell(Ctl::tr("the unit holds every value of %1").arg(o.file));
        co_return ExitSuccess;
    }
    tell(Ctl::tr("%1 of %2 settings differ between %3 (left) and the unit (right); 'qrm460-ctl upload "
                 "%3' makes the unit match the file")
             .arg(differences)
             .arg(transfer::kConfigKeys - 1)
             .arg(o.file));
    co_return ExitDifferences;
}

} // namespace

int runCommand(const CtlOptions& options) {
    if (options.fleet())
        return runFleet(options);
    switch (options.command) {
    case Command::Ports:
        return runPorts();
    case Command::Read:
    case Command::Upload:
    case Command::Verify:
        // The three unit commands run as one coroutine, waited for here until it returns its code.
        return waitFor(unitCommand(options));
    case Command::Params:
        return runParams(options);
    case Command::Show:
        return runShow(options);
    case Command::Get:
        return runGet(options);
    case Command::Set:
        return runSet(options);
    case Command::Diff:
        return runDiff(options);
    }
    // Reached only when the command matches none of the cases.
    return ExitUsage;
}

Task<int> unitCommand(const CtlOptions& options) {
    switch (options.command) {
    case Command::Read:
        return runRead(options);
    case Command::Upload:
        return runUpload(options);
    // Every command other than Read and Upload runs the verification.
    default:
        return runVerify(options);
    }
}

} // namespace qrm::ctl
