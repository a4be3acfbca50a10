#include "http_fixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace qrm::service::testing {
namespace {

struct Frame {
    bool fin = true;
    int opcode = 0;
    QByteArray payload;
    int closeCode() const {
        return payload.size() >= 2 ? (quint8(payload[0]) << 8) | quint8(payload[1]) : -1;
    }
};

QByteArray clientFrame(int opcode, const QByteArray& payload, bool fin = true, quint64 claimedLength = 0) {
    QByteArray out;
    out.append(static_cast<char>((fin ? 0x80 : 0) | opcode));
    const quint64 length = claimedLength ? claimedLength : static_cast<quint64>(payload.size());
    if (length < 126) {
        out.append(static_cast<char>(0x80 | length));
    } else if (length <= 0xffff) {
        out.append(static_cast<char>(0x80 | 126));
        out.append(static_cast<char>(length >> 8));
        out.append(static_cast<char>(length & 0xff));
    } else {
        out.append(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(static_cast<char>((length >> shift) & 0xff));
    }
    const QByteArray mask = "\x12\x34\x56\x78";
    out.append(mask);
    for (qsizetype i = 0; i < payload.size(); ++i)
        out.append(static_cast<char>(payload[i] ^ mask[i % 4]));
    return out;
}

std::optional<Frame> takeFrame(QByteArray& buffer) {
    if (buffer.size() < 2)
        return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(buffer.constData());
    quint64 length = b[1] & 0x7f;
    qsizetype header = 2;
    if (length == 126) {
        if (buffer.size() < 4)
            return std::nullopt;
        length = (quint64(b[2]) << 8) | b[3];
        header = 4;
    } else if (length == 127) {
        if (buffer.size() < 10)
            return std::nullopt;
        length = 0;
        for (int i = 2; i < 10; ++i)
            length = (length << 8) | b[i];
        header = 10;
    }
    if (buffer.size() < header + static_cast<qsizetype>(length))
        return std::nullopt;
    Frame frame{(b[0] & 0x80) != 0, b[0] & 0x0f, buffer.mid(header, static_cast<qsizetype>(length))};
    EXPECT_EQ(b[1] & 0x80, 0) << "a server's frames are not masked";
    buffer.remove(0, header + static_cast<qsizetype>(length));
    return frame;
}

class EventClient : public Client {
public:
    explicit EventClient(quint16 port, const QByteArray& key = "dGhlIHNhbXBsZSBub25jZQ==") : Client(port) {
        if (!connected())
            return;
        send(
            "GET /api/v1/events HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: keep-alive, "
            "Upgrade\r\nSec-WebSocket-Key: " +
            key + "\r\nSec-WebSocket-Version: 13\r\nOrigin: http://127.0.0.1\r\n\r\n");
        handshake = answer();
    }
    std::optional<Frame> frame(int ms = 5000) {
        std::optional<Frame> got;
        (void)QTest::qWaitFor([&] { return (got = takeFrame(received)).has_value(); }, ms);
        return got;
    }
    std::optional<Answer> handshake;
};

class WebSocketFixture : public HttpFixture {
protected:
    void requireTokens() {
        ASSERT_TRUE(dir.isValid());
        const Result<QByteArray> made = Access::addToken(dir.filePath("tokens.conf"), Role::Staff);
        ASSERT_TRUE(made.ok());
        token = *made;
        ASSERT_TRUE(access.load(dir.filePath("tokens.conf")).ok());
    }
    void start(HttpServer::Options options = {}) {
        HttpFixture::start(options);
        QObject::connect(server.get(), &HttpServer::eventClientJoined,
                         [this](quint64 id) { joined.push_back(id); });
    }
    QTemporaryDir dir;
    QByteArray token;
    std::vector<quint64> joined;
};

TEST_F(WebSocketFixture, HandshakeThenEveryBroadcastReachesEveryClient) {
    start();
    EventClient one(server->port());
    EventClient two(server->port(), "AAAAAAAAAAAAAAAAAAAAAA==");
    ASSERT_TRUE(one.handshake && two.handshake);
    EXPECT_EQ(one.handshake->status, 101);
    EXPECT_EQ(one.handshake->header("upgrade"), "websocket");
    // The example of RFC 6455.
    EXPECT_EQ(one.handshake->header("sec-websocket-accept"), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    ASSERT_TRUE(QTest::qWaitFor([this] { return joined.size() == 2; }, 3000));
    EXPECT_EQ(server->eventClients(), 2);
    EXPECT_EQ(server->eventClientRole(joined[0]), Role::Technician);

    server->sendTo(joined[0], R"({"type":"hello"})");
    const QByteArray big(70000, 'b'); // the 64-bit length form
    server->broadcast(R"({"type":"room"})");
    server->broadcast(big);
    for (EventClient* c : {&one, &two}) {
        if (c == &one) {
            const std::optional<Frame> hello = c->frame();
            ASSERT_TRUE(hello);
            EXPECT_EQ(hello->payload, R"({"type":"hello"})");
        }
        const std::optional<Frame> room = c->frame();
        ASSERT_TRUE(room);
        EXPECT_EQ(room->opcode, 1);
        EXPECT_TRUE(room->fin);
        EXPECT_EQ(room->payload, R"({"type":"room"})");
        const std::optional<Frame> large = c->frame();
        ASSERT_TRUE(large);
        EXPECT_EQ(large->payload, big);
    }
}

TEST_F(WebSocketFixture, PingIsAnsweredAndTheCloseHandshakeEndsTheConnection) {
    start();
    EventClient c(server->port());
    ASSERT_TRUE(c.handshake);
    c.send(clientFrame(0x9, "are you there"));
    const std::optional<Frame> pong = c.frame();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->opcode, 0xA);
    EXPECT_EQ(pong->payload, "are you there");

    c.send(clientFrame(0x8, QByteArray("\x03\xe8", 2) + "bye"));
    const std::optional<Frame> close = c.frame();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->opcode, 0x8);
    EXPECT_EQ(close->closeCode(), 1000);
    EXPECT_TRUE(c.closedByServer());
    EXPECT_TRUE(QTest::qWaitFor([this] { return server->eventClients() == 0; }, 3000));
}

TEST_F(WebSocketFixture, TheFirstMessageMustBeAValidToken) {
    requireTokens();
    HttpServer::Options options;
    options.tokenTimeoutMs = 400;
    start(options);

    // Right, and sent in two fragments.
    EventClient right(server->port());
    ASSERT_TRUE(right.handshake);
    EXPECT_EQ(right.handshake->status, 101);
    const QByteArray message = R"({"token": ")" + token + R"("})";
    right.send(clientFrame(0x1, message.left(5), false));
    right.send(clientFrame(0x9, "between")); // a control frame may come between fragments
    right.send(clientFrame(0x0, message.mid(5)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return joined.size() == 1; }, 3000));
    EXPECT_EQ(server->eventClientRole(joined[0]), Role::Staff);

    EventClient wrong(server->port());
    ASSERT_TRUE(wrong.handshake);
    wrong.send(clientFrame(0x1, R"({"token": "guess"})"));
    const std::optional<Frame> refused = wrong.frame();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->opcode, 0x8);
    EXPECT_EQ(refused->closeCode(), 4401);
    EXPECT_TRUE(wrong.closedByServer());

    EventClient silent(server->port());
    ASSERT_TRUE(silent.handshake);
    const std::optional<Frame> timedOut = silent.frame(3000);
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(timedOut->closeCode(), 1008);

    // Only the joined client hears the events.
    server->broadcast("news");
    std::optional<Frame> pong = right.frame();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->opcode, 0xA);
    const std::optional<Frame> news = right.frame();
    ASSERT_TRUE(news);
    EXPECT_EQ(news->payload, "news");
    EXPECT_EQ(joined.size(), 1u);

    // A wrong token counts as a guess: after more than ten, even the right one is held off.
    for (int i = 0; i < 10; ++i)
        access.check("guess", QHostAddress::LocalHost);
    EventClient late(server->port());
    ASSERT_TRUE(late.handshake);
    EXPECT_EQ(late.handshake->status, 429);
}

TEST_F(WebSocketFixture, BadFramesCloseWithTheirCode) {
    start();
    struct Case {
        const char* name;
        QByteArray bytes;
        int code;
    };
    const std::vector<Case> cases = {
        {"frame over 64 KiB", clientFrame(0x1, QByteArray(70000, 'x')), 1009},
        {"claimed length over 64 KiB", clientFrame(0x1, {}, true, 1ull << 40), 1009},
        {"fragments over 64 KiB",
         clientFrame(0x1, QByteArray(40000, 'x'), false) + clientFrame(0x0, QByteArray(40000, 'x')), 1009},
        {"unmasked", QByteArray("\x81\x02hi", 4), 1002},
        {"continuation without start", clientFrame(0x0, "x"), 1002},
        {"not UTF-8", clientFrame(0x1, "\xff\xfe"), 1007},
        {"binary", clientFrame(0x2, "\x01"), 1003},
        {"long ping", clientFrame(0x9, QByteArray(126, 'p')), 1002},
        {"close reason not UTF-8", clientFrame(0x8, QByteArray("\x03\xe8\xc3\x28", 4)), 1007},
        {"close code 1012, restarting", clientFrame(0x8, QByteArray("\x03\xf4", 2)), 1012},
        {"close code 1013, try later", clientFrame(0x8, QByteArray("\x03\xf5", 2) + "later"), 1013},
        {"close code 1014, bad gateway", clientFrame(0x8, QByteArray("\x03\xf6", 2)), 1014},
        {"close code 1015, never on the wire", clientFrame(0x8, QByteArray("\x03\xf7", 2)), 1002},
        {"close code 1005, never on the wire", clientFrame(0x8, QByteArray("\x03\xed", 2)), 1002},
        {"close code 4000, an application's", clientFrame(0x8, QByteArray("\x0f\xa0", 2) + "ok"), 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventClient client(server->port());
        ASSERT_TRUE(client.handshake);
        client.send(c.bytes);
        const std::optional<Frame> close = client.frame();
        ASSERT_TRUE(close);
        EXPECT_EQ(close->opcode, 0x8);
        EXPECT_EQ(close->closeCode(), c.code);
        EXPECT_TRUE(client.closedByServer());
    }
}

TEST_F(WebSocketFixture, TheKeyMustBeSixteenBytesInBase64) {
    start();
    const std::vector<std::pair<QByteArray, int>> cases = {
        {"AAAAAAAAAAAAAAAAAAAAAA==", 101},     {"x3JJHMbDL1EzLkh9GBhXDw==", 101},
        {"AAAAAAAAAAAAAAAAAAAAAA", 400},       // no padding
        {"AAAAAAAAAAAAAAAAAAAAAAAA", 400},     // 18 bytes
        {"AAAAAAAAAAAAAAAAAAAAA===", 400},     // 15 bytes
        {"AAAAAAAAAAAAAAAAAAAAAAA=", 400},     // 17 bytes
        {"AAAAAAAAAAAAAAAAAAAA-_==", 400},     // the URL alphabet
        {"AAAAAAAAAA AAAAAAAAAAA==", 400},     // a blank inside
        {"AAAAAAAAAAAAAAAAAAAAAA==AAAA", 400}, // more after the padding
        {"!!!!!!!!!!!!!!!!!!!!!!==", 400},     {"x", 400},
    };
    for (const auto& [key, status] : cases) {
        SCOPED_TRACE(key.constData());
        EventClient client(server->port(), key);
        ASSERT_TRUE(client.handshake);
        EXPECT_EQ(client.handshake->status, status);
    }
}

TEST_F(WebSocketFixture, SlowClientsTogetherAreBoundedTheOneWithMostUnsentClosedFirst) {
    HttpServer::Options options;
    options.maxQueuedBytes = 1024 * 1024 * 1024; // each alone would be let grow far
    options.maxQueuedTotal = 512 * 1024;
    start(options);
    EventClient reader(server->port());
    EventClient stuck(server->port(), "AAAAAAAAAAAAAAAAAAAAAA==");
    EventClient lagging(server->port(), "BBBBBBBBBBBBBBBBBBBBBB==");
    ASSERT_TRUE(reader.handshake && stuck.handshake && lagging.handshake);
    ASSERT_TRUE(QTest::qWaitFor([this] { return joined.size() == 3; }, 3000));
    qint64 readerGot = 0;
    QObject::disconnect(reader.socket.get(), &QTcpSocket::readyRead, nullptr, nullptr);
    QObject::connect(reader.socket.get(), &QTcpSocket::readyRead,
                     [&] { readerGot += reader.socket->readAll().size(); });
    // The stuck one stops reading at once, the lagging one only after a while: the stuck one holds most.
    stuck.socket->setReadBufferSize(1);
    QObject::disconnect(stuck.socket.get(), &QTcpSocket::readyRead, nullptr, nullptr);
    const QByteArray message(32 * 1024, 'm');
    int sent = 0;
    while (server->eventClients() == 3 && sent < 4000) {
        if (sent == 40) {
            lagging.socket->setReadBufferSize(1);
            QObject::disconnect(lagging.socket.get(), &QTcpSocket::readyRead, nullptr, nullptr);
        }
        server->broadcast(message);
        ++sent;
        QCoreApplication::processEvents();
    }
    // Long before one client's own bound could be reached.
    ASSERT_EQ(server->eventClients(), 2);
    stuck.socket->setReadBufferSize(0);
    stuck.socket->readAll();
    EXPECT_TRUE(stuck.closedByServer());
    EXPECT_EQ(lagging.socket->state(), QAbstractSocket::ConnectedState);
    const qint64 frameSize = message.size() + 4;
    EXPECT_TRUE(QTest::qWaitFor([&] { return readerGot == sent * frameSize; }, 10000))
        << readerGot << " of " << sent * frameSize;
}

TEST_F(WebSocketFixture, SessionsOfWithdrawnTokensAreClosedWhenTheFileIsReadAgain) {
    requireTokens();
    const QString path = dir.filePath("tokens.conf");
    const Result<QByteArray> technician = Access::addToken(path, Role::Technician);
    ASSERT_TRUE(technician.ok());
    ASSERT_TRUE(access.load(path).ok());
    start();
    EventClient staff(server->port());
    EventClient tech(server->port(), "AAAAAAAAAAAAAAAAAAAAAA==");
    ASSERT_TRUE(staff.handshake && tech.handshake);
    staff.send(clientFrame(0x1, R"({"token": ")" + token + R"("})"));
    tech.send(clientFrame(0x1, R"({"token": ")" + *technician + R"("})"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return joined.size() == 2; }, 3000));

    // Read again unchanged: every session goes on.
    ASSERT_TRUE(access.load(path).ok());
    EXPECT_EQ(server->closeRevokedEventClients(), 0);

    // The staff token's line is taken out.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    lines.removeIf([&](const QByteArray& line) { return line.startsWith("staff "); });
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join('\n'));
    file.close();
    ASSERT_TRUE(access.load(path).ok());
    EXPECT_EQ(server->closeRevokedEventClients(), 1);

    const std::optional<Frame> closed = staff.frame();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->opcode, 0x8);
    EXPECT_EQ(closed->closeCode(), 4401);
    EXPECT_TRUE(staff.closedByServer());
    server->broadcast("still here");
    const std::optional<Frame> news = tech.frame();
    ASSERT_TRUE(news);
    EXPECT_EQ(news->payload, "still here");
    EXPECT_EQ(server->eventClients(), 1);
}

TEST_F(WebSocketFixture, AClientThatNeverReadsIsClosedWhileOthersKeepReceiving) {
    HttpServer::Options options;
    options.maxQueuedBytes = 256 * 1024;
    start(options);
    EventClient reader(server->port());
    EventClient stuck(server->port(), "AAAAAAAAAAAAAAAAAAAAAA==");
    ASSERT_TRUE(reader.handshake && stuck.handshake);
    ASSERT_TRUE(QTest::qWaitFor([this] { return joined.size() == 2; }, 3000));
    // From now on the stuck client's socket takes nothing more from the system.
    stuck.socket->setReadBufferSize(1);
    QObject::disconnect(stuck.socket.get(), &QTcpSocket::readyRead, nullptr, nullptr);

    const QByteArray message(32 * 1024, 'm');
    qint64 readerGot = 0;
    QObject::disconnect(reader.socket.get(), &QTcpSocket::readyRead, nullptr, nullptr);
    QObject::connect(reader.socket.get(), &QTcpSocket::readyRead,
                     [&] { readerGot += reader.socket->readAll().size(); });
    int sent = 0;
    // Loopback buffers hold some megabytes before the server's own queue grows.
    while (server->eventClients() == 2 && sent < 4000) {
        server->broadcast(message);
        ++sent;
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(server->eventClients(), 1);
    stuck.socket->setReadBufferSize(0);
    stuck.socket->readAll();
    EXPECT_TRUE(stuck.closedByServer());
    const qint64 frameSize = message.size() + 4;
    EXPECT_TRUE(QTest::qWaitFor([&] { return readerGot == sent * frameSize; }, 10000))
        << readerGot << " of " << sent * frameSize;
    server->broadcast("still here");
    EXPECT_TRUE(QTest::qWaitFor([&] { return readerGot == sent * frameSize + 12; }, 3000));
}

} // namespace
} // namespace qrm::service::testing
