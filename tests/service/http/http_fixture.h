#pragma once

// A server on 127.0.0.1 with a handler that echoes what it was given, and raw clients that send exactly the
// bytes a test writes and read the answers as they come, so that every bound of the parser can be reached.

#include "service/http/http_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace qrm::service::testing {

struct Answer {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-case
    QByteArray body;

    QByteArray header(const QByteArray& lowerName) const {
        for (const auto& [name, value] : headers)
            if (name == lowerName)
                return value;
        return {};
    }
    QString errorCode() const { return QJsonDocument::fromJson(body).object().value("error").toString(); }
    QString message() const { return QJsonDocument::fromJson(body).object().value("message").toString(); }
};

// Cuts one whole answer off the front of `buffer`, or nothing while it is incomplete.
inline std::optional<Answer> takeAnswer(QByteArray& buffer) {
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    Answer answer;
    answer.status = lines.first().split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        answer.headers.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
    }
    const qsizetype length = answer.header("content-length").toLongLong();
    if (buffer.size() < end + 4 + length)
        return std::nullopt;
    answer.body = buffer.mid(end + 4, length);
    buffer.remove(0, end + 4 + length);
    return answer;
}

class Client {
public:
    // `from`: another loopback address to come from (127.0.0.2…), as a second machine would.
    explicit Client(quint16 port, const QHostAddress& from = {}) {
        if (!from.isNull())
            socket->bind(from);
        socket->connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(socket.get(), &QTcpSocket::readyRead, [this] { received += socket->readAll(); });
    }
    bool connected(int ms = 3000) {
        return QTest::qWaitFor([this] { return socket->state() == QAbstractSocket::ConnectedState; }, ms);
    }
    void send(const QByteArray& bytes) { socket->write(bytes); }
    std::optional<Answer> answer(int ms = 5000) {
        std::optional<Answer> got;
        (void)QTest::qWaitFor([&] { return (got = takeAnswer(received)).has_value(); }, ms);
        return got;
    }
    // The server closed the connection (and the client read all it sent).
    bool closedByServer(int ms = 5000) {
        return QTest::qWaitFor([this] { return socket->state() == QAbstractSocket::UnconnectedState; }, ms);
    }

    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray received;
};

inline QByteArray get(const QByteArray& path, const QByteArray& extraHeaders = {}) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

class HttpFixture : public ::testing::Test {
protected:
    void start(HttpServer::Options options = {}) {
        options.address = QHostAddress::LocalHost;
        options.port = 0;
        server = std::make_unique<HttpServer>(access);
        server->handler = [this](const HttpRequest& request, Reply reply) {
            requests.push_back(request);
            if (request.path == QLatin1String("/api/v1/later")) {
                later.push_back(std::move(reply));
                return;
            }
            HttpResponse response;
            response.contentType = "text/plain";
            response.body = request.method + ' ' + request.path.toUtf8() + ' ' +
                            roleName(request.role).toUtf8() + ' ' + request.body;
            reply(response);
        };
        const Result<> listening = server->listen(options);
        ASSERT_TRUE(listening.ok()) << listening.failure().message.toStdString();
    }

    std::unique_ptr<Client> client() {
        auto made = std::make_unique<Client>(server->port());
        EXPECT_TRUE(made->connected());
        return made;
    }

    // One request on a connection of its own.
    std::optional<Answer> ask(const QByteArray& request) {
        const std::unique_ptr<Client> c = client();
        c->send(request);
        return c->answer();
    }

    Access access;
    std::unique_ptr<HttpServer> server;
    std::vector<HttpRequest> requests;
    std::vector<Reply> later;
};

} // namespace qrm::service::testing
