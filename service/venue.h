#pragma once

// Every room of the rooms file and the API over them: routes the HTTP requests, turns the sessions' changes
// into events, and opens each room's raw port for a panel when asked to.

#include "service/http/http_server.h"
#include "service/passthrough.h"
#include "service/room_session.h"
#include "transfer/config_file.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <memory>
#include <vector>

namespace qrm::service {

struct RoomEntry {
    QString room;
    QString address;
    quint16 raw = 0; // the raw port its line asks for (raw=PORT); 0: any
};

// The rooms file: the format of qrm460-ctl's --ports. False, with why, for a file that cannot be used
// (a bad line, two rooms of one name, two rooms on one unit). A file of comments alone is a venue of no
// rooms.
bool readRoomsFile(const QString& path, std::vector<RoomEntry>& rooms, QString* problem);

class Venue : public QObject {
    Q_OBJECT
public:
    explicit Venue(HttpServer& server, link::LinkTiming timing = {}, QObject* parent = nullptr);
    ~Venue() override;

    // Rooms added start their link, rooms gone end theirs, rooms whose address changed start anew; the
    // others go on untouched.
    void setRooms(const std::vector<RoomEntry>& rooms);
    // The raw ports: where they listen, whom they serve, the first port given to rooms that ask for none.
    void setPassthrough(const PassthroughOptions& options);

    // Told to clients that ask who they are: whether they must sign in.
    void setTokensRequired(bool required) { tokensRequired_ = required; }

    RoomSession* room(const QString& name) const;
    const std::vector<std::unique_ptr<RoomSession>>& rooms() const { return rooms_; }

signals:
    void journal(const QString& line);

private:
    void handle(const HttpRequest& request, Reply reply);
    void attach(RoomSession& session);
    void openPassthrough();
    QByteArray roomJson(const RoomSession& session, bool withSettings) const;
    void compareConfig(const HttpRequest& r, const RoomSession& session, const Reply& reply) const;
    HttpResponse badFile(const HttpRequest& r, const transfer::ConfigCheck& check) const;
    static QJsonArray refusedJson(const transfer::ConfigCheck& check);
    // Tells the journal what a room's removal cut off.
    void cutOff(const RoomSession& session, const HttpRequest& r, const QStringList& applied = {});

    HttpServer& server_;
    link::LinkTiming timing_;
    std::vector<std::unique_ptr<RoomSession>> rooms_;
    bool tokensRequired_ = false;
    std::vector<RawRoom> rawRooms_;
    // After the rooms, so gone first: its clients never outlive the rooms they hold.
    Passthrough passthrough_{[this](const QString& name) { return room(name); }};
};

} // namespace qrm::service
