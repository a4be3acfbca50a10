#include "service/passthrough.h"

#include "link/protocol.h"
#include "service/room_session.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

namespace qrm::service {

namespace {

// Lines about one client address: this many at once (a technician's busy minute), then one a minute.
constexpr double kBurstLines = 20;
constexpr int kMinuteMs = 60'000;
// Addresses remembered for the journal's budget before the ones at rest are forgotten.
constexpr qsizetype kMaxBudgets = 4096;

// A journal line's text, marked where it is written with QT_TRANSLATE_NOOP("Service", …).
QString text(const char* source) {
    return QCoreApplication::translate("Service", source);
}

QHostAddress plain(const QHostAddress& address) {
    bool v4 = false;
    const quint32 a = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(a) : address;
}

QString addressText(const QHostAddress& address) {
    const QHostAddress a = plain(address);
    return a.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + a.toString() + QLatin1Char(']')
                                                         : a.toString();
}

// A client's first byte: a frame or the keep-alive. Anything else (an HTTP request a web page sent, a
// Telnet negotiation) would reach the unit as garbage that it may partly take for a frame.
bool startsTheProtocol(const QByteArray& bytes) {
    const auto first = static_cast<std::uint8_t>(bytes.front());
    return first == protocol::FrameStart || first == protocol::KeepAlive;
}

} // namespace

// One client holding a room's line: its socket and its silence.
class Passthrough::Hold : public QObject {
public:
    Hold(QTcpSocket* client, QString peerText, quint16 rawPort, RoomSession* room)
        : socket(client), peer(std::move(peerText)), port(rawPort), session(room) {
        socket->setParent(this);
        idle.setParent(this);
        idle.setSingleShot(true);
    }

    // Closed without a word to the room: its signals end here.
    void drop() {
        idle.stop();
        socket->disconnect();
        socket->abort();
        deleteLater();
    }

    QTcpSocket* socket;
    QString peer;
    quint16 port;
    QPointer<RoomSession> session;
    QTimer idle;
    bool spoken = false; // its first byte has come
};

Passthrough::Passthrough(FindRoom findRoom, QObject* parent)
    : QObject(parent), findRoom_(std::move(findRoom)) {
    leftOutTimer_.setInterval(kMinuteMs);
    connect(&leftOutTimer_, &QTimer::timeout, this, &Passthrough::tellLeftOut);
}

Passthrough::~Passthrough() {
    for (auto& [room, hold] : holds_) {
        hold->socket->disconnect();
        hold->socket->abort();
    }
}

void Passthrough::setOptions(const PassthroughOptions& options) {
    options_ = options;
}

quint16 Passthrough::portOf(const QString& room) const {
    const auto p = ports_.find(room);
    return p == ports_.end() ? 0 : p->second;
}

QString Passthrough::holder(const QString& room) const {
    const auto h = holds_.find(room);
    return h == holds_.end() ? QString() : h->second->peer;
}

void Passthrough::setRooms(const std::vector<RawRoom>& rooms) {
    // Holds of rooms gone or now on another unit: the client would reach the wrong unit, or none.
    std::vector<QString> stale;
    for (const auto& [room, hold] : holds_)
        if (!findRoom_(room) || findRoom_(room) != hold->session)
            stale.push_back(room);
    for (const QString& room : stale)
        end(room, End::RoomGone);
    if (!enabled()) {
        listeners_.clear();
        return;
    }

    // Asked-for ports first; then each room keeps its own; a new room takes a port no room has had.
    std::map<QString, quint16> next;
    QSet<quint16> taken;
    for (const RawRoom& r : rooms)
        if (r.requested != 0) {
            next[r.room] = r.requested;
            taken.insert(r.requested);
        }
    for (const RawRoom& r : rooms) {
        const quint16 had = portOf(r.room);
        if (r.requested == 0 && had != 0 && !taken.contains(had)) {
            next[r.room] = had;
            taken.insert(had);
        }
    }
    QSet<quint16> remembered = taken;
    for (const auto& [room, port] : ports_)
        remembered.insert(port);
    int candidate = options_.first;
    for (const RawRoom& r : rooms) {
        if (next.count(r.room) != 0)
            continue;
        while (candidate <= 65535 && remembered.contains(static_cast<quint16>(candidate)))
            ++candidate;
        if (candidate > 65535) {
            emit journal(
                text(QT_TRANSLATE_NOOP(
                         "Service",
                         "%1: no raw port is left from %2 up; give the room one with raw=PORT in the "
                         "rooms file"))
                    .arg(r.room)
                    .arg(options_.first));
            continue;
        }
        next[r.room] = static_cast<quint16>(candidate);
        remembered.insert(static_cast<quint16>(candidate));
    }
    // Rooms gone keep their port in memory, unless a room now asks for it.
    for (const auto& [room, port] : ports_)
        if (next.count(room) == 0 && !taken.contains(port))
            next.emplace(room, port);

    // Every listener that does not stay is closed before any opens: two rooms may swap their ports.
    QSet<QString> present;
    for (const RawRoom& r : rooms)
        present.insert(r.room);
    for (auto l = listeners_.begin(); l != listeners_.end();) {
        const auto now = next.find(l->first);
        const bool stays = present.contains(l->first) && now != next.end() && l->second->isListening() &&
                           l->second->serverPort() == now->second;
        if (stays) {
            ++l;
            continue;
        }
        if (const auto h = holds_.find(l->first); h != holds_.end())
            end(l->first, End::RoomGone);
        l = listeners_.erase(l);
    }
    ports_ = std::move(next);
    QStringList map;
    for (const RawRoom& r : rooms) {
        const quint16 port = portOf(r.room);
        if (port == 0)
            continue;
        map << QStringLiteral("%1 → %2").arg(r.room).arg(port);
        if (listeners_.count(r.room) == 0)
            open(r.room, port);
    }
    emit journal(text(QT_TRANSLATE_NOOP("Service", "raw ports on %1: %2"))
                     .arg(options_.address.toString(),
                          map.isEmpty() ? text(QT_TRANSLATE_NOOP("Service", "none, no room is listed"))
                                        : map.join(QStringLiteral(", "))));
}

void Passthrough::open(const QString& room, quint16 port) {
    auto listener = std::make_unique<QTcpServer>();
    if (!listener->listen(options_.address, port)) {
        emit journal(
            text(QT_TRANSLATE_NOOP("Service",
                                   "%1: the raw port %2 cannot be opened: %3; give the room another one with "
                                   "raw=PORT in the rooms file"))
                .arg(room)
                .arg(port)
                .arg(listener->errorString()));
        return;
    }
    QTcpServer& l = *listener;
    connect(&l, &QTcpServer::newConnection, this, [this, room, &l] { accept(room, l); });
    listeners_[room] = std::move(listener);
}

bool Passthrough::allowedPeer(const QHostAddress& peer) const {
    const QHostAddress a = plain(peer);
    if (a.isLoopback())
        return true;
    return std::any_of(options_.allowed.begin(), options_.allowed.end(),
                       [&](const QPair<QHostAddress, int>& net) { return a.isInSubnet(net); });
}

void Passthrough::accept(const QString& room, QTcpServer& listener) {
    const quint16 port = listener.serverPort();
    while (QTcpSocket* client = listener.nextPendingConnection()) {
        const QString address = addressText(client->peerAddress());
        const QString peer = QStringLiteral("%1:%2").arg(address).arg(client->peerPort());
        const auto refuse = [&](const QString& line) {
            client->abort();
            client->deleteLater();
            tell(address, line);
        };
        if (!allowedPeer(client->peerAddress())) {
            refuse(
                text(QT_TRANSLATE_NOOP(
                         "Service",
                         "%1: %2 was closed on the raw port %3: its address is not in --passthrough-allow"))
                    .arg(room, peer)
                    .arg(port));
            continue;
        }
        // One client at a time, and only to a unit that is there: a panel's scan then moves on.
        RoomSession* session = findRoom_(room);
        if (const auto held = holds_.find(room); held != holds_.end()) {
            refuse(
                text(QT_TRANSLATE_NOOP("Service", "%1: %2 was turned away from the raw port %3: %4 holds it"))
                    .arg(room, peer)
                    .arg(port)
                    .arg(held->second->peer));
            continue;
        }
        if (!session || session->state() == RoomState::Passthrough) {
            refuse(
                text(QT_TRANSLATE_NOOP(
                         "Service", "%1: %2 was turned away from the raw port %3: the unit is not connected"))
                    .arg(room, peer)
                    .arg(port));
            continue;
        }
        auto hold = std::make_unique<Hold>(client, peer, port, session);
        Hold* h = hold.get();
        // Known before the line is taken: the room's news of the hold names its holder.
        holds_[room] = std::move(hold);
        const bool taken = session->holdLine([h = QPointer<Hold>(h)](const QByteArray& bytes) {
            if (!h)
                return;
            h->socket->write(bytes);
            h->idle.start();
        });
        if (!taken) {
            holds_.erase(room);
            h->drop();
            tell(address, text(QT_TRANSLATE_NOOP(
                                   "Service",
                                   "%1: %2 was turned away from the raw port %3: the unit is not connected"))
                              .arg(room, peer)
                              .arg(port));
            continue;
        }
        tell(address, text(QT_TRANSLATE_NOOP("Service", "%1: %2 holds the line through the raw port %3"))
                          .arg(room, peer)
                          .arg(port));
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // A closed hold lingers until deleted: what reaches it then is no longer the room's business.
        const auto current = [this, room, h] {
            const auto now = holds_.find(room);
            return now != holds_.end() && now->second.get() == h;
        };
        h->idle.setInterval(options_.idleSeconds * 1000);
        h->idle.start();
        connect(&h->idle, &QTimer::timeout, this, [this, room, current] {
            if (current())
                end(room, End::Idle);
        });
        connect(client, &QTcpSocket::readyRead, this, [this, room, h, current] {
            if (!current())
                return;
            const QByteArray bytes = h->socket->readAll();
            if (bytes.isEmpty())
                return;
            if (!h->spoken && !startsTheProtocol(bytes)) {
                end(room, End::NotProtocol);
                return;
            }
            h->spoken = true;
            h->idle.start();
            if (h->session)
                h->session->writeRaw(bytes);
        });
        connect(client, &QTcpSocket::disconnected, this, [this, room, current] {
            if (current())
                end(room, End::Left);
        });
        // A unit lost under the client ends the client's connection: it would talk to nothing.
        connect(session, &RoomSession::stateChanged, h, [this, room, h, current] {
            if (!current() || !h->session)
                return;
            const RoomState state = h->session->state();
            if (state != RoomState::Passthrough && state != RoomState::Connected && state != RoomState::Busy)
                end(room, End::UnitGone);
        });
        connect(session, &QObject::destroyed, h, [this, room, current] {
            if (current())
                end(room, End::RoomGone);
        });
    }
}

bool Passthrough::release(const QString& room, const QString& by) {
    if (holds_.count(room) == 0)
        return false;
    end(room, End::Released, by);
    return true;
}

void Passthrough::end(const QString& room, End why, const QString& by) {
    const auto found = holds_.find(room);
    if (found == holds_.end())
        return;
    std::unique_ptr<Hold> hold = std::move(found->second);
    // Gone from the holders before the room hears of it: its news then names no holder.
    holds_.erase(found);
    const QString address = addressText(hold->socket->peerAddress());
    const quint16 port = hold->port;
    const QString peer = hold->peer;
    QPointer<RoomSession> session = hold->session;
    hold.release()->drop();
    // The line goes back to the room it was taken from, if that room is still the one of this name.
    const bool release = why != End::RoomGone && session && findRoom_(room) == session;
    QString line;
    switch (why) {
    case End::Left:
        line = text(QT_TRANSLATE_NOOP("Service", "%1: %2 left the raw port %3")).arg(room, peer).arg(port);
        break;
    case End::Idle:
        line = text(QT_TRANSLATE_NOOP("Service",
                                      "%1: %2 was closed on the raw port %3 after %4 s without traffic"))
                   .arg(room, peer)
                   .arg(port)
                   .arg(options_.idleSeconds);
        break;
    case End::Released:
        line =
            text(QT_TRANSLATE_NOOP(
                     "Service", "%1: %2 was closed on the raw port %3: a technician at %4 released the room"))
                .arg(room, peer)
                .arg(port)
                .arg(by);
        break;
    case End::NotProtocol:
        line = text(QT_TRANSLATE_NOOP(
                        "Service",
                        "%1: %2 was closed on the raw port %3: its first byte starts no frame of the unit; "
                        "nothing was sent"))
                   .arg(room, peer)
                   .arg(port);
        break;
    case End::UnitGone:
        line = text(QT_TRANSLATE_NOOP("Service",
                                      "%1: %2 was closed on the raw port %3: the unit's link was lost"))
                   .arg(room, peer)
                   .arg(port);
        break;
    case End::RoomGone:
        line =
            text(QT_TRANSLATE_NOOP(
                     "Service",
                     "%1: %2 was closed on the raw port %3: the room left the rooms file or moved to another "
                     "unit"))
                .arg(room, peer)
                .arg(port);
        break;
    }
    if (release)
        line += text(QT_TRANSLATE_NOOP("Service", "; the unit's settings are read again"));
    tell(address, line);
    if (release)
        session->releaseLine();
}

void Passthrough::tell(const QString& address, const QString& line) {
    if (budgets_.size() > kMaxBudgets)
        budgets_.removeIf([](const auto& b) {
            return !b.value().quiet && b.value().refilled.elapsed() > kBurstLines * kMinuteMs;
        });
    auto b = budgets_.find(address);
    if (b == budgets_.end()) {
        b = budgets_.insert(address, Budget{kBurstLines, {}, 0, false});
        b->refilled.start();
    }
    if (!b->quiet) {
        b->lines = std::min(kBurstLines, b->lines + double(b->refilled.restart()) / kMinuteMs);
        if (b->lines >= 1) {
            b->lines -= 1;
            emit journal(line);
            return;
        }
        b->quiet = true;
    }
    ++b->leftOut;
    if (!leftOutTimer_.isActive())
        leftOutTimer_.start();
}

void Passthrough::tellLeftOut() {
    bool quiet = false;
    for (auto b = budgets_.begin(); b != budgets_.end(); ++b) {
        if (!b->quiet)
            continue;
        if (b->leftOut == 0) {
            // A minute without a word about the address: the flood is over.
            b->quiet = false;
            b->lines = 1;
            b->refilled.restart();
            continue;
        }
        // The address's one line of the minute: the count of the lines left out.
        emit journal(QCoreApplication::translate(
                         "Service",
                         "raw ports: %n more line(s) about clients from %1 were left out in the last minute",
                         nullptr, b->leftOut)
                         .arg(b.key()));
        b->leftOut = 0;
        quiet = true;
    }
    if (!quiet)
        leftOutTimer_.stop();
}

} // namespace qrm::service
