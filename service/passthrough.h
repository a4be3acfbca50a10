#pragma once

// The raw ports: one TCP port a room, through which a panel or qrm460-ctl holds the room's line. They ask for
// no token, so they listen on the loopback address unless given the client networks they may serve; a client
// that does not speak the unit's protocol, or falls silent, is closed, and a technician may end any hold.

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTcpServer;

namespace qrm::service {

class RoomSession;

struct PassthroughOptions {
    QHostAddress address{QHostAddress::LocalHost};
    quint16 first = 0; // where the ports of rooms that ask for none start; 0: no raw ports
    // Client networks served besides the machine itself (address, prefix length).
    QList<QPair<QHostAddress, int>> allowed;
    int idleSeconds = 300;
};

// A room as the raw ports see it: its name and the port its line of the rooms file asks for (0: any).
struct RawRoom {
    QString room;
    quint16 requested = 0;
};

class Passthrough : public QObject {
    Q_OBJECT
public:
    using FindRoom = std::function<RoomSession*(const QString& room)>;
    explicit Passthrough(FindRoom findRoom, QObject* parent = nullptr);
    ~Passthrough() override;

    void setOptions(const PassthroughOptions& options);
    bool enabled() const { return options_.first != 0; }

    // A room keeps the port it was given for as long as the service runs, a room asking for a port gets it,
    // and a new room gets the lowest port from `first` no room has had: a saved address never reaches
    // another unit. Clients of rooms that left or moved to another unit are closed. The journal gets the map.
    void setRooms(const std::vector<RawRoom>& rooms);

    quint16 portOf(const QString& room) const;
    // "ADDR:PORT" of the client holding the room's line; empty when none does.
    QString holder(const QString& room) const;
    // Closes the room's client, for `by` (who asked); false when no client holds the room.
    bool release(const QString& room, const QString& by);

signals:
    void journal(const QString& line);

private:
    class Hold;
    struct Budget {
        double lines = 0; // lines it may still have at once
        QElapsedTimer refilled;
        int leftOut = 0;
        bool quiet = false; // flooded: only the minute's count of lines left out is written
    };
    enum class End { Left, Idle, Released, NotProtocol, UnitGone, RoomGone };

    void open(const QString& room, quint16 port);
    void accept(const QString& room, QTcpServer& listener);
    void end(const QString& room, End why, const QString& by = {});
    bool allowedPeer(const QHostAddress& peer) const;
    // A journal line about a client address: a few at once, then one a minute with the count left out.
    void tell(const QString& address, const QString& line);
    void tellLeftOut();

    FindRoom findRoom_;
    PassthroughOptions options_;
    std::map<QString, quint16> ports_; // every room given a port since the start, gone ones too
    std::map<QString, std::unique_ptr<QTcpServer>> listeners_;
    std::map<QString, std::unique_ptr<Hold>> holds_;
    QHash<QString, Budget> budgets_;
    QTimer leftOutTimer_;
};

} // namespace qrm::service
