#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace qrm::test {

// A free TCP port of 127.0.0.1, found by binding port 0; parallel tests never clash on a fixed number.
inline quint16 freeTcpPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// A real ser2net on 127.0.0.1 serving one device twice: raw TCP and RFC 2217.
class Ser2net {
public:
    static QString program() {
        return QStandardPaths::findExecutable(
            QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                        QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/local/bin")});
    }

    ~Ser2net() { stop(); }

    // Starts serving `device` and waits until the raw port accepts connections.
    void start(const QString& device) {
        ASSERT_FALSE(program().isEmpty())
            << "ser2net is not installed: the network tests need it (Debian package ser2net; scripts/deps "
               "installs it)";
        if (rawPort == 0) {
            rawPort = freeTcpPort();
            telnetPort = freeTcpPort();
        }
        device_ = device;
        // chardelay off: the unit's one-byte answers go out at once instead of after a gathering delay.
        const QString config = QStringLiteral("connection: &raw\n"
                                              "  accepter: tcp,127.0.0.1,%1\n"
                                              "  connector: serialdev,%3,9600n81,local\n"
                                              "  options:\n"
                                              "    chardelay: false\n"
                                              "connection: &telnet\n"
                                              "  accepter: telnet(rfc2217),tcp,127.0.0.1,%2\n"
                                              "  connector: serialdev,%3,9600n81,local\n"
                                              "  options:\n"
                                              "    chardelay: false\n")
                                   .arg(rawPort)
                                   .arg(telnetPort)
                                   .arg(device);
        QFile file(dir_.filePath(QStringLiteral("ser2net.yaml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(config.toUtf8());
        file.close();
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(program(), {QStringLiteral("-n"), QStringLiteral("-c"), file.fileName(),
                                   QStringLiteral("-P"), dir_.filePath(QStringLiteral("ser2net.pid"))});
        ASSERT_TRUE(process_.waitForStarted(5000)) << process_.errorString().toStdString();
        // Waits for both ports to listen, read from the kernel's table: a probing connection would open
        // the device, and the next client could find it still held while ser2net closes it.
        for (int attempt = 0; attempt < 250; ++attempt) {
            if (listening(rawPort) && listening(telnetPort))
                return;
            QTest::qWait(20);
        }
        FAIL() << "ser2net did not start listening on 127.0.0.1:" << rawPort << " and " << telnetPort;
    }

    static bool listening(quint16 port) {
        QFile table(QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly))
            return false;
        const QByteArray local =
            QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper().toLatin1();
        for (const QByteArray& line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && fields.at(1) == local && fields.at(3) == "0A")
                return true;
        }
        return false;
    }

    void stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Whether ser2net has the device open. It lets go of it only some time after a client leaves (when
    // its event loop has seen the end and the line has drained); a client of the other accepter that
    // comes before is told "Port's device already in use" and closed.
    bool holdsDevice() const {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(process_.processId()));
        const QFileInfoList entries =
            fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        return std::any_of(entries.begin(), entries.end(),
                           [this](const QFileInfo& fd) { return fd.symLinkTarget() == device_; });
    }

    // Waits until no client's session holds the device, so that the next client may use either accepter.
    [[nodiscard]] bool waitUntilDeviceFree() {
        return QTest::qWaitFor([this] { return !holdsDevice(); }, 5000);
    }

    QString raw() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(rawPort); }
    QString telnet() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(telnetPort); }

    quint16 rawPort = 0;
    quint16 telnetPort = 0;

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString device_;
};

} // namespace qrm::test
