#include "http_fixture.h"

#include "service/http/service_text.h"
#include "tests/support/missing_tool.h"

#include <QRegularExpression>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

namespace qrm::service::testing {
namespace {

const QByteArray policy = "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                          "connect-src 'self'; frame-ancestors 'none'";

struct Hostile {
    const char* name;
    QByteArray request;
    int status;
    const char* code;
};

TEST_F(HttpFixture, MalformedAndHostileRequestsGetTheirStatusAndNeverReachTheHandler) {
    start();
    const QByteArray host = "Host: 127.0.0.1\r\n";
    const std::vector<Hostile> cases = {
        {"garbage", "GARBAGE\r\n\r\n", 400, "bad-request"},
        {"no version", "GET /api/v1/x\r\n" + host + "\r\n", 400, "bad-request"},
        {"header without colon", get("/api/v1/x", "Bad Header\r\n"), 400, "bad-request"},
        {"blank before colon", get("/api/v1/x", "X-A : 1\r\n"), 400, "bad-request"},
        {"folded header", get("/api/v1/x", "X-A: 1\r\n  more\r\n"), 400, "bad-request"},
        {"bare LF", "GET /api/v1/x HTTP/1.1\nHost: 127.0.0.1\r\n\r\n", 400, "bad-request"},
        {"control in value", get("/api/v1/x", QByteArray("X-A: a\x01z\r\n")), 400, "bad-request"},
        {"HTTP/2", "GET /api/v1/x HTTP/2.0\r\n" + host + "\r\n", 505, "bad-request"},
        {"no Host", "GET /api/v1/x HTTP/1.1\r\n\r\n", 400, "bad-request"},
        {"two Hosts", get("/api/v1/x", host), 400, "bad-request"},
        {"chunked", "POST /api/v1/x HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 411,
         "bad-request"},
        {"length not a number", "POST /api/v1/x HTTP/1.1\r\n" + host + "Content-Length: 1x\r\n\r\n", 400,
         "bad-request"},
        {"two lengths",
         "POST /api/v1/x HTTP/1.1\r\n" + host + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400,
         "bad-request"},
        {"huge length",
         "POST /api/v1/x HTTP/1.1\r\n" + host + "Content-Length: 99999999999999999999999\r\n\r\n", 413,
         "too-large"},
        {"body over the limit", "POST /api/v1/x HTTP/1.1\r\n" + host + "Content-Length: 65537\r\n\r\n", 413,
         "too-large"},
        {"encoded dot-dot", get("/api/v1/rooms/%2e%2E/config"), 400, "bad-request"},
        {"dot-dot", get("/static/../api/v1/rooms"), 400, "bad-request"},
        {"dot", get("/api/./v1/rooms"), 400, "bad-request"},
        {"NUL", get("/api/v1/rooms/a%00b"), 400, "bad-request"},
        {"not UTF-8", get("/api/v1/rooms/%ff"), 400, "bad-request"},
        {"headers over 16 KiB", get("/api/v1/x", "X-A: " + QByteArray(17000, 'a') + "\r\n"), 431,
         "too-large"},
        {"rebound host name", "GET /api/v1/x HTTP/1.1\r\nHost: evil.example:8460\r\n\r\n", 403, "forbidden"},
        {"another site's page", "POST /api/v1/x HTTP/1.1\r\n" + host + "Origin: http://evil.example\r\n\r\n",
         403, "forbidden"},
        {"no such file", get("/secret.txt"), 404, "not-found"},
        {"not GET outside the API, no such file", "POST /index.html HTTP/1.1\r\n" + host + "\r\n", 404,
         "not-found"},
    };
    for (const Hostile& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        const std::optional<Answer> answer = ask(hostile.request);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, hostile.status);
        EXPECT_EQ(answer->errorCode(), QLatin1String(hostile.code));
        EXPECT_FALSE(answer->message().isEmpty());
        EXPECT_EQ(answer->header("content-type"), "application/json");
        EXPECT_EQ(answer->header("content-security-policy"), policy);
        EXPECT_EQ(answer->header("x-content-type-options"), "nosniff");
    }
    EXPECT_TRUE(requests.empty());

    // Beside them, a request as it should be is served, with its percent-encoded segment decoded alone.
    const std::optional<Answer> fine =
        ask(get("/api/v1/rooms/Room%201%2FB?x=1", "Origin: http://127.0.0.1\r\n"));
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->status, 200);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].segments, (QList<QString>{"api", "v1", "rooms", "Room 1/B"}));
    EXPECT_EQ(requests[0].query.queryItemValue("x"), "1");
}

struct ProtocolPoint {
    const char* name;
    QByteArray request;
    int status;
    QByteArray allow;    // the Allow header a 405 names
    const char* reaches; // the path the handler is given, or nothing when it must not be called
};

QByteArray withHost(const QByteArray& host, const QByteArray& method = "GET",
                    const QByteArray& path = "/api/v1/x") {
    return method + ' ' + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
}

TEST_F(HttpFixture, HostsTargetsLineEndsAndMethodsAreCheckedAsHttpSays) {
    start();
    server->addStaticFile("/index.html", "text/html", "<html></html>");
    server->allowedMethods = [](const HttpRequest& r) {
        return r.path == QLatin1String("/api/v1/rooms") ? QByteArray("GET") : QByteArray();
    };
    const QByteArray everyMethod = "GET, HEAD, POST, PUT, PATCH, OPTIONS";
    const std::vector<ProtocolPoint> cases = {
        {"absolute form",
         "GET http://127.0.0.1/api/v1/rooms?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
         200,
         {},
         "/api/v1/rooms"},
        {"absolute form names the host of HTTP/1.0",
         "GET http://localhost:8460/api/v1/a HTTP/1.0\r\n\r\n",
         200,
         {},
         "/api/v1/a"},
        {"absolute form with an empty path is the page",
         "GET http://127.0.0.1 HTTP/1.0\r\n\r\n",
         200,
         {},
         nullptr},
        {"absolute form and Host disagree",
         "GET http://127.0.0.1/api/v1/x HTTP/1.1\r\nHost: localhost\r\n\r\n",
         400,
         {},
         nullptr},
        {"absolute form of a rebound name",
         "GET http://evil.example/api/v1/x HTTP/1.0\r\n\r\n",
         403,
         {},
         nullptr},
        {"absolute form with a user",
         "GET http://me@127.0.0.1/api/v1/x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
         400,
         {},
         nullptr},
        {"absolute form of TLS on a plain port",
         "GET https://127.0.0.1/api/v1/x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
         400,
         {},
         nullptr},
        {"localhost with a port", withHost("localhost:8460"), 200, {}, "/api/v1/x"},
        {"IPv6 loopback", withHost("[::1]:8460"), 200, {}, "/api/v1/x"},
        {"a name under localhost", withHost("evil.localhost"), 403, {}, nullptr},
        {"a name under localhost with a port", withHost("rebind.localhost:8460"), 403, {}, nullptr},
        {"another loopback address", withHost("127.0.0.2"), 403, {}, nullptr},
        {"bare LF throughout", "GET /api/v1/x HTTP/1.1\nHost: 127.0.0.1\n\n", 400, {}, nullptr},
        {"bare LF after the request line", "GET /api/v1/x HTTP/1.1\n", 400, {}, nullptr},
        {"TRACE", withHost("127.0.0.1", "TRACE"), 405, everyMethod, nullptr},
        {"DELETE", withHost("127.0.0.1", "DELETE"), 405, everyMethod, nullptr},
        {"CONNECT", withHost("127.0.0.1", "CONNECT"), 405, everyMethod, nullptr},
        {"an unknown method", withHost("127.0.0.1", "BREW"), 405, everyMethod, nullptr},
        {"a path that says what it takes", withHost("127.0.0.1", "DELETE", "/api/v1/rooms"), 405,
         "GET, OPTIONS", nullptr},
        {"POST to the page", withHost("127.0.0.1", "POST", "/index.html"), 405, "GET, HEAD, OPTIONS",
         nullptr},
        {"TRACE to the page", withHost("127.0.0.1", "TRACE", "/"), 405, "GET, HEAD, OPTIONS", nullptr},
    };
    for (const ProtocolPoint& point : cases) {
        SCOPED_TRACE(point.name);
        const std::size_t before = requests.size();
        // Every refusal comes at once: a 10 s request timer is not what answers.
        const std::optional<Answer> answer = ask(point.request);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, point.status);
        EXPECT_EQ(answer->header("allow"), point.allow);
        if (point.reaches) {
            ASSERT_EQ(requests.size(), before + 1);
            EXPECT_EQ(requests.back().path, QString::fromLatin1(point.reaches));
        } else {
            EXPECT_EQ(requests.size(), before);
        }
        if (point.status >= 400) {
            EXPECT_FALSE(answer->message().isEmpty());
        }
    }
    const std::optional<Answer> options = ask(withHost("127.0.0.1", "OPTIONS", "/api/v1/rooms"));
    ASSERT_TRUE(options);
    EXPECT_EQ(options->status, 204);
    EXPECT_EQ(options->header("allow"), "GET, OPTIONS");
}

TEST_F(HttpFixture, BodyOverTheLimitIsRefusedEvenWhenTheClientSendsItAll) {
    start();
    const std::unique_ptr<Client> c = client();
    c->send("PUT /api/v1/x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 200000\r\n\r\n" +
            QByteArray(200000, 'x'));
    const std::optional<Answer> answer = c->answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413);
    EXPECT_TRUE(c->closedByServer());

    // Exactly the limit is fine.
    const std::optional<Answer> full =
        ask("PUT /api/v1/x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 65536\r\n\r\n" +
            QByteArray(65536, 'y'));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->status, 200);
    EXPECT_EQ(requests.back().body.size(), 65536);
}

TEST_F(HttpFixture, KeepAliveServesRequestsInTurnEvenWhenOneIsAnsweredLater) {
    start();
    const std::unique_ptr<Client> c = client();
    c->send(get("/api/v1/one"));
    std::optional<Answer> first = c->answer();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->header("connection"), "keep-alive");
    EXPECT_EQ(first->body, "GET /api/v1/one technician ");

    // Pipelined: the second waits for the first, which the handler answers only later.
    c->send(get("/api/v1/later") +
            "POST /api/v1/two HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\n\r\nabc");
    ASSERT_TRUE(QTest::qWaitFor([this] { return later.size() == 1; }, 3000));
    EXPECT_FALSE(c->answer(200));
    HttpResponse delayed;
    delayed.body = "late";
    later[0](delayed);
    later[0](delayed); // a second call does nothing
    const std::optional<Answer> second = c->answer();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body, "late");
    const std::optional<Answer> third = c->answer();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->body, "POST /api/v1/two technician abc");
    EXPECT_FALSE(c->answer(200));
    EXPECT_EQ(c->socket->state(), QAbstractSocket::ConnectedState);

    // "Connection: close" is honoured.
    c->send(get("/api/v1/three", "Connection: close\r\n"));
    const std::optional<Answer> last = c->answer();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->header("connection"), "close");
    EXPECT_TRUE(c->closedByServer());
}

TEST_F(HttpFixture, AnswerAfterTheClientLeftDoesNothing) {
    start();
    {
        const std::unique_ptr<Client> c = client();
        c->send(get("/api/v1/later"));
        ASSERT_TRUE(QTest::qWaitFor([this] { return later.size() == 1; }, 3000));
        c->socket->abort();
    }
    // Another client served: the server has seen the first one leave by then.
    ASSERT_TRUE(ask(get("/api/v1/x")));
    later[0](HttpResponse{});
    server.reset();
    later[0](HttpResponse{});
}

TEST_F(HttpFixture, SlowClientIsDroppedAfterTheTimeoutWhileOthersAreServed) {
    HttpServer::Options options;
    options.requestTimeoutMs = 600;
    start(options);
    const std::unique_ptr<Client> slow = client();
    const QByteArray request = get("/api/v1/slow");
    qsizetype sent = 0;
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        if (sent < request.size())
            slow->send(request.mid(sent++, 1));
    });
    drip.start(50); // far faster than a byte a second, and still each byte resets nothing

    for (int i = 0; i < 5; ++i) {
        const std::optional<Answer> other = ask(get("/api/v1/other"));
        ASSERT_TRUE(other);
        EXPECT_EQ(other->status, 200);
    }
    const std::optional<Answer> dropped = slow->answer(3000);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->status, 408);
    EXPECT_EQ(dropped->errorCode(), "timeout");
    EXPECT_TRUE(slow->closedByServer());
    EXPECT_LT(sent, request.size());

    // A connection that never sends a byte is closed too, without an answer.
    const std::unique_ptr<Client> silent = client();
    EXPECT_TRUE(silent->closedByServer(3000));
    EXPECT_TRUE(silent->received.isEmpty());
}

TEST_F(HttpFixture, IdleKeptAliveConnectionIsClosed) {
    HttpServer::Options options;
    options.idleTimeoutMs = 300;
    start(options);
    const std::unique_ptr<Client> c = client();
    c->send(get("/api/v1/x"));
    ASSERT_TRUE(c->answer());
    EXPECT_TRUE(c->closedByServer(3000));
}

TEST_F(HttpFixture, ManyIdleConnectionsDoNotKeepOthersFromBeingServed) {
    HttpServer::Options options;
    options.maxPerAddress = 1000; // all of them come from 127.0.0.1
    start(options);
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 300; ++i)
        idle.push_back(std::make_unique<Client>(server->port()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(idle.begin(), idle.end(), [](const auto& c) {
                return c->socket->state() == QAbstractSocket::ConnectedState;
            });
        },
        10000));
    // Some of them have begun a request and stopped.
    for (int i = 0; i < 300; i += 3)
        idle[i]->send("GET /api/v1/x HTTP/1.1\r\n");
    for (int i = 0; i < 3; ++i) {
        const std::optional<Answer> answer = ask(get("/api/v1/busy"));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }
    EXPECT_TRUE(std::all_of(idle.begin(), idle.end(), [](const auto& c) {
        return c->socket->state() == QAbstractSocket::ConnectedState && c->received.isEmpty();
    }));
}

bool allConnected(const std::vector<std::unique_ptr<Client>>& clients) {
    return std::all_of(clients.begin(), clients.end(),
                       [](const auto& c) { return c->socket->state() == QAbstractSocket::ConnectedState; });
}

TEST_F(HttpFixture, AFullServiceShedsItsOldestIdleConnectionNotTheNewcomer) {
    HttpServer::Options options;
    options.maxConnections = 20;
    start(options);
    std::vector<std::unique_ptr<Client>> held;
    for (int i = 0; i < 20; ++i)
        held.push_back(client());
    // The second one waits for its answer: it is being served and is never shed.
    held[1]->send(get("/api/v1/later"));
    // One more begins a request and stops: unfinished, it may go.
    held[2]->send("GET /api/v1/x HTTP/1.1\r\n");
    // The server accepts them in its own time: the last one surely counted once it was answered.
    held.back()->send(get("/api/v1/x"));
    ASSERT_TRUE(held.back()->answer());
    ASSERT_TRUE(QTest::qWaitFor([this] { return later.size() == 1; }, 3000));

    for (const int shed : {0, 2}) {
        SCOPED_TRACE(shed);
        const std::optional<Answer> newcomer = ask(get("/api/v1/new"));
        ASSERT_TRUE(newcomer);
        EXPECT_EQ(newcomer->status, 200);
        EXPECT_TRUE(held[shed]->closedByServer());
        EXPECT_TRUE(held[shed]->received.isEmpty());
    }
    EXPECT_EQ(held[1]->socket->state(), QAbstractSocket::ConnectedState);
    later[0](HttpResponse{});
    EXPECT_TRUE(held[1]->answer());

    // When every connection is serving someone, the newcomer is the one closed.
    held.clear();
    later.clear();
    std::vector<std::unique_ptr<Client>> busy;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto c = std::make_unique<Client>(server->port());
            c->send(get("/api/v1/later"));
            const std::size_t waiting = later.size();
            if (QTest::qWaitFor([&] { return later.size() > waiting; }, 500))
                busy.push_back(std::move(c));
            return busy.size() == 20;
        },
        20000));
    Client extra(server->port());
    EXPECT_TRUE(extra.closedByServer());
    EXPECT_TRUE(allConnected(busy));
}

TEST_F(HttpFixture, OneAddressCannotTakeEverySlot) {
    // Two clients of each connection live in this process.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur < 2048) {
        limit.rlim_cur = std::min<rlim_t>(2048, limit.rlim_max);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    if (limit.rlim_cur < 1024)
        GTEST_SKIP() << "the open-file limit is too low for this test";
    start(); // 256 a client address
    std::vector<std::unique_ptr<Client>> flood;
    for (int i = 0; i < 256 + 20; ++i)
        flood.push_back(std::make_unique<Client>(server->port()));
    // The server sees them in order: the first 256 stay, the rest are closed.
    for (std::size_t i = 256; i < flood.size(); ++i)
        ASSERT_TRUE(flood[i]->closedByServer(10000)) << i;
    flood.resize(256);
    EXPECT_TRUE(allConnected(flood));

    const std::unique_ptr<Client> again = std::make_unique<Client>(server->port());
    EXPECT_TRUE(again->closedByServer());
    Client other(server->port(), QHostAddress("127.0.0.2"));
    ASSERT_TRUE(other.connected());
    other.send(get("/api/v1/x"));
    const std::optional<Answer> answer = other.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(requests.back().peer, QHostAddress("127.0.0.2"));

    // A slot given back is a slot for that address again.
    flood.pop_back();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            Client next(server->port());
            next.send(get("/api/v1/x"));
            return next.answer(500).has_value();
        },
        5000));
}

TEST_F(HttpFixture, StaticFilesCarryTheirCachingAndTheStrictPolicy) {
    start();
    server->addStaticFile("/index.html", "text/html; charset=utf-8", "<html>panel</html>");
    server->addStaticFile("/app.js", "text/javascript", "run()");

    const std::optional<Answer> page = ask(get("/"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<html>panel</html>");
    EXPECT_EQ(page->header("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(page->header("cache-control"), "no-cache");
    EXPECT_EQ(page->header("content-security-policy"), policy);
    EXPECT_EQ(page->header("x-content-type-options"), "nosniff");
    EXPECT_TRUE(page->header("access-control-allow-origin").isNull());
    const QByteArray etag = page->header("etag");
    ASSERT_FALSE(etag.isEmpty());

    const std::optional<Answer> unchanged = ask(get("/index.html", "If-None-Match: \"x\", " + etag + "\r\n"));
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->status, 304);
    EXPECT_TRUE(unchanged->body.isEmpty());
    EXPECT_EQ(unchanged->header("etag"), etag);

    const std::optional<Answer> changed = ask(get("/index.html", "If-None-Match: \"other\"\r\n"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);

    // Scripts are checked each time too: an old one kept after an upgrade would run against the new service.
    const std::optional<Answer> script = ask(get("/app.js"));
    ASSERT_TRUE(script);
    EXPECT_EQ(script->header("cache-control"), "no-cache");
    const QByteArray scriptTag = script->header("etag");
    EXPECT_NE(scriptTag, etag);
    const std::optional<Answer> kept = ask(get("/app.js", "If-None-Match: " + scriptTag + "\r\n"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->status, 304);
    EXPECT_EQ(kept->header("cache-control"), "no-cache");

    const std::optional<Answer> options = ask("OPTIONS /api/v1/rooms HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                              "Origin: http://evil.example\r\n\r\n");
    ASSERT_TRUE(options);
    EXPECT_EQ(options->status, 204);
    EXPECT_TRUE(options->header("access-control-allow-origin").isNull());
    EXPECT_TRUE(requests.empty());
}

TEST(ServiceText, AcceptLanguageChoosesChineseOnlyWhenItRanksFirst) {
    const std::vector<std::pair<QByteArray, bool>> cases = {
        {"zh-CN,zh;q=0.9,en;q=0.8", true},
        {"zh", true},
        {"ZH-tw", true},
        {"en-US,zh;q=0.9", false},
        {"en;q=0.5,zh-CN;q=0.8", true},
        {"", false},
        {"zhx", false},
        {"zh;q=0", false},
        {"fr, zh", false},
    };
    for (const auto& [header, chinese] : cases)
        EXPECT_EQ(prefersChinese(header), chinese) << header.constData();
}

TEST_F(HttpFixture, ErrorsSpeakTheLanguageTheRequestAsksFor) {
    start();
    const std::optional<Answer> english = ask(get("/nothing", "Accept-Language: en-GB\r\n"));
    const std::optional<Answer> chinese = ask(get("/nothing", "Accept-Language: zh-CN,zh;q=0.9\r\n"));
    ASSERT_TRUE(english && chinese);
    EXPECT_EQ(english->message(), "There is nothing at this address.");
    EXPECT_EQ(chinese->errorCode(), "not-found");
    EXPECT_NE(chinese->message(), english->message());
    EXPECT_TRUE(chinese->message().contains(QRegularExpression("[\\x{4e00}-\\x{9fff}]")))
        << chinese->message().toStdString();
}

class TokenFixture : public HttpFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("tokens.conf");
        const Result<QByteArray> staffToken = Access::addToken(path, Role::Staff);
        ASSERT_TRUE(staffToken.ok());
        staff = *staffToken;
        ASSERT_TRUE(access.load(path).ok());
        access.clock = [this] { return now; };
        start();
    }
    std::optional<Answer> askWith(const QByteArray& token) {
        return ask(
            get("/api/v1/whoami", token.isNull() ? QByteArray() : "Authorization: Bearer " + token + "\r\n"));
    }

    QTemporaryDir dir;
    QString path;
    QByteArray staff;
    qint64 now = 1000;
};

TEST_F(TokenFixture, EveryApiRequestNeedsAValidTokenAndGuessersAreHeldOff) {
    const std::optional<Answer> none = askWith({});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 401);
    EXPECT_EQ(none->errorCode(), "unauthorized");
    EXPECT_EQ(none->header("www-authenticate"), "Bearer");

    const std::optional<Answer> right = askWith(staff);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->status, 200);
    EXPECT_EQ(right->body, "GET /api/v1/whoami staff ");

    // The page itself loads without a token: it is where the user types one.
    server->addStaticFile("/index.html", "text/html", "<html></html>");
    EXPECT_EQ(ask(get("/"))->status, 200);

    // With tokens, any host name is served (the token is what protects it).
    EXPECT_EQ(
        ask("GET /api/v1/x HTTP/1.1\r\nHost: qrm.venue.lan\r\nAuthorization: Bearer " + staff + "\r\n\r\n")
            ->status,
        200);

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(askWith("wrong" + QByteArray::number(i))->status, 401);
    EXPECT_EQ(askWith(staff)->status, 200); // ten failures are allowed
    const std::optional<Answer> eleventh = askWith("wrong");
    EXPECT_EQ(eleventh->status, 401);
    const std::optional<Answer> blocked = askWith(staff);
    EXPECT_EQ(blocked->status, 429);
    EXPECT_EQ(blocked->errorCode(), "too-many");
    EXPECT_EQ(blocked->header("retry-after"), "60");

    now += 59 * 1000;
    EXPECT_EQ(askWith(staff)->status, 429);
    now += 2 * 1000;
    EXPECT_EQ(askWith(staff)->status, 200);
}

// A certificate and key made for these tests only (EC P-256, valid for a century).
const QByteArray testCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBfjCCASWgAwIBAgIUcZcsKT5lJjqX2Ev2KKGD1Og+JrswCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMzEyNTMzN1oYDzIxMjYxMTE5
MTI1MzM3WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAATWWc5JfPyGZY5OejZu9XUOn+KNNqKYva5zqNd6368cueXj+77xmMEr
7SSjBHRNiSlcqHTJ2m7NSU6sxSV7bfSyo1MwUTAdBgNVHQ4EFgQUKHTuqmdPFuLX
XhWtqjTKtu5no/IwHwYDVR0jBBgwFoAUKHTuqmdPFuLXXhWtqjTKtu5no/IwDwYD
VR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNHADBEAiBd+WQZG5NrPfT8zDhF8HPE
qHivbpgoCWJU7+u90iPTsQIgKj9/3+JBY5aFYLfBm+RJnt0Y9xshN7ReIUbFjF8b
j30=
-----END CERTIFICATE-----
)";
const QByteArray testKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgEkh7MR6ydj7dK/uq
Zhk9BcJMxFNfJS2KvTGkDlMCEyKhRANCAATWWc5JfPyGZY5OejZu9XUOn+KNNqKY
va5zqNd6368cueXj+77xmMEr7SSjBHRNiSlcqHTJ2m7NSU6sxSV7bfSy
-----END PRIVATE KEY-----
)";

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
}

TEST_F(HttpFixture, TlsServesOverEncryptionAndABadFileIsNamed) {
    if (!QSslSocket::supportsSsl()) {
        QRM_MISSING_TOOL("Qt has no TLS backend here (Debian package libssl3)");
    }
    QTemporaryDir dir;
    HttpServer::Options options;
    options.certFile = writeFile(dir, "cert.pem", testCertificate);
    options.keyFile = writeFile(dir, "key.pem", testKey);
    start(options);

    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    QByteArray received;
    QObject::connect(&socket, &QSslSocket::readyRead, [&] { received += socket.readAll(); });
    socket.connectToHostEncrypted("127.0.0.1", server->port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.isEncrypted(); }, 5000));
    socket.write(get("/api/v1/secure"));
    std::optional<Answer> answer;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (answer = takeAnswer(received)).has_value(); }, 5000));
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "GET /api/v1/secure technician ");
    EXPECT_FALSE(requests.back().cleartext);

    struct Bad {
        const char* name;
        QString cert;
        QString key;
        QString named;
    };
    const QString garbage = writeFile(dir, "garbage.pem", "not a key");
    const QString missing = dir.filePath("missing.pem");
    for (const Bad& bad :
         std::vector<Bad>{{"missing certificate", missing, options.keyFile, missing},
                          {"garbage certificate", garbage, options.keyFile, garbage},
                          {"garbage key", options.certFile, garbage, garbage},
                          {"key given as certificate", options.keyFile, options.keyFile, options.keyFile}}) {
        SCOPED_TRACE(bad.name);
        HttpServer other(access);
        HttpServer::Options o;
        o.port = 0;
        o.certFile = bad.cert;
        o.keyFile = bad.key;
        const Result<> result = other.listen(o);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().subject, bad.named);
        EXPECT_TRUE(result.failure().message.contains(bad.named)) << result.failure().message.toStdString();
    }
}

// Asks once over TLS and returns the answer.
std::optional<Answer> askOverTls(quint16 port, const QByteArray& request) {
    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    QByteArray received;
    QObject::connect(&socket, &QSslSocket::readyRead, [&] { received += socket.readAll(); });
    QObject::connect(&socket, &QSslSocket::encrypted, [&] { socket.write(request); });
    socket.connectToHostEncrypted("127.0.0.1", port);
    std::optional<Answer> answer;
    (void)QTest::qWaitFor([&] { return (answer = takeAnswer(received)).has_value(); }, 5000);
    return answer;
}

TEST_F(HttpFixture, SilentAndVanishingTlsPeersCannotStopTheListener) {
    if (!QSslSocket::supportsSsl()) {
        QRM_MISSING_TOOL("Qt has no TLS backend here (Debian package libssl3)");
    }
    QTemporaryDir dir;
    HttpServer::Options options;
    options.certFile = writeFile(dir, "cert.pem", testCertificate);
    options.keyFile = writeFile(dir, "key.pem", testKey);
    start(options);

    std::vector<std::unique_ptr<Client>> silent;
    for (int i = 0; i < 100; ++i)
        silent.push_back(std::make_unique<Client>(server->port()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return allConnected(silent); }, 10000));
    // Others begin a handshake and go away in the middle of it.
    const QByteArray helloStart("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11);
    for (int i = 0; i < 50; ++i) {
        Client vanishing(server->port());
        ASSERT_TRUE(vanishing.connected());
        vanishing.send(helloStart);
        vanishing.socket->flush();
        vanishing.socket->abort();
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::optional<Answer> answer = askOverTls(server->port(), get("/api/v1/through"));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }
    EXPECT_TRUE(allConnected(silent)); // held under the request's timer, not refused

    // A handshake that never completes is timed like a request that never comes.
    HttpServer::Options quick = options;
    quick.requestTimeoutMs = 300;
    start(quick);
    Client stalled(server->port());
    ASSERT_TRUE(stalled.connected());
    stalled.send(helloStart);
    EXPECT_TRUE(stalled.closedByServer(3000));
}

TEST_F(HttpFixture, ListeningOnATakenPortSaysSo) {
    start();
    HttpServer other(access);
    HttpServer::Options o;
    o.port = server->port();
    const Result<> result = other.listen(o);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.failure().message.contains("in use")) << result.failure().message.toStdString();
}

} // namespace
} // namespace qrm::service::testing
