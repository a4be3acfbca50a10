/*
 * Serves HTTP/1.x and an event WebSocket over plain TCP or TLS. Listener hands each descriptor to
 * Impl::accept, which enforces the per-address and total caps, builds a Connection with one
 * reusable timer, and wires socket signals by connection id so that signals after drop find
 * nothing. pump drives each connection through Head, Body and Handling, and then back to Head for
 * keep-alive or on to Closing. beginRequest validates the head, host, origin and token; dispatch
 * then hands API requests to q->handler with a Reply bound to the connection's id and sequence, or
 * serves a static file, and respond writes the answer. A GET on /api/v1/events upgrades to
 * WebSocket, where the client joins by sending its token as its first message (or at once when no
 * tokens are required) and then receives broadcast frames. Both per-client and total unsent bytes
 * are bounded.
 */
#include "service/http/http_server.h"

#include "service/http/service_text.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <limits>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

namespace qrm::service {

namespace {

// readHead refuses with 431 a head whose terminating blank line starts beyond this many bytes.
constexpr qsizetype maxHeadBytes = 16 * 1024;
constexpr qsizetype maxMessageBytes = 64 * 1024; // a client's WebSocket frame or whole message
constexpr qint64 socketReadBuffer = 64 * 1024;   // Qt stops reading from the kernel past this
// How long a closing connection keeps reading and discarding before it is dropped.
constexpr int lingerMs = 2000;
// Pause before accepting again after an accept error.
constexpr int acceptPauseMs = 200;

// Sent with every answer respond builds, whatever the handler's headers.
const QByteArray contentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' "
    "data:; connect-src 'self'; frame-ancestors 'none'";
// The fixed value the WebSocket handshake appends to the client's key before hashing it for
// Sec-WebSocket-Accept.
const QByteArray webSocketGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// WebSocket close codes
constexpr quint16 closeNormal = 1000;
constexpr quint16 closeProtocol = 1002;
constexpr quint16 closeUnsupported = 1003;
constexpr quint16 closeBadText = 1007;
constexpr quint16 closePolicy = 1008;
constexpr quint16 closeTooBig = 1009;
// Codes 4401 and 4429 lie in the 4000 to 4999 range that isValidCloseCode accepts for
// applications.
constexpr quint16 closeWrongToken = 4401;
constexpr quint16 closeTooMany = 4429;

// What the server answers at all; any other method is refused with 405 wherever it is sent.
const QList<QByteArray> servedMethods = {"GET", "HEAD", "POST", "PUT", "PATCH", "OPTIONS"};
// allowFor's answer when the handler names no methods; it lists the same methods as servedMethods.
const QByteArray servedMethodList = "GET, HEAD, POST, PUT, PATCH, OPTIONS";

// An unlisted status still gets a well-formed status line, with "Status" as its phrase.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 426:
        return "Upgrade Required";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Status";
    }
}

// Letters, digits and these marks only, so separators such as ':', '/' and blanks never appear in
// a method or header name.
bool isTokenChar(char c) {
    static const QByteArray extra = "!#$%&'*+-.^_`|~";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || extra.contains(c);
}

bool isToken(const QByteArray& word) {
    // An empty word is not a token.
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), isTokenChar);
}

// Field values may hold visible characters, blanks and tabs, and bytes of UTF-8 and the like, not controls.
bool isFieldValue(const QByteArray& value) {
    return std::all_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Tab and bytes 0x20 and above pass except DEL (0x7f); bytes of 0x80 and above pass
        // because the test is on the unsigned value.
        return u == '\t' || (u >= 0x20 && u != 0x7f);
    });
}

// A comma-separated list compared without case: "keep-alive, Upgrade" holds "upgrade". A null or
// empty list holds no non-empty token.
bool hasToken(const QByteArray& list, const QByteArray& token) {
    for (const QByteArray& item : list.split(','))
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end count as an error instead of being held for
    // more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// "host:port" in lower case, with the port the scheme implies when none is written.
QString authority(const QString& host, int port) {
    // Example: host "LocalHost" and port 80 give "localhost:80".
    return host.toLower() + QLatin1Char(':') + QString::number(port);
}

std::optional<QString> hostAuthority(const QByteArray& hostHeader, bool tls) {
    // The header gets a scheme in front so QUrl separates host and port. A path, query or user
    // part means it was not a bare host. Example: "localhost" over TLS gives "localhost:443", and
    // "[::1]:8080" gives "::1:8080".
    const QUrl url(QStringLiteral("http://") + QString::fromLatin1(hostHeader));
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery() ||
        !url.userInfo().isEmpty())
        return std::nullopt;
    return authority(url.host(), url.port(tls ? 443 : 80));
}

std::optional<QString> originAuthority(const QByteArray& origin) {
    const QUrl url(QString::fromLatin1(origin));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return authority(url.host(), url.port(scheme == QLatin1String("https") ? 443 : 80));
}

// Only names that cannot be made to point elsewhere: "*.localhost" is resolved by whatever resolver the
// browser asks, and a page could be given one.
bool isLoopbackName(const QString& host) {
    const QString name = host.toLower();
    return name == QLatin1String("localhost") || name == QLatin1String("127.0.0.1") ||
           name == QLatin1String("::1");
}

bool isLoopbackAddress(const QHostAddress& address) {
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    // An IPv4-mapped loopback address counts as loopback too.
    return v4 ? QHostAddress(ip).isLoopback() : address.isLoopback();
}

// A Sec-WebSocket-Key is 16 random bytes in base64: exactly 24 characters.
bool isWebSocketKey(const QByteArray& key) {
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors);
    return key.size() == 24 && decoded && decoded.decoded.size() == 16;
}

bool isValidCloseCode(quint16 code) {
    // 1004–1006 and 1015 are never sent on the wire; 1012–1014 are registered with IANA.
    return (code >= 1000 && code <= 1014 && code != 1004 && code != 1005 && code != 1006) ||
           (code >= 3000 && code <= 4999);
}

// Server frames are whole (FIN set) and unmasked. Example: a 300-byte text payload gets the bytes
// 0x81, 126, 0x01, 0x2C in front, the length in two big-endian bytes.
QByteArray frame(quint8 opcode, const QByteArray& payload) {
    QByteArray out;
    out.reserve(payload.size() + 10);
    out.append(static_cast<char>(0x80 | opcode));
    const auto size = static_cast<quint64>(payload.size());
    if (size < 126) {
        out.append(static_cast<char>(size));
    } else if (size <= 0xffff) {
        out.append(static_cast<char>(126));
        out.append(static_cast<char>(size >> 8));
        out.append(static_cast<char>(size & 0xff));
    } else {
        out.append(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(static_cast<char>((size >> shift) & 0xff));
    }
    out.append(payload);
    return out;
}

QByteArray closePayload(quint16 code, const QString& reason) {
    QByteArray payload;
    payload.append(static_cast<char>(code >> 8));
    payload.append(static_cast<char>(code & 0xff));
    // A control frame carries at most 125 bytes; the reason is cut at a character's boundary.
    QByteArray text = reason.toUtf8();
    // Each round cuts at least one byte, then strips continuation bytes (10xxxxxx) and the lead
    // byte they belonged to, so the text never ends inside a UTF-8 sequence. Rounds repeat until
    // at most 123 bytes remain beside the 2-byte code.
    while (text.size() > 123) {
        text.chop(1);
        while (!text.isEmpty() && (static_cast<unsigned char>(text.back()) & 0xc0) == 0x80)
            text.chop(1);
        if (!text.isEmpty() && (static_cast<unsigned char>(text.back()) & 0x80) != 0)
            text.chop(1);
    }
    payload.append(text);
    return payload;
}

QByteArray etagOf(const QByteArray& body) {
    // 32 hex digits of the body's SHA-256 in quotes, computed once when the file is added.
    return '"' + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex().left(32) + '"';
}

bool etagMatches(const QByteArray& ifNoneMatch, const QByteArray& etag) {
    for (QByteArray item : ifNoneMatch.split(',')) {
        item = item.trimmed();
        // "*" matches any body; a weak tag W/"x" is compared as if it were the strong "x".
        if (item == "*")
            return true;
        if (item.startsWith("W/"))
            item = item.mid(2);
        if (item == etag)
            return true;
    }
    return false;
}

// Lets a service with many clients keep them: the soft limit of open files is raised towards the hard one.
void allowDescriptors(int wanted) {
    rlimit limit{};
    // Nothing changes when the limits cannot be read or the soft one is already unlimited.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    const rlim_t want = static_cast<rlim_t>(wanted);
    if (limit.rlim_cur >= want)
        return;
    // Example: wanting 1256 with a hard limit of 1024 raises the soft limit to 1024; an unlimited
    // hard limit lets it reach 1256.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? want : std::min(want, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

struct SocketDeleter {
    // deleteLater defers deletion to the event loop, so a socket whose signal is being delivered
    // is not destroyed under it.
    void operator()(QTcpSocket* socket) const {
        if (socket)
            socket->deleteLater();
    }
};

// Takes each accepted descriptor itself, so that a TLS handshake runs on a connection the server already
// counts and times, not in a queue of its own that silent peers fill.
class Listener : public QTcpServer {
public:
    std::function<void(qintptr)> arrived;

protected:
    // With no arrived callback the descriptor is closed at once; the server's own queue of pending
    // connections is never filled.
    void incomingConnection(qintptr descriptor) override {
        if (arrived)
            arrived(descriptor);
        else
            ::close(static_cast<int>(descriptor));
    }
};

} // namespace

// The body is {"error": code, "message": message} in compact JSON; the status is the caller's.
HttpResponse jsonError(int status, const QString& code, const QString& message) {
    HttpResponse response;
    response.status = status;
    response.body =
        QJsonDocument(QJsonObject{{QStringLiteral("error"), code}, {QStringLiteral("message"), message}})
            .toJson(QJsonDocument::Compact);
    return response;
}

// Names are stored in lower case by beginRequest, so callers pass lower-case names. An absent
// header gives a null array, which callers test with isNull to tell it from an empty value.
QByteArray HttpRequest::header(const QByteArray& lowerName) const {
    for (const auto& [name, value] : headers)
        if (name == lowerName)
            return value;
    return {};
}

struct Connection {
    enum class State { Head, Body, Handling, WebSocket, Closing };
    enum class Timer { Request, Idle, Token, Linger };

    quint64 id = 0;
    // Owned through SocketDeleter, so destroying the Connection schedules the socket's deletion
    // rather than doing it at once.
    std::unique_ptr<QTcpSocket, SocketDeleter> socket;
    bool tls = false;
    bool localLoopback = true; // reached at a loopback address of this machine
    QHostAddress peer;
    QString addressKey; // the peer as the cap of connections per address counts it
    State state = State::Head;
    // Set once by drop; find() then treats the connection as gone even though it stays in the map
    // until the queued erase.
    bool closed = false;
    // Set while pump runs, so a nested call from a handler or respond returns at once.
    bool pumping = false;
    bool writeShutDown = false;

    // One single-shot timer serves four purposes; timerFor tells timedOut which one expired.
    QTimer timer;
    Timer timerFor = Timer::Request;

    // Bytes read but not yet consumed: head fragments, a body, the next pipelined request, or
    // WebSocket frames.
    QByteArray buffer;
    qsizetype scanned = 0; // how much of the buffer was looked at for a line feed without its CR
    // The request being read or answered.
    HttpRequest request;
    qsizetype bodyLength = 0;
    bool keepAlive = true;
    // Chosen from Accept-Language for each request; it picks the language of refusal texts and
    // close reasons.
    bool chinese = false;
    // Incremented by each respond; a Reply remembers the value at dispatch, so an answer arriving
    // after the connection moved on is ignored.
    quint64 sequence = 0;

    // WebSocket
    bool joined = false;
    Role role = Role::Technician;
    QByteArray tokenHash; // SHA-256 of the token it joined with; empty when none was needed
    // True between a first text or binary frame without FIN and the continuation frame that ends
    // the message.
    bool inMessage = false;
    bool binaryMessage = false;
    QByteArray message;
    // Makes closeWebSocket send at most one close frame on a connection.
    bool closeSent = false;
};

struct HttpServer::Impl {
    Impl(HttpServer* owner, Access& access) : q(owner), access(access) {}

    HttpServer* q;
    Access& access;
    Options options;
    std::unique_ptr<Listener> server;
    std::optional<QSslConfiguration> tls;
    std::unordered_map<quint64, std::unique_ptr<Connection>> connections;
    // Differs from connections.size(): a dropped connection leaves the map only later, through a
    // queued erase.
    int live = 0; // connections not yet dropped
    // Open connections per addressKey; a key is erased when its count falls to 0.
    QHash<QString, int> perAddress;
    // Ids only grow and are never reused, so makeRoom can take the lowest as the oldest.
    quint64 nextId = 1;
    struct StaticFile {
        QByteArray contentType;
        QByteArray body;
        QByteArray etag;
    };
    QHash<QString, StaticFile> files;

    Result<> makeServer();
    void accept(qintptr descriptor);
    bool makeRoom();
    void drop(Connection& c);
    void closeGracefully(Connection& c);
    void shutDownWrite(Connection& c);
    void startTimer(Connection& c, Connection::Timer what, int ms);
    void timedOut(Connection& c);
    void onReadable(Connection& c);
    void onWritten(Connection& c);
    void pump(Connection& c);
    bool readHead(Connection& c);
    bool readBody(Connection& c);
    void beginRequest(Connection& c, const QByteArray& head);
    void dispatch(Connection& c);
    void serveStatic(Connection& c);
    void upgrade(Connection& c);
    void answer(quint64 id, quint64 sequence, HttpResponse response);
    void respond(Connection& c, HttpResponse response, bool close = false);
    void refuse(Connection& c, int status, const char* code, const char* source, bool close,
                QList<QPair<QByteArray, QByteArray>> headers = {});
    void refuse(Connection& c, int status, const char* code, const QString& text, bool close,
                QList<QPair<QByteArray, QByteArray>> headers = {});
    Reply makeReply(Connection& c);

    void readFrames(Connection& c);
    void messageArrived(Connection& c, const QByteArray& text);
    void join(Connection& c, Role role);
    bool queue(Connection& c, const QByteArray& bytes);
    void boundQueues();
    QByteArray allowFor(const HttpRequest& r) const;
    void closeWebSocket(Connection& c, quint16 code, const QString& reason);
    Connection* find(quint64 id) const {
        const auto it = connections.find(id);
        return it == connections.end() || it->second->closed ? nullptr : it->second.get();
    }
};

HttpServer::HttpServer(Access& access, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, access)) {}

HttpServer::~HttpServer() {
    // Signals are disconnected before abort so that no handler reaches the Impl while it is being
    // destroyed.
    for (auto& [id, c] : d->connections) {
        c->timer.stop();
        if (c->socket) {
            c->socket->disconnect();
            c->socket->abort();
        }
    }
}

quint16 HttpServer::port() const {
    // 0 when not listening, including after a failed listen.
    return d->server ? d->server->serverPort() : 0;
}

void HttpServer::addStaticFile(const QString& path, const QByteArray& contentType, const QByteArray& body) {
    // A second file at the same path replaces the first, tag included.
    d->files.insert(path, Impl::StaticFile{contentType, body, etagOf(body)});
}

Result<> HttpServer::listen(const Options& options) {
    d->options = options;
    if (Result<> made = d->makeServer(); !made)
        return made;
    // The descriptor limit is raised before listening, to maxConnections plus 256: 1000
    // connections ask for 1256.
    allowDescriptors(options.maxConnections + 256);
    if (!d->server->listen(options.address, options.port)) {
        const QString where = QStringLiteral("%1:%2").arg(options.address.toString()).arg(options.port);
        const QString why =
            d->server->serverError() == QAbstractSocket::AddressInUseError
                ? QCoreApplication::translate("Service", "the address is in use by another program")
                : d->server->errorString();
        Failure failure(Fault::Other, where,
                        QCoreApplication::translate("Service", "cannot listen on %1: %2").arg(where, why));
        // Dropped on failure so port() reports 0 and no half-made listener stays.
        d->server.reset();
        return failure;
    }
    return done();
}

Result<> HttpServer::Impl::makeServer() {
    server.reset();
    tls.reset();
    // Only one of the two given: the failure names the file that was given.
    if (options.certFile.isEmpty() != options.keyFile.isEmpty())
        return Failure(
            Fault::Invalid, options.certFile.isEmpty() ? options.keyFile : options.certFile,
            QCoreApplication::translate("Service", "TLS needs both a certificate file and a key file"));
    if (!options.certFile.isEmpty()) {
        if (!QSslSocket::supportsSsl())
            return Failure(Fault::Other, options.certFile,
                           QCoreApplication::translate(
                               "Service", "TLS is not available: Qt's OpenSSL backend did not load"));
        // Reads at most 1 MiB of each file.
        const auto readAll = [](const QString& path) -> Result<QByteArray> {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return Failure(
                    file.error() == QFileDevice::PermissionsError ? Fault::NoPermission : Fault::Other, path,
                    QCoreApplication::translate("Service", "cannot read %1: %2")
                        .arg(path, file.errorString()));
            return file.read(1024 * 1024);
        };
        Result<QByteArray> certData = readAll(options.certFile);
        if (!certData)
            return certData.failure();
        // PEM is tried first, then DER; a PEM file may hold a whole chain, with the server's
        // certificate first.
        QList<QSslCertificate> chain = QSslCertificate::fromData(*certData, QSsl::Pem);
        if (chain.isEmpty())
            chain = QSslCertificate::fromData(*certData, QSsl::Der);
        if (chain.isEmpty() || chain.first().isNull())
            return Failure(Fault::BadData, options.certFile,
                           QCoreApplication::translate(
                               "Service", "the certificate file %1 holds no certificate (PEM or DER)")
                               .arg(options.certFile));
        Result<QByteArray> keyData = readAll(options.keyFile);
        if (!keyData)
            return keyData.failure();
        QSslKey key;
        // Each algorithm is tried on unencrypted PEM in turn; the first key that parses is used.
        for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
            key = QSslKey(*keyData, algorithm, QSsl::Pem, QSsl::PrivateKey);
            if (!key.isNull())
                break;
        }
        if (key.isNull())
            return Failure(Fault::BadData, options.keyFile,
                           QCoreApplication::translate(
                               "Service", "the key file %1 holds no private key in PEM (RSA, EC or DSA) "
                                          "without a passphrase")
                               .arg(options.keyFile));
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificateChain(chain);
        configuration.setPrivateKey(key);
        // Clients are not asked for certificates; who they are is settled by tokens.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls = configuration;
    }
    server = std::make_unique<Listener>();
    server->arrived = [this](qintptr descriptor) { accept(descriptor); };
    // A burst of clients waits in the system's queue rather than have its handshakes dropped and retried
    // seconds later.
    server->setListenBacklogSize(std::clamp(options.maxConnections, 50, 4096));
    QObject::connect(server.get(), &QTcpServer::acceptError, q, [this](QAbstractSocket::SocketError) {
        // Out of descriptors: accepting again at once would spin; wait a moment instead.
        if (!server)
            return;
        server->pauseAccepting();
        QTimer::singleShot(acceptPauseMs, q, [this] {
            if (server)
                server->resumeAccepting();
        });
    });
    return done();
}

void HttpServer::Impl::accept(qintptr descriptor) {
    // A TLS socket when a configuration was built, given that configuration before it takes the
    // descriptor.
    std::unique_ptr<QTcpSocket, SocketDeleter> socket(tls ? new QSslSocket : new QTcpSocket);
    if (tls)
        static_cast<QSslSocket*>(socket.get())->setSslConfiguration(*tls);
    // On failure no socket owns the descriptor, so it is closed here.
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(static_cast<int>(descriptor));
        return;
    }
    const QString key = Access::addressKey(socket->peerAddress());
    // One address cannot take every slot; a full service sheds a connection that does nothing for anyone
    // rather than refuse the newcomer, who may be the page itself.
    if (perAddress.value(key) >= options.maxPerAddress || (live >= options.maxConnections && !makeRoom())) {
        socket->abort();
        return;
    }
    auto c = std::make_unique<Connection>();
    c->id = nextId++;
    c->tls = tls.has_value();
    c->peer = socket->peerAddress();
    c->addressKey = key;
    // The local end's address, so this reports which interface the client reached, not where it
    // came from.
    c->localLoopback = isLoopbackAddress(socket->localAddress());
    c->socket = std::move(socket);
    QTcpSocket* raw = c->socket.get();
    raw->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    raw->setReadBufferSize(socketReadBuffer);
    c->timer.setSingleShot(true);
    // Each handler captures the id, not the Connection, and looks it up through find, so a signal
    // after drop does nothing.
    const quint64 id = c->id;
    QObject::connect(&c->timer, &QTimer::timeout, q, [this, id] {
        if (Connection* found = find(id))
            timedOut(*found);
    });
    QObject::connect(raw, &QTcpSocket::readyRead, q, [this, id] {
        if (Connection* found = find(id))
            onReadable(*found);
    });
    QObject::connect(raw, &QTcpSocket::bytesWritten, q, [this, id] {
        if (Connection* found = find(id))
            onWritten(*found);
    });
    // TLS sockets also report encrypted bytes written; onWritten is reached from both signals.
    if (c->tls)
        QObject::connect(static_cast<QSslSocket*>(raw), &QSslSocket::encryptedBytesWritten, q, [this, id] {
            if (Connection* found = find(id))
                onWritten(*found);
        });
    QObject::connect(raw, &QTcpSocket::disconnected, q, [this, id] {
        if (Connection* found = find(id))
            drop(*found);
    });
    QObject::connect(raw, &QTcpSocket::errorOccurred, q, [this, id] {
        if (Connection* found = find(id))
            drop(*found);
    });
    // Taken before the move: the Connection lives on the heap, so the reference stays valid inside
    // the map.
    Connection& added = *c;
    connections.emplace(id, std::move(c));
    ++live;
    ++perAddress[key];
    // The handshake runs under the request's timer: a peer that never says hello is dropped like one that
    // never sends a request.
    startTimer(added, Connection::Timer::Request, options.requestTimeoutMs);
    if (added.tls)
        static_cast<QSslSocket*>(raw)->startServerEncryption();
}

// Handling connections and joined event clients are never chosen. When none qualifies the newcomer
// is refused instead.
bool HttpServer::Impl::makeRoom() {
    // The oldest of those that serve no one: closing, idle between requests, a request not yet whole, or an
    // event client that has not shown its token.
    Connection* oldest = nullptr;
    for (auto& [id, c] : connections) {
        if (c->closed)
            continue;
        const bool idle = c->state == Connection::State::Closing || c->state == Connection::State::Head ||
                          c->state == Connection::State::Body ||
                          (c->state == Connection::State::WebSocket && !c->joined);
        if (idle && (!oldest || c->id < oldest->id))
            oldest = c.get();
    }
    if (!oldest)
        return false;
    drop(*oldest);
    return true;
}

// Runs once per connection, so live and perAddress are each decremented only once, however many
// signals report the end.
void HttpServer::Impl::drop(Connection& c) {
    if (c.closed)
        return;
    c.closed = true;
    --live;
    if (const auto it = perAddress.find(c.addressKey); it != perAddress.end() && --*it <= 0)
        perAddress.erase(it);
    c.timer.stop();
    // Removes the handlers connected with q as context, so abort's own disconnected or error
    // signals cannot call drop again.
    c.socket->disconnect(q);
    c.socket->abort();
    // Erased later: a caller further up the stack may still hold the connection.
    const quint64 id = c.id;
    // The erase destroys the Connection and its timer and, through SocketDeleter, schedules the
    // socket's deletion.
    QMetaObject::invokeMethod(
        q, [this, id] { connections.erase(id); }, Qt::QueuedConnection);
}

void HttpServer::Impl::startTimer(Connection& c, Connection::Timer what, int ms) {
    c.timerFor = what;
    // Starting the timer again replaces whatever was pending, whichever purpose it had.
    c.timer.start(ms);
}

void HttpServer::Impl::timedOut(Connection& c) {
    switch (c.timerFor) {
    case Connection::Timer::Request:
        // A connection that never sent a byte, a TLS handshake that never finished included, is
        // dropped silently; a partial head or a body still being read gets 408 and a close.
        if (c.state == Connection::State::Head && c.buffer.isEmpty())
            drop(c); // nothing asked: nothing to answer
        else
            refuse(
                c, 408, "timeout",
                QT_TRANSLATE_NOOP("Service", "The request did not arrive in time. Send it whole, at once."),
                true);
        return;
    case Connection::Timer::Idle:
    case Connection::Timer::Linger:
        drop(c);
        return;
    case Connection::Timer::Token:
        // An upgraded client that stays silent is closed with a policy close frame and its reason.
        closeWebSocket(c, closePolicy,
                       serviceText(QT_TRANSLATE_NOOP(
                                       "Service", "No token arrived in time; send it as the first message."),
                                   c.chinese));
        return;
    }
}

void HttpServer::Impl::closeGracefully(Connection& c) {
    // The answer is sent, then only the sending side is closed, and what the client still sends is read and
    // thrown away for a moment: closing at once with unread bytes would reset the connection and could
    // destroy the answer before the client read it.
    c.state = Connection::State::Closing;
    c.buffer.clear();
    c.scanned = 0;
    c.message.clear();
    startTimer(c, Connection::Timer::Linger, lingerMs);
    // Unread bytes are discarded here and again in onReadable until the linger timer drops the
    // connection.
    c.socket->readAll();
    // With output still pending, onWritten shuts the sending side once bytesToWrite reaches 0.
    if (c.socket->bytesToWrite() == 0)
        shutDownWrite(c);
}

void HttpServer::Impl::shutDownWrite(Connection& c) {
    if (c.writeShutDown)
        return;
    c.writeShutDown = true;
    // For TLS, disconnectFromHost lets Qt end the session; plain TCP half-closes with SHUT_WR, so
    // reading continues until the linger timer.
    if (c.tls)
        c.socket->disconnectFromHost();
    else
        ::shutdown(static_cast<int>(c.socket->socketDescriptor()), SHUT_WR);
}

void HttpServer::Impl::onWritten(Connection& c) {
    if (c.state == Connection::State::Closing) {
        if (c.socket->bytesToWrite() == 0)
            shutDownWrite(c);
        return;
    }
    // Resumes reading requests once the client has taken enough of its answers; pump stops on the
    // same test.
    if (c.state == Connection::State::Head && c.socket->bytesToWrite() <= options.maxQueuedBytes)
        pump(c);
}

void HttpServer::Impl::onReadable(Connection& c) {
    if (c.state == Connection::State::Closing) {
        c.socket->readAll();
        return;
    }
    pump(c);
}

// Works through the buffer until a step says no more. Handling and Closing stop at once, so a
// pipelined request waits until respond schedules another pump.
void HttpServer::Impl::pump(Connection& c) {
    if (c.pumping)
        return;
    c.pumping = true;
    bool more = true;
    while (more && !c.closed) {
        switch (c.state) {
        case Connection::State::Head:
            // A client that does not read its answers gets no more of them until it does.
            more = c.socket->bytesToWrite() <= options.maxQueuedBytes && readHead(c);
            break;
        case Connection::State::Body:
            more = readBody(c);
            break;
        case Connection::State::WebSocket:
            readFrames(c);
            more = false;
            break;
        case Connection::State::Handling:
        case Connection::State::Closing:
            more = false;
            break;
        }
    }
    c.pumping = false;
}

bool HttpServer::Impl::readHead(Connection& c) {
    // At most maxHeadBytes + 4 bytes per call, so one call never grows the buffer far beyond a
    // head's limit; the return value asks for another round while bytes remain.
    c.buffer.append(c.socket->read(maxHeadBytes + 4));
    const qsizetype end = c.buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        // A head whose lines end in a bare LF never ends in CR LF CR LF: refused now, not at the time-out.
        for (; c.scanned < c.buffer.size(); ++c.scanned) {
            if (c.buffer[c.scanned] == '\n' && (c.scanned == 0 || c.buffer[c.scanned - 1] != '\r')) {
                refuse(c, 400, "bad-request", QT_TRANSLATE_NOOP("Service", "The request is malformed."),
                       true);
                return false;
            }
        }
        if (c.buffer.size() > maxHeadBytes) {
            refuse(c, 431, "too-large",
                   QT_TRANSLATE_NOOP("Service", "The request's headers are larger than 16 KiB."), true);
            return false;
        }
        // The first bytes of a new request after an idle wait switch to the request timer.
        if (!c.buffer.isEmpty() && c.timerFor == Connection::Timer::Idle)
            startTimer(c, Connection::Timer::Request, options.requestTimeoutMs);
        return c.socket->bytesAvailable() > 0;
    }
    // The blank line was found, but too far in: the same 431 as a head that has not ended.
    if (end > maxHeadBytes) {
        refuse(c, 431, "too-large",
               QT_TRANSLATE_NOOP("Service", "The request's headers are larger than 16 KiB."), true);
        return false;
    }
    if (c.timerFor == Connection::Timer::Idle)
        startTimer(c, Connection::Timer::Request, options.requestTimeoutMs);
    const QByteArray head = c.buffer.left(end);
    // The head and its CR LF CR LF are removed; whatever follows stays as the body or the next
    // request.
    c.buffer.remove(0, end + 4);
    c.scanned = 0;
    beginRequest(c, head);
    return true;
}

void HttpServer::Impl::beginRequest(Connection& c, const QByteArray& head) {
    // Per-request state is reset first; every refusal below closes the connection.
    c.request = HttpRequest{};
    c.request.peer = c.peer;
    // True only for plain TCP reached on an interface other than loopback.
    c.request.cleartext = !c.tls && !c.localLoopback;
    c.chinese = false;
    c.keepAlive = true;
    c.bodyLength = 0;
    HttpRequest& r = c.request;
    const char* malformed = QT_TRANSLATE_NOOP("Service", "The request is malformed.");

    // Every line ends in CR LF (the last one's was cut off with the blank line that ends the head).
    QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].endsWith('\r'))
            return refuse(c, 400, "bad-request", malformed, true);
        lines[i].chop(1);
    }
    // split always yields at least one element, so first() is defined even for an empty head.
    const QByteArray requestLine = lines.first();
    const bool printable = std::all_of(requestLine.begin(), requestLine.end(), [](char ch) {
        const auto u = static_cast<unsigned char>(ch);
        return u >= 0x20 && u < 0x7f;
    });
    // Split on single blanks: a doubled blank gives an empty part and more than three, so it is
    // refused.
    const QList<QByteArray> parts = requestLine.split(' ');
    if (!printable || parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty() ||
        !parts[2].startsWith("HTTP/"))
        return refuse(c, 400, "bad-request", malformed, true);
    r.method = parts[0];
    const QByteArray version = parts[2];
    // A well-formed but unsupported version gets 505, anything else 400: "HTTP/2.0" gives 505,
    // "HTTP/x" gives 400.
    const bool versionForm = version.size() == 8 && std::isdigit(static_cast<unsigned char>(version[5])) &&
                             version[6] == '.' && std::isdigit(static_cast<unsigned char>(version[7]));
    if (version == "HTTP/1.0")
        c.keepAlive = false;
    else if (version != "HTTP/1.1")
        return refuse(c, versionForm ? 505 : 400, "bad-request",
                      QT_TRANSLATE_NOOP("Service", "Only HTTP/1.1 is spoken here."), true);

    QByteArray contentLength;
    bool sawHost = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // No colon, or one at the start, means no header name.
        if (colon <= 0)
            return refuse(c, 400, "bad-request", malformed, true);
        // Lower-cased here, so every later header() lookup uses lower-case names.
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // A blank before the colon or a line folded onto the previous one: requests smuggled past proxies
        // look like this.
        if (!isToken(name) || !isFieldValue(value))
            return refuse(c, 400, "bad-request", malformed, true);
        if (name == "content-length") {
            // Repeated Content-Length lines must agree; two different lengths could frame the body
            // two ways.
            if (!contentLength.isNull() && contentLength != value)
                return refuse(c, 400, "bad-request", malformed, true);
            contentLength = value;
        } else if (name == "host") {
            if (sawHost)
                return refuse(c, 400, "bad-request", malformed, true);
            sawHost = true;
        }
        r.headers.append({name, value});
    }
    c.chinese = prefersChinese(r.header("accept-language"));
    const QByteArray connection = r.header("connection");
    // "close" always ends the connection; HTTP/1.0 keeps it open only when it asks for keep-alive.
    if (hasToken(connection, "close"))
        c.keepAlive = false;
    else if (version == "HTTP/1.0" && hasToken(connection, "keep-alive"))
        c.keepAlive = true;
    if (!sawHost && version == "HTTP/1.1")
        return refuse(c, 400, "bad-request", QT_TRANSLATE_NOOP("Service", "The request has no Host header."),
                      true);

    // Any Transfer-Encoding is refused, with or without a Content-Length beside it.
    if (!r.header("transfer-encoding").isNull())
        return refuse(
            c, 411, "bad-request",
            QT_TRANSLATE_NOOP("Service",
                              "Send the body with a Content-Length; chunked transfer is not accepted."),
            true);
    if (!contentLength.isNull()) {
        // Only plain digits: "+5" or "5x" are refused. Blanks around the value were already
        // trimmed.
        const bool digits =
            !contentLength.isEmpty() && std::all_of(contentLength.begin(), contentLength.end(),
                                                    [](char ch) { return ch >= '0' && ch <= '9'; });
        if (!digits)
            return refuse(c, 400, "bad-request", malformed, true);
        // More than 18 digits could overflow toLongLong, so such a length counts as the largest
        // value and always gets 413.
        const qint64 length =
            contentLength.size() > 18 ? std::numeric_limits<qint64>::max() : contentLength.toLongLong();
        if (length > options.maxBody)
            return refuse(
                c, 413, "too-large",
                serviceText(QT_TRANSLATE_NOOP("Service", "The body is larger than %1 KiB."), c.chinese)
                    .arg(options.maxBody / 1024),
                true);
        c.bodyLength = static_cast<qsizetype>(length);
    }

    // The target: its path split and each segment decoded on its own, so that an encoded slash stays inside
    // its segment and an encoded dot segment cannot climb out of a folder. The absolute form
    // ("http://host/path") names the host itself, which is then checked as a Host header is.
    QByteArray target = parts[1];
    std::optional<QString> targetAuthority;
    if (!target.startsWith('/')) {
        const qsizetype schemeEnd = target.indexOf("://");
        if (schemeEnd <= 0 || target.left(schemeEnd).toLower() != (c.tls ? "https" : "http"))
            return refuse(c, 400, "bad-request", malformed, true);
        const qsizetype from = schemeEnd + 3;
        qsizetype pathStart = target.size();
        for (const char mark : {'/', '?', '#'})
            if (const qsizetype at = target.indexOf(mark, from); at >= 0)
                pathStart = std::min(pathStart, at);
        targetAuthority = hostAuthority(target.mid(from, pathStart - from), c.tls);
        if (!targetAuthority)
            return refuse(c, 400, "bad-request", malformed, true);
        target = target.mid(pathStart);
        if (!target.startsWith('/'))
            target.prepend('/');
    }
    const qsizetype question = target.indexOf('?');
    const QByteArray rawPath = question < 0 ? target : target.left(question);
    if (question >= 0) {
        // The query is checked as UTF-8 before QUrlQuery takes it; its percent-escapes are left to
        // QUrlQuery.
        const std::optional<QString> query = decodeUtf8(target.mid(question + 1));
        if (!query)
            return refuse(c, 400, "bad-request", malformed, true);
        r.query.setQuery(*query);
    }
    const char* badPath =
        QT_TRANSLATE_NOOP("Service", "The path holds a character or a segment that is not allowed.");
    // The leading slash is dropped before splitting: "/" gives one empty segment and path "/", and
    // "/api/" gives "api" and "".
    const QList<QByteArray> rawSegments = rawPath.mid(1).split('/');
    for (const QByteArray& raw : rawSegments) {
        // Raw bytes must be visible ASCII; blanks and controls must arrive percent-encoded.
        if (!std::all_of(raw.begin(), raw.end(), [](char ch) {
                const auto u = static_cast<unsigned char>(ch);
                return u > 0x20 && u < 0x7f;
            }))
            return refuse(c, 400, "bad-request", badPath, true);
        const QByteArray bytes = QByteArray::fromPercentEncoding(raw);
        const std::optional<QString> segment = decodeUtf8(bytes);
        // "." and ".." are refused whether written plainly or as "%2e%2e". Example: "/a%2Fb" gives
        // the single segment "a/b", while path joins segments and reads "/a/b".
        if (!segment || bytes == "." || bytes == ".." ||
            std::any_of(segment->begin(), segment->end(),
                        [](QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7f; }))
            return refuse(c, 400, "bad-request", badPath, true);
        r.segments.append(*segment);
    }
    r.path = QLatin1Char('/') + r.segments.join(QLatin1Char('/'));

    // Without tokens only loopback names are served: a web page elsewhere cannot rename itself to reach a
    // service on this machine (DNS rebinding).
    std::optional<QString> host = hostAuthority(r.header("host"), c.tls);
    // A Host header that is present but does not parse as a bare host is refused rather than
    // ignored.
    if (sawHost && !host)
        return refuse(c, 400, "bad-request", malformed, true);
    if (targetAuthority) {
        // Two hosts that differ: a proxy in front and this service would each serve another one.
        if (sawHost && host != targetAuthority)
            return refuse(c, 400, "bad-request", malformed, true);
        host = targetAuthority;
    }
    // The port is cut off at the last colon: "localhost:8080" gives "localhost", and "::1:80"
    // gives "::1".
    if (!access.required() && host && !isLoopbackName(host->section(QLatin1Char(':'), 0, -2)))
        return refuse(c, 403, "forbidden",
                      QT_TRANSLATE_NOOP("Service", "Without tokens the service answers only at 127.0.0.1 or "
                                                   "localhost; open it at one of these."),
                      true);
    // Another site's page may send requests here through the browser: only the service's own page may
    // change anything or listen to events.
    const QByteArray origin = r.header("origin");
    const bool reads = r.method == "GET" || r.method == "HEAD" || r.method == "OPTIONS";
    const bool upgrading = hasToken(r.header("upgrade"), "websocket");
    if (!origin.isNull() && (!reads || upgrading) && (!host || originAuthority(origin) != host))
        return refuse(c, 403, "forbidden",
                      QT_TRANSLATE_NOOP("Service", "Requests from another site's page are not accepted."),
                      true);

    const bool api = !r.segments.isEmpty() && r.segments.first() == QLatin1String("api");
    // OPTIONS needs no token; it is answered with an Allow list only.
    if (api && r.method != "OPTIONS" && access.required()) {
        // A blocked address is turned away before its token is looked at.
        if (access.blocked(c.peer))
            return refuse(
                c, 429, "too-many",
                QT_TRANSLATE_NOOP("Service",
                                  "Too many wrong tokens came from this address. Try again in a minute."),
                true, {{"Retry-After", "60"}});
        // An upgrade carries no Authorization here; its token arrives as the first WebSocket
        // message.
        if (!upgrading) {
            const QByteArray authorization = r.header("authorization");
            // The "Bearer " prefix is compared without case and must be followed by something. A
            // request with no bearer header is refused without counting a failure.
            const bool bearer = authorization.size() > 7 && authorization.left(7).toLower() == "bearer ";
            const std::optional<Role> role =
                bearer ? access.check(authorization.mid(7).trimmed(), c.peer) : std::nullopt;
            if (!role)
                return refuse(c, 401, "unauthorized",
                              bearer
                                  ? QT_TRANSLATE_NOOP(
                                        "Service", "The token is not valid. Check it, or ask for a new one.")
                                  : QT_TRANSLATE_NOOP("Service", "A token is needed: send it as "
                                                                 "\"Authorization: Bearer TOKEN\"."),
                              true, {{"WWW-Authenticate", "Bearer"}});
            r.role = *role;
        }
    }

    if (upgrading) {
        // An upgrade request may not carry a body; the bytes after its head would be read as
        // frames.
        if (c.bodyLength != 0)
            return refuse(c, 400, "bad-request", malformed, true);
        return upgrade(c);
    }
    // The interim 100 answer goes out only when there is a body to wait for.
    if (c.bodyLength > 0 && hasToken(r.header("expect"), "100-continue"))
        c.socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    // Even a body of length 0 passes through Body; readBody then dispatches at once.
    c.state = Connection::State::Body;
}

bool HttpServer::Impl::readBody(Connection& c) {
    if (c.buffer.size() < c.bodyLength)
        c.buffer.append(c.socket->read(c.bodyLength - c.buffer.size()));
    if (c.buffer.size() < c.bodyLength)
        return false;
    c.request.body = c.buffer.left(c.bodyLength);
    c.buffer.remove(0, c.bodyLength);
    c.scanned = 0;
    dispatch(c);
    // True after dispatch, so pump looks at the state again and stops in Handling.
    return true;
}

void HttpServer::Impl::dispatch(Connection& c) {
    c.state = Connection::State::Handling;
    // The handler's time is not limited by the connection timer.
    c.timer.stop();
    HttpRequest& r = c.request;
    const bool api = !r.segments.isEmpty() && r.segments.first() == QLatin1String("api");
    // Answered for any path, with no body; API paths list what allowFor gives.
    if (r.method == "OPTIONS") {
        // No Access-Control-Allow-Origin: only the service's own page, which needs none, may use the API.
        HttpResponse response;
        response.status = 204;
        response.headers.append(
            qMakePair(QByteArray("Allow"), api ? allowFor(r) : QByteArray("GET, HEAD, OPTIONS")));
        return respond(c, response);
    }
    // Methods outside servedMethods get 405 on API paths; other paths go to serveStatic, which
    // takes GET and HEAD only.
    if (api && !servedMethods.contains(r.method))
        return refuse(c, 405, "method-not-allowed",
                      QT_TRANSLATE_NOOP("Service", "This address does not take this method; the Allow "
                                                   "header names the ones it takes."),
                      false, {{"Allow", allowFor(r)}});
    if (api) {
        if (!q->handler)
            return refuse(c, 404, "not-found",
                          QT_TRANSLATE_NOOP("Service", "There is nothing at this address."), false);
        if (r.method == "HEAD") {
            // Answered as GET; respond() leaves the body out.
            HttpRequest asGet = r;
            asGet.method = "GET";
            // The Reply is bound to this connection and its current sequence.
            return q->handler(asGet, makeReply(c));
        }
        return q->handler(r, makeReply(c));
    }
    serveStatic(c);
}

void HttpServer::Impl::serveStatic(Connection& c) {
    const HttpRequest& r = c.request;
    // "/" is served as "/index.html". The lookup comes before the method test, so an unknown path
    // gets 404 whatever the method.
    const auto file = files.constFind(r.path == QLatin1String("/") ? QStringLiteral("/index.html") : r.path);
    if (file == files.constEnd())
        return refuse(c, 404, "not-found", QT_TRANSLATE_NOOP("Service", "There is nothing at this address."),
                      false);
    if (r.method != "GET" && r.method != "HEAD")
        return refuse(c, 405, "method-not-allowed",
                      QT_TRANSLATE_NOOP("Service", "This address does not take this method; the Allow "
                                                   "header names the ones it takes."),
                      false, {{"Allow", "GET, HEAD, OPTIONS"}});
    HttpResponse response;
    response.contentType = file->contentType;
    // Everything is checked each time (a 304 when unchanged): a page kept from before an upgrade would run
    // its old scripts against the new service.
    response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-cache")));
    response.headers.append(qMakePair(QByteArray("ETag"), file->etag));
    // A 304 carries no body, and respond also leaves out Content-Type and Content-Length for it.
    if (etagMatches(r.header("if-none-match"), file->etag))
        response.status = 304;
    else
        response.body = file->body;
    respond(c, response);
}

QByteArray HttpServer::Impl::allowFor(const HttpRequest& r) const {
    // Example: a handler naming "GET, PUT" gives "GET, PUT, OPTIONS"; an empty answer or no
    // callback gives servedMethodList.
    QByteArray allowed = q->allowedMethods ? q->allowedMethods(r) : QByteArray();
    if (allowed.isEmpty())
        return servedMethodList;
    if (!hasToken(allowed, "OPTIONS"))
        allowed += ", OPTIONS";
    return allowed;
}

Reply HttpServer::Impl::makeReply(Connection& c) {
    // A QPointer, so a Reply called after the server is destroyed does nothing.
    const QPointer<HttpServer> owner(q);
    const quint64 id = c.id;
    const quint64 sequence = c.sequence;
    return [owner, id, sequence](HttpResponse response) {
        if (owner)
            owner->d->answer(id, sequence, std::move(response));
    };
}

void HttpServer::Impl::answer(quint64 id, quint64 sequence, HttpResponse response) {
    Connection* c = find(id);
    // Ignored when the connection is gone, is no longer Handling, or moved on. Example: a Reply
    // made at sequence 3 is ignored when called a second time, because the first answer raised the
    // sequence to 4.
    if (!c || c->sequence != sequence || c->state != Connection::State::Handling)
        return;
    respond(*c, std::move(response));
}

void HttpServer::Impl::refuse(Connection& c, int status, const char* code, const char* source, bool close,
                              QList<QPair<QByteArray, QByteArray>> headers) {
    // The source text is translated per request, according to the client's preferred language.
    refuse(c, status, code, serviceText(source, c.chinese), close, std::move(headers));
}

void HttpServer::Impl::refuse(Connection& c, int status, const char* code, const QString& text, bool close,
                              QList<QPair<QByteArray, QByteArray>> headers) {
    HttpResponse response = jsonError(status, QString::fromLatin1(code), text);
    // jsonError sets no headers, so the refusal carries exactly the ones given.
    response.headers = std::move(headers);
    respond(c, std::move(response), close);
}

void HttpServer::Impl::respond(Connection& c, HttpResponse response, bool close) {
    // Nothing more is written once closing has begun or the connection was dropped.
    if (c.closed || c.state == Connection::State::Closing)
        return;
    // Raising the sequence invalidates every Reply still held for the request just answered.
    ++c.sequence;
    const bool keep = c.keepAlive && !close;
    // 204 and 304 carry neither Content-Type, Content-Length nor body.
    const bool noBody = response.status == 204 || response.status == 304;
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    bool cacheControl = false;
    for (const auto& [name, value] : response.headers) {
        // A header line of the handler's that breaks the frame of the answer is left out.
        if (!isToken(name) || !isFieldValue(value))
            continue;
        // A Cache-Control from the handler replaces the default no-store.
        cacheControl = cacheControl || name.compare("cache-control", Qt::CaseInsensitive) == 0;
        out += name + ": " + value + "\r\n";
    }
    if (!noBody) {
        out += "Content-Type: " + response.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    if (!cacheControl)
        out += "Cache-Control: no-store\r\n";
    out += "Content-Security-Policy: " + contentSecurityPolicy + "\r\n";
    out += "X-Content-Type-Options: nosniff\r\n";
    out += "Referrer-Policy: no-referrer\r\n";
    out += keep ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    // For HEAD the headers still give the Content-Length the body would have had.
    if (!noBody && c.request.method != "HEAD")
        out += response.body;
    c.socket->write(out);
    if (!keep) {
        closeGracefully(c);
        return;
    }
    // The Idle timer starts, but already buffered pipelined bytes switch at once to the Request
    // timer.
    c.state = Connection::State::Head;
    c.request = HttpRequest{};
    startTimer(c, Connection::Timer::Idle, options.idleTimeoutMs);
    if (!c.buffer.isEmpty())
        startTimer(c, Connection::Timer::Request, options.requestTimeoutMs);
    // A request that waited behind this one is read now (when answered later, outside of pump()).
    if (!c.pumping && (!c.buffer.isEmpty() || c.socket->bytesAvailable() > 0))
        QMetaObject::invokeMethod(
            q,
            [this, id = c.id] {
                if (Connection* found = find(id))
                    pump(*found);
            },
            Qt::QueuedConnection);
}

void HttpServer::Impl::upgrade(Connection& c) {
    const HttpRequest& r = c.request;
    const bool events =
        r.segments == QList<QString>{QStringLiteral("api"), QStringLiteral("v1"), QStringLiteral("events")};
    // Only /api/v1/events upgrades. The checks run in order: path (404), then method, Connection
    // and key (400), then version (426).
    if (!events)
        return refuse(c, 404, "not-found", QT_TRANSLATE_NOOP("Service", "There is nothing at this address."),
                      true);
    const QByteArray key = r.header("sec-websocket-key");
    if (r.method != "GET" || !hasToken(r.header("connection"), "upgrade") || !isWebSocketKey(key))
        return refuse(c, 400, "bad-request", QT_TRANSLATE_NOOP("Service", "The request is malformed."), true);
    if (r.header("sec-websocket-version") != "13")
        return refuse(c, 426, "bad-request",
                      QT_TRANSLATE_NOOP("Service", "Only WebSocket version 13 is spoken here."), true,
                      {{"Sec-WebSocket-Version", "13"}});
    // Sec-WebSocket-Accept is the base64 SHA-1 of the client's key followed by the fixed GUID.
    const QByteArray accept =
        QCryptographicHash::hash(key + webSocketGuid, QCryptographicHash::Sha1).toBase64();
    c.socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Accept: " +
                    accept + "\r\n\r\n");
    c.state = Connection::State::WebSocket;
    c.timer.stop();
    // The request timer stopped above; with tokens required, the token timer now limits how long
    // the first message may take.
    if (access.required())
        startTimer(c, Connection::Timer::Token, options.tokenTimeoutMs);
    else
        join(c, Role::Technician);
}

void HttpServer::Impl::join(Connection& c, Role role) {
    c.timer.stop();
    c.joined = true;
    c.role = role;
    // Listeners may now address this client with sendTo(id).
    emit q->eventClientJoined(c.id);
}

bool HttpServer::Impl::queue(Connection& c, const QByteArray& bytes) {
    if (c.closed || c.state != Connection::State::WebSocket)
        return false;
    // A client whose unsent bytes plus this frame exceed maxQueuedBytes is dropped rather than
    // queued.
    if (c.socket->bytesToWrite() + bytes.size() > options.maxQueuedBytes) {
        // It does not read: it would make the service hold ever more for it.
        drop(c);
        return false;
    }
    c.socket->write(bytes);
    return true;
}

void HttpServer::Impl::closeWebSocket(Connection& c, quint16 code, const QString& reason) {
    if (c.closed || c.state != Connection::State::WebSocket)
        return;
    if (!c.closeSent) {
        c.closeSent = true;
        // Written directly, not through queue, so the close frame is not held back by the
        // per-client bound.
        c.socket->write(frame(0x8, closePayload(code, reason)));
    }
    // Cleared so broadcast and sendTo skip the client while it lingers.
    c.joined = false;
    closeGracefully(c);
}

void HttpServer::Impl::readFrames(Connection& c) {
    // Everything available is read; incomplete frames wait in the buffer for the next readyRead.
    c.buffer.append(c.socket->readAll());
    while (!c.closed && c.state == Connection::State::WebSocket && c.buffer.size() >= 2) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.buffer.constData());
        const bool fin = (bytes[0] & 0x80) != 0;
        const int opcode = bytes[0] & 0x0f;
        const bool masked = (bytes[1] & 0x80) != 0;
        quint64 length = bytes[1] & 0x7f;
        // No extension was agreed, so the reserved bits must be 0, and every client frame must be
        // masked.
        if ((bytes[0] & 0x70) != 0 || !masked)
            return closeWebSocket(c, closeProtocol, {});
        qsizetype header = 2;
        // An extended length waits until all of its bytes have arrived.
        if (length == 126) {
            if (c.buffer.size() < 4)
                return;
            length = (quint64(bytes[2]) << 8) | bytes[3];
            header = 4;
        } else if (length == 127) {
            if (c.buffer.size() < 10)
                return;
            length = 0;
            for (int i = 2; i < 10; ++i)
                length = (length << 8) | bytes[i];
            header = 10;
        }
        const bool control = opcode >= 0x8;
        // Control frames (opcode 8 and above) must be whole and at most 125 bytes.
        if (control && (!fin || length > 125))
            return closeWebSocket(c, closeProtocol, {});
        // Checked against the announced length before waiting for the payload, so an oversized
        // frame is refused without buffering it.
        if (length > static_cast<quint64>(maxMessageBytes))
            return closeWebSocket(c, closeTooBig, {});
        // Example: a masked 5-byte text frame takes 2 header bytes, 4 mask bytes and 5 payload
        // bytes, 11 in all.
        const qsizetype total = header + 4 + static_cast<qsizetype>(length);
        if (c.buffer.size() < total)
            return;
        const QByteArray mask = c.buffer.mid(header, 4);
        QByteArray payload = c.buffer.mid(header + 4, static_cast<qsizetype>(length));
        c.buffer.remove(0, total);
        for (qsizetype i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);

        switch (opcode) {
        case 0x0:
            // A continuation needs an open message; a new text or binary frame may not start while
            // one is open.
            if (!c.inMessage)
                return closeWebSocket(c, closeProtocol, {});
            break;
        case 0x1:
        case 0x2:
            if (c.inMessage)
                return closeWebSocket(c, closeProtocol, {});
            c.inMessage = true;
            c.binaryMessage = opcode == 0x2;
            c.message.clear();
            break;
        case 0x8: {
            // An empty close payload answers with 1000, and one byte is malformed. A valid
            // received code is echoed: 1001 is answered with 1001.
            quint16 code = closeNormal;
            if (payload.size() == 1)
                return closeWebSocket(c, closeProtocol, {});
            if (payload.size() >= 2)
                code = static_cast<quint16>((quint8(payload[0]) << 8) | quint8(payload[1]));
            if (payload.size() > 2 && !decodeUtf8(payload.mid(2)))
                return closeWebSocket(c, closeBadText, {});
            closeWebSocket(c, isValidCloseCode(code) ? code : closeProtocol, {});
            return;
        }
        case 0x9:
            // The pong echoes the ping's payload through queue, so a client that does not read is
            // dropped. continue leaves any message being assembled untouched.
            if (!queue(c, frame(0xA, payload)))
                return;
            continue;
        case 0xA:
            continue;
        default:
            return closeWebSocket(c, closeProtocol, {});
        }
        // The limit applies to the whole message across its fragments.
        if (c.message.size() + payload.size() > maxMessageBytes)
            return closeWebSocket(c, closeTooBig, {});
        c.message.append(payload);
        if (!fin)
            continue;
        c.inMessage = false;
        const QByteArray message = std::exchange(c.message, {});
        // A binary message is refused only once it is whole; it is never passed on.
        if (c.binaryMessage)
            return closeWebSocket(c, closeUnsupported, {});
        if (!decodeUtf8(message))
            return closeWebSocket(c, closeBadText, {});
        messageArrived(c, message);
    }
}

void HttpServer::Impl::messageArrived(Connection& c, const QByteArray& text) {
    // Only the first message of an unjoined client is read, as JSON {"token": "..."}.
    if (c.joined)
        return; // the events are one way; what a joined client says is not asked for
    if (access.blocked(c.peer))
        return closeWebSocket(
            c, closeTooMany,
            serviceText(QT_TRANSLATE_NOOP("Service",
                                          "Too many wrong tokens came from this address. Try again in a "
                                          "minute."),
                        c.chinese));
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    // A message that is not such an object gives an empty token, which check refuses and counts as
    // a failure.
    const QByteArray token = object.value(QStringLiteral("token")).toString().toUtf8();
    const std::optional<Role> role = access.check(token, c.peer);
    if (!role)
        return closeWebSocket(
            c, closeWrongToken,
            serviceText(
                QT_TRANSLATE_NOOP("Service", "The token is not valid. Check it, or ask for a new one."),
                c.chinese));
    // Kept as raw bytes so closeRevokedEventClients can look the token up again with roleOfHash.
    c.tokenHash = QCryptographicHash::hash(token, QCryptographicHash::Sha256);
    join(c, *role);
}

void HttpServer::broadcast(const QByteArray& message) {
    // The frame is built once for all clients; queue drops any client that is too far behind.
    const QByteArray bytes = frame(0x1, message);
    for (auto& [id, c] : d->connections)
        if (c->joined && !c->closed)
            d->queue(*c, bytes);
    d->boundQueues();
}

void HttpServer::sendTo(quint64 id, const QByteArray& message) {
    // Ignored for an unknown id or a client that has not joined.
    if (Connection* c = d->find(id); c && c->joined) {
        d->queue(*c, frame(0x1, message));
        d->boundQueues();
    }
}

void HttpServer::Impl::boundQueues() {
    // Each client's bound alone still lets many slow clients together hold the service's memory.
    const auto unsent = [](const Connection& c) {
        // Only open WebSocket connections count; HTTP answers waiting to be sent are not included.
        return !c.closed && c.state == Connection::State::WebSocket ? c.socket->bytesToWrite() : 0;
    };
    qint64 total = 0;
    for (const auto& [id, c] : connections)
        total += unsent(*c);
    // Example: with a 1 MiB total and clients holding 600, 300 and 200 KiB unsent, the one holding
    // 600 KiB is dropped and 500 KiB remain.
    while (total > options.maxQueuedTotal) {
        Connection* most = nullptr;
        for (const auto& [id, c] : connections)
            if (unsent(*c) > 0 && (!most || unsent(*c) > unsent(*most)))
                most = c.get();
        if (!most)
            return;
        total -= unsent(*most);
        drop(*most);
    }
}

int HttpServer::closeRevokedEventClients() {
    // Without tokens every client joined as technician, and there is nothing to revoke.
    if (!d->access.required())
        return 0;
    int closed = 0;
    for (auto& [id, c] : d->connections) {
        if (!c->joined || c->closed)
            continue;
        // A session begun without a token (none was needed then) has none to keep it either.
        const std::optional<Role> role =
            c->tokenHash.isEmpty() ? std::nullopt : d->access.roleOfHash(c->tokenHash);
        // A client stays only while its token still gives the same role; a token removed from the
        // file or given another role ends the session.
        if (role == c->role)
            continue;
        d->closeWebSocket(
            *c, closeWrongToken,
            serviceText(
                QT_TRANSLATE_NOOP("Service", "The token is not valid. Check it, or ask for a new one."),
                c->chinese));
        ++closed;
    }
    return closed;
}

int HttpServer::eventClients() const {
    int count = 0;
    for (const auto& [id, c] : d->connections)
        count += c->joined && !c->closed ? 1 : 0;
    return count;
}

Role HttpServer::eventClientRole(quint64 id) const {
    const Connection* c = d->find(id);
    return c && c->joined ? c->role : Role::Technician;
}

} // namespace qrm::service
