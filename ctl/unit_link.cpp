/*
 * Finds a QRM-460 on a port and keeps it open. Each path opens the port and configures it. It then
 * sends one identification request with the engine in the identifying state and records any model
 * byte in a PortReport. Only a matching byte marks the link up and connected. Any other result
 * closes the port, and the report's fields are turned into a sentence, chosen in a fixed order of
 * what it says about the cause. A scan goes through a ConnectionManager instead, and its signals
 * record which ports opened and which failed, so the failure can be worded.
 */
#include "ctl/unit_link.h"

#include "ctl/ctl_text.h"
#include "i18n/fault_text.h"
#include "link/comm_log.h"
#include "link/connection_manager.h"
#include "link/port_map.h"

#include <QFileInfo>
#include <QMap>

#include <algorithm>

namespace qrm::ctl {

using link::ConnectionManager;

namespace {

// Worded when used, not at start-up: the translation is installed only once main() runs.
QString seePorts() {
    return Ctl::tr("'qrm460-ctl ports' shows what each port holds");
}

} // namespace

bool PortReport::identified() const {
    return modelByte == protocol::Model;
}

QString openFailure(const QString& device, const Failure& failure) {
    const QFileInfo entry(device);
    if (entry.isSymLink() && !entry.exists())
        return Ctl::tr("it leads to %1, which does not exist").arg(entry.symLinkTarget());
    if (failure.fault == Fault::NoSuchPort)
        return Ctl::tr("no such device");
    return i18n::faultText(failure);
}

Task<bool> UnitLink::identifyOpenPort(PortReport& report) {
    // A failed configuration leaves the port open. probe and keepIfQrm460 close it afterwards.
    if (!port_.ConfigurePort()) {
        report.whyNot = Ctl::tr("opens, but cannot be set to 9600 baud 8N1");
        co_return false;
    }
    // The identification of a scan: a short wait, and silence is no error of the link.
    engine_.setState(link::LinkState::Identifying);
    const link::Outcome identified = co_await OutcomeOf{engine_, protocol::identify()};
    if (identified.answered())
        report.modelByte = identified.value;
    // The state goes back to Down whatever the answer was. Only keepIfQrm460 raises the link, and
    // only after a match.
    engine_.setState(link::LinkState::Down);
    // The peer's failure is recorded only when the unit was not identified. keepIfQrm460 reads it
    // to tell a server's refusal from silence.
    if (!report.identified())
        report.peer = port_.peerNotAUnit();
    co_return report.identified();
}

Task<PortReport> UnitLink::probe(int portNumber, const link::PortsConf& conf) {
    PortReport report;
    report.port = portNumber;
    report.device = link::portAddressForPort(portNumber, conf);
    // A port number that maps to no device returns a report with opens false, and no open is
    // attempted.
    if (report.device.isEmpty())
        co_return report;
    const Result<> opened = port_.OpenPort(portNumber, conf);
    report.opens = opened.ok();
    if (report.opens)
        co_await identifyOpenPort(report);
    else
        report.whyNot = openFailure(report.device, opened.failure());
    // This runs on every path after the open attempt, including a failed one, so a probe never
    // leaves the port held.
    port_.ClosePort();
    co_return report;
}

Task<bool> UnitLink::connectToPort(int portNumber, QString* problem) {
    PortReport report;
    report.port = portNumber;
    // The user's port list is read again on each call, so edits to it count from the next connect.
    const link::PortsConf conf = link::loadPortsConf();
    report.device = link::portAddressForPort(portNumber, conf);
    if (report.device.isEmpty()) {
        *problem = Ctl::tr("port %1 does not exist: there is no com%1 in %2 and fewer than %1 serial "
                           "devices; plug in the adapter or start the unit simulator on that port")
                       .arg(portNumber)
                       .arg(link::portDirectory());
        co_return false;
    }
    // If the open fails, `problem` names the port number, the device and the reason, and no
    // identification is sent.
    if (const Result<> opened = port_.OpenPort(portNumber, conf); !opened) {
        *problem = Ctl::tr("port %1 (%2) does not open: %3; %4")
                       .arg(portNumber)
                       .arg(report.device, openFailure(report.device, opened.failure()), seePorts());
        co_return false;
    }
    const QString where = Ctl::tr("port %1 (%2)").arg(portNumber).arg(report.device);
    const bool kept = co_await keepIfQrm460(report, where, problem);
    // The port number is stored only on success. connectToAddress never stores one, so port()
    // stays 0 for an address.
    if (kept)
        portNumber_ = portNumber;
    co_return kept;
}

Task<bool> UnitLink::connectToAddress(QString address, QString* problem) {
    PortReport report;
    report.device = address;
    if (const Result<> opened = port_.openPath(address); !opened) {
        *problem = Ctl::tr("%1 does not open: %2").arg(address, openFailure(address, opened.failure()));
        co_return false;
    }
    const bool kept = co_await keepIfQrm460(report, address, problem);
    co_return kept;
}

// The first matching cause wins. A configuration failure comes first, then a server that closed
// with no answer, then any other peer fault, then a wrong model byte, then silence. For example, a
// peer fault of ConnectionClosed together with a model byte skips the second and third branches
// and reports the wrong byte.
Task<bool> UnitLink::keepIfQrm460(PortReport& report, QString where, QString* problem) {
    const bool identified = co_await identifyOpenPort(report);
    if (identified) {
        // The link is raised only here, after a matching identification, and the port stays open
        // for the transfer.
        engine_.setLinkUp(true);
        engine_.setStatus(link::LinkStatus::Connected);
        co_return true;
    }
    // Closed before the failure is worded, so a failed connect holds no port.
    port_.ClosePort();
    if (!report.whyNot.isEmpty())
        *problem = Ctl::tr("%1 %2; check that it is a serial port").arg(where, report.whyNot);
    else if (report.peer && report.peer->fault == Fault::ConnectionClosed && !report.modelByte)
        *problem = Ctl::tr("the device server at %1 closed the connection without answering the "
                           "identification; is another program using that port?")
                       .arg(where);
    else if (report.peer && report.peer->fault != Fault::ConnectionClosed)
        *problem = Ctl::tr("%1 is not a QRM-460 port: %2").arg(where, i18n::faultText(*report.peer));
    else if (report.modelByte)
        *problem = Ctl::tr("the device on %1 answers the identification with model byte %2, not the "
                           "QRM-460's %3; this tool works with the QRM-460 only")
                       .arg(where, link::CommLog::byteHex(*report.modelByte),
                            link::CommLog::byteHex(protocol::Model));
    else
        *problem = Ctl::tr("nothing on %1 answered the identification request; check that the unit is "
                           "switched on and its cable is on this port")
                       .arg(where);
    co_return false;
}

// The manager lives only for this call, and the two lambdas capture locals that end with it.
bool UnitLink::connectByScan(QString* problem) {
    // Only for finding the unit: once found, each request of a transfer checks the link by itself, so the
    // manager's keep-alive has nothing to add.
    ConnectionManager manager(engine_);
    QList<int> opened;
    QMap<int, Failure> failed;
    QObject::connect(&manager, &ConnectionManager::portTried, [&opened](int n) { opened << n; });
    QObject::connect(&manager, &ConnectionManager::portFailed,
                     [&failed](int n, const Failure& why) { failed.insert(n, why); });
    if (manager.ScanPorts()) {
        portNumber_ = manager.connectedPort();
        return true;
    }
    // There are three outcomes. No port opened; every opened port reported a failure; or at least
    // one opened port gave no usable answer. For example, if ports 3 and 5 opened and only port 3
    // is in `failed`, the third branch lists "3, 5".
    if (opened.isEmpty()) {
        *problem = Ctl::tr("no QRM-460 found: none of ports 1 to 12 opens; connect the unit (or start "
                           "the unit simulator), and %1")
                       .arg(seePorts());
    } else if (std::all_of(opened.begin(), opened.end(), [&](int n) { return failed.contains(n); })) {
        // Every port that opened showed what it is (a server's text, a closed connection…): that, not the
        // unit's power, is what to look at.
        QStringList seen;
        // Each opened port is listed with its own fault text, in the order the scan tried them.
        for (int n : opened)
            seen << Ctl::tr("port %1: %2").arg(n).arg(i18n::faultText(failed.value(n)));
        *problem = Ctl::tr("no QRM-460 found: %1; the other ports do not open; %2")
                       .arg(seen.join(QStringLiteral("; ")), seePorts());
    } else {
        QStringList numbers;
        for (int n : opened)
            numbers << QString::number(n);
        *problem = (opened.size() > 1
                        ? Ctl::tr("no QRM-460 found: no QRM-460 answered on ports %1 (the other ports do not "
                                  "open); check that the unit is switched on and its cable plugged in; %2")
                        : Ctl::tr("no QRM-460 found: no QRM-460 answered on port %1 (the other ports do not "
                                  "open); check that the unit is switched on and its cable plugged in; %2"))
                       .arg(numbers.join(QStringLiteral(", ")), seePorts());
    }
    return false;
}

} // namespace qrm::ctl
