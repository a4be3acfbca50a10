#pragma once

// A small HTTP/1.1 and WebSocket server for the service: it parses and bounds what clients send, checks
// tokens, and hands each request, already authenticated, to one handler. It knows nothing of units.

#include "service/http/access.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <memory>

namespace qrm::service {

struct HttpRequest {
    QByteArray method;       // "GET", "PATCH", ...
    QString path;            // percent-decoded path without the query, e.g. "/api/v1/rooms/Room 1"
    QList<QString> segments; // the path split at '/', each percent-decoded: {"api","v1","rooms","Room 1"}
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-case
    QByteArray body;
    QHostAddress peer;
    Role role = Role::Technician; // who asks: Technician when no token is needed
    // It came to an address other than loopback without TLS: its token, if any, crossed the network in
    // clear text.
    bool cleartext = false;
    QByteArray header(const QByteArray& lowerName) const;
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers (Content-Disposition, Cache-Control…)
};

// {"error": code, "message": message}, as every refusal of the service reads.
HttpResponse jsonError(int status, const QString& code, const QString& message);

// Answers a request; may be called at once or later (after the unit answered). Calling it after the client
// went away does nothing; it must be called exactly once.
using Reply = std::function<void(HttpResponse)>;

class HttpServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QHostAddress address = QHostAddress::LocalHost;
        quint16 port = 8460;
        QString certFile; // both set: TLS
        QString keyFile;
        qsizetype maxBody = 64 * 1024;
        int requestTimeoutMs = 10000; // a request not complete within this is dropped (slow clients)
        int maxConnections = 2000;    // past it, the oldest idle or unfinished connection makes room
        int maxPerAddress = 256;      // connections of one client address (an IPv6 one by its /64)
        int idleTimeoutMs = 30000;    // a kept-alive connection with no new request is closed after this
        int tokenTimeoutMs = 10000;   // an event client must send its token within this
        qint64 maxQueuedBytes = 1024 * 1024; // an event client with more unsent than this is closed
        // All event clients' unsent bytes together; past it the one with most is closed.
        qint64 maxQueuedTotal = 64 * 1024 * 1024;
    };

    explicit HttpServer(Access& access, QObject* parent = nullptr);
    ~HttpServer() override;

    // Binds and listens. The failure's message says why (address in use, certificate unreadable…).
    Result<> listen(const Options& options);
    quint16 port() const; // the port bound (useful with port 0 in tests)

    // Every request that passed parsing and authentication (the server answers 400, 401, 404 for a non-API
    // path with no static file, 405 for a method it never serves, 408, 413, 429 itself). Set before
    // listen().
    std::function<void(const HttpRequest&, Reply)> handler;
    // The methods an API path takes, for the Allow header of a 405 and of OPTIONS ("GET, PATCH"); empty or
    // unset: every method the server serves.
    std::function<QByteArray(const HttpRequest&)> allowedMethods;

    // Static files served for GET of paths outside /api/: path -> (content type, body). "/" serves
    // "/index.html".
    void addStaticFile(const QString& path, const QByteArray& contentType, const QByteArray& body);

    // Sends one text message to every WebSocket client of /api/v1/events that is authenticated. A client
    // that does not read falls behind: past a bound of queued bytes it is closed, never the service slowed.
    void broadcast(const QByteArray& message);
    int eventClients() const;

    // Closes the event clients whose token is no longer in the tokens file (or gives another role now),
    // with close code 4401, after the file was read again. Returns how many were closed.
    int closeRevokedEventClients();

signals:
    // A WebSocket client was accepted and authenticated (the service may send it a first snapshot through
    // sendTo with the id).
    void eventClientJoined(quint64 id);

public:
    void sendTo(quint64 id, const QByteArray& message);
    // The role of a joined event client (Technician when no token is needed or the client is gone).
    Role eventClientRole(quint64 id) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qrm::service
