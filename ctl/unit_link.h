#pragma once

#include "ctl/console.h"
#include "ctl/task.h"
#include "link/comm_log.h"
#include "link/link_port.h"
#include "link/port_map.h"
#include "link/transaction_engine.h"
#include "session/unit_session.h"

#include <QString>
#include <optional>

namespace qrm::ctl {

// What a port holds, as far as the tool can tell without changing anything on it.
struct PortReport {
    int port = 0;
    QString device; // empty when the port number maps to nothing
    bool opens = false;
    QString whyNot;               // why it does not open, or why it is of no use once open
    std::optional<int> modelByte; // answer to the identification; empty when none came
    std::optional<Failure> peer;  // what the peer showed when it is plainly no unit
    bool identified() const;
};

// The serial port and the transaction engine with default (real line) timings, for one run of the tool.
class UnitLink {
public:
    UnitLink() {
        // The pause after unmuting must not hold the other units of a fleet, which share this thread.
        engine_.setPauseOnTimer(true);
        QObject::connect(&engine_, &link::TransactionEngine::linkLossReporting,
                         [this] { messages_.linkLossReporting(); });
        QObject::connect(&engine_, &link::TransactionEngine::portLost, [this](const Failure& why) {
            if (engine_.linkUp() && !engine_.connecting() && why.fault != Fault::DeviceGone) {
                messages_.connectionLost(why);
                connectionEnded_ = true;
            }
        });
    }
    UnitLink(const UnitLink&) = delete;
    UnitLink& operator=(const UnitLink&) = delete;

    // Opens, configures and identifies one port, then closes it again. `conf`: the user's port list, read
    // once for all the ports probed.
    Task<PortReport> probe(int portNumber, const link::PortsConf& conf);

    // Finds the unit as the panel does (ports 1 to 12, the first to answer as a QRM-460) and keeps its port
    // open. On failure `problem` says what happened and what to do.
    bool connectByScan(QString* problem);
    // Opens, configures and identifies port N and keeps it open when it holds a QRM-460.
    Task<bool> connectToPort(int portNumber, QString* problem);
    // The same for a device path or a network address (tcp://HOST:PORT, rfc2217://HOST:PORT).
    Task<bool> connectToAddress(QString address, QString* problem);

    link::TransactionEngine& engine() { return engine_; }
    // The device server ended the connection of a connected link: the unit is not what failed.
    bool connectionEnded() const { return connectionEnded_; }
    // The port number the unit was found on; 0 before, and for an address given as such.
    int port() const { return portNumber_; }
    QString device() const { return port_.path(); }

private:
    bool connectionEnded_ = false;
    // Tries one open port: configure, identify. Leaves the port open.
    Task<bool> identifyOpenPort(PortReport& report);
    // After the open: identifies, and keeps the port when it holds a QRM-460. `where` names the port.
    Task<bool> keepIfQrm460(PortReport& report, QString where, QString* problem);

    StderrMessages messages_;
    session::UnitSession session_{messages_};
    link::LinkPort& port_{session_.port()};
    link::TransactionEngine& engine_{session_.engine()};
    int portNumber_ = 0;
};

// Why a port that maps to `device` failed to open, in words an installer can act on.
QString openFailure(const QString& device, const Failure& failure);

} // namespace qrm::ctl
