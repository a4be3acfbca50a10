#pragma once

#include "link/comm_log.h"
#include "link/link_port.h"
#include "link/transaction_engine.h"
#include "sim/pty_unit.h"
#include "tests/support/recording_messages.h"
#include "tests/support/why.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace qrm::test {

// A private port directory, so scans see only the units a test puts there (never a real device).
class PortDirectory {
public:
    PortDirectory() {
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", root_.path().toLocal8Bit());
        QDir(root_.path()).mkdir(QStringLiteral("qrm460"));
        QFile::setPermissions(path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Every port is taken by a dangling entry unless a test places a unit on it.
        for (int n = 1; n <= 12; ++n)
            link(n, root_.path() + QStringLiteral("/absent%1").arg(n));
    }
    ~PortDirectory() { qputenv("XDG_RUNTIME_DIR", oldRuntime_); }
    QString path() const { return root_.path() + QStringLiteral("/qrm460"); }
    void link(int n, const QString& target) {
        const QString entry = path() + QStringLiteral("/com%1").arg(n);
        QFile::remove(entry);
        QFile::link(target, entry);
    }
    sim::PtyUnit& placeUnit(int n, sim::UnitOptions options = {}) {
        auto unit = std::make_unique<sim::PtyUnit>(options);
        QString error;
        EXPECT_TRUE(unit->open(&error)) << error.toStdString();
        unit->setPacing(false);
        link(n, unit->devicePath());
        units_.push_back(std::move(unit));
        return *units_.back();
    }

private:
    QTemporaryDir root_;
    QByteArray oldRuntime_;
    std::vector<std::unique_ptr<sim::PtyUnit>> units_;
};

// $XDG_CONFIG_HOME in a temporary folder for the life of the object, with a ports.conf of one's own.
class ConfigHome {
public:
    ConfigHome() {
        old_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
        QDir(dir_.path()).mkpath(QStringLiteral("qrm460"));
    }
    ~ConfigHome() { qputenv("XDG_CONFIG_HOME", old_); }
    void writePorts(const QString& text) {
        QFile f(dir_.path() + QStringLiteral("/qrm460/ports.conf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
};

inline link::LinkTiming shortTiming() {
    link::LinkTiming t;
    t.connectTimeoutMs = 150;
    t.replyTimeoutMs = 300;
    t.zeroPauseMs = 300;
    t.firstScanMs = 10;
    t.scanIntervalMs = 100;
    t.wrongModelPauseMs = 50;
    t.keepAliveMs = 250;
    t.watchdogMs = 150;
    return t;
}

} // namespace qrm::test
