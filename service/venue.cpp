/*
 * Serves the venue's HTTP API under /api/v1 and pushes room events to the connected event clients.
 * readRoomsFile turns a rooms file into checked entries, and setRooms keeps each session whose
 * name and address are unchanged, starts sessions for new rooms and retires the rest, then gives
 * the raw-port list to the passthrough. handle routes each request by its path segments. Read-only
 * answers come straight from a session's held state. Reads, uploads and PATCH edits run through
 * the session and answer from its completion callback, which a QPointer guards in case the session
 * is retired meanwhile. Every error body is a JSON object with a code and a message in the
 * language the request prefers.
 */
#include "service/venue.h"

#include "ctl/fleet.h"
#include "service/http/service_text.h"
#include "transfer/config_file.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QTcpSocket>
#include <algorithm>

namespace qrm::service {

namespace {

// Judged by the Accept-Language header alone.
bool wantsChinese(const HttpRequest& r) {
    return prefersChinese(r.header("accept-language"));
}

// A text of the service in the language the request asks for.
QString say(const HttpRequest& r, const char* source) {
    return serviceText(source, wantsChinese(r));
}

// Arrays and objects are written compactly; any other JSON value goes through toObject and so
// comes out as an empty object. Only the status is set here, so every other response field keeps
// its default.
HttpResponse json(int status, const QJsonValue& value) {
    HttpResponse response;
    response.status = status;
    response.body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                    : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return response;
}

// error and message are written last, so they override any such keys in extra, while extra's other
// keys (setting, applied, takes…) travel alongside. Example: failure(404, "not-found", m) gives
// {"error":"not-found","message":m}.
HttpResponse failure(int status, const char* code, const QString& message, QJsonObject extra = {}) {
    extra.insert(QStringLiteral("error"), QString::fromLatin1(code));
    extra.insert(QStringLiteral("message"), message);
    return json(status, extra);
}

// index is the 0-based drop-down place. For echo, 0 and 1 give KTV1 and KTV2, and 2 and 3 give
// EFF1 and EFF2, since index - 1 turns 2 into 1.
QString choiceText(Choice c, int index) {
    switch (c) {
    case Choice::Music:
        return QStringLiteral("MUSIC%1").arg(index + 1);
    case Choice::Mic:
        return QStringLiteral("MIC%1").arg(index + 1);
    case Choice::Echo:
        return index < 2 ? QStringLiteral("KTV%1").arg(index + 1) : QStringLiteral("EFF%1").arg(index - 1);
    }
    // Reached only for a Choice value outside the three enumerators.
    return {};
}

// count is the number of drop-down entries. It bounds the values a PATCH takes and the read-outs
// GET /settings lists.
struct ChoiceName {
    const char* name;
    Choice choice;
    int count;
};
constexpr std::array<ChoiceName, kChoices> kChoiceNames{{{"select.music", Choice::Music, 6},
                                                         {"select.mic", Choice::Mic, 6},
                                                         {"select.echo", Choice::Echo, kEchoChoices}}};

// Exact, case-sensitive match on the full name; null for any ctl setting name.
const ChoiceName* findChoice(QStringView name) {
    for (const ChoiceName& c : kChoiceNames)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// A choice with no held value gives nulls. So does the music key until keyKnown, since the unit
// cannot be asked for it. Any other setting always shows the store's value, factory or not.
QJsonObject settingJson(const RoomSession& session, const QString& name) {
    if (const ChoiceName* c = findChoice(name)) {
        const std::optional<int> v = session.choice(c->choice);
        if (!v)
            return {{"value", QJsonValue::Null}, {"text", QJsonValue::Null}};
        return {{"value", *v}, {"text", choiceText(c->choice, *v)}};
    }
    const ctl::Setting* s = ctl::findSetting(name);
    if (s->kind == ctl::SettingKind::MusicKey && !session.keyKnown())
        return {{"value", QJsonValue::Null}, {"text", QJsonValue::Null}};
    const int value = ctl::storedValue(*s, session.store());
    return {{"value", value}, {"text", s->readout(value)}};
}

// A null time becomes JSON null rather than an empty string.
QJsonValue timeJson(const QDateTime& t) {
    return t.isNull() ? QJsonValue() : QJsonValue(t.toString(Qt::ISODate));
}

// A setting's held value and read-out as the API shows one.
QJsonObject valueJson(const ctl::Setting& s, const params::PresetStore& store) {
    const int value = ctl::storedValue(s, store);
    return {{"value", value}, {"text", s.readout(value)}};
}

// 429 with Retry-After of one second, so a client backs off briefly instead of flooding the room's
// queue.
HttpResponse tooBusy(const HttpRequest& r) {
    HttpResponse response =
        failure(429, "queue-full",
                say(r, QT_TRANSLATE_NOOP("Service", "too many changes wait for this room; try again in a "
                                                    "moment")));
    response.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
    return response;
}

// 410: the room is gone. extra may carry the settings the unit took before the cut.
HttpResponse roomRemoved(const HttpRequest& r, QJsonObject extra = {}) {
    return failure(410, "room-removed",
                   say(r, QT_TRANSLATE_NOOP("Service", "the room was removed from the rooms file while this "
                                                       "ran; what it had not sent yet was not sent")),
                   extra);
}

// Each name maps to its value and read-out; QJsonObject orders the keys itself, not by names.
QJsonObject settingsJson(const RoomSession& session, const QStringList& names) {
    QJsonObject out;
    for (const QString& name : names)
        out.insert(name, settingJson(session, name));
    return out;
}

// Every ctl setting name, then the three choice names: the full set a room's settings object
// shows.
QStringList allNames() {
    QStringList names;
    for (const ctl::Setting& s : ctl::allSettings())
        names << s.name;
    for (const ChoiceName& c : kChoiceNames)
        names << QString::fromLatin1(c.name);
    return names;
}

// What staff may change: what a front desk needs, nothing that tunes the sound.
bool staffMay(const QString& name) {
    if (findChoice(name))
        return true;
    const ctl::Setting* s = ctl::findSetting(name);
    return s && (s->kind == ctl::SettingKind::MasterVolume || s->kind == ctl::SettingKind::Mute ||
                 s->kind == ctl::SettingKind::MusicKey || s->kind == ctl::SettingKind::InputSelect);
}

// The keys of a JSON object in the order written (QJsonObject sorts them); the text is valid JSON already.
std::optional<QStringList> orderedKeys(const QByteArray& text) {
    QStringList keys;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && QByteArrayView(" \t\r\n").contains(text[i]))
            ++i;
    };
    // Starts on an opening quote and leaves i just past the closing one, returning where the
    // string began. A backslash skips the next byte, so \" does not end the string.
    const auto skipString = [&]() -> qsizetype {
        const qsizetype start = i++;
        while (i < text.size() && text[i] != '"')
            i += text[i] == '\\' ? 2 : 1;
        ++i;
        return start;
    };
    skipBlanks();
    if (i >= text.size() || text[i] != '{')
        return std::nullopt;
    ++i;
    for (;;) {
        skipBlanks();
        if (i >= text.size())
            return std::nullopt;
        if (text[i] == '}')
            return keys;
        if (text[i] == ',') {
            ++i;
            continue;
        }
        const qsizetype start = skipString();
        // The slice keeps its quotes; wrapping it in brackets makes a JSON array whose one element
        // is the decoded key.
        const QJsonDocument key = QJsonDocument::fromJson("[" + text.mid(start, i - start) + "]");
        keys << key.array().at(0).toString();
        skipBlanks();
        // In valid JSON the byte after the key and blanks is the colon.
        ++i; // ':'
        skipBlanks();
        // depth counts open brackets, so a comma or brace inside a nested array or object does not
        // end the value.
        int depth = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '"') {
                skipString();
                continue;
            }
            // The loop stops on the separator without consuming it; the outer loop then steps over
            // ',' or returns on '}'.
            if (depth == 0 && (c == ',' || c == '}'))
                break;
            if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']')
                --depth;
            ++i;
        }
    }
}

// The methods each API path takes, for a 405's Allow; empty for a path that does not exist.
QByteArray allowedFor(const QList<QString>& p) {
    if (p.size() < 3 || p[0] != QLatin1String("api") || p[1] != QLatin1String("v1"))
        return {};
    if (p.size() == 3)
        return p[2] == QLatin1String("whoami") || p[2] == QLatin1String("settings") ||
                       p[2] == QLatin1String("rooms") || p[2] == QLatin1String("events")
                   ? QByteArray("GET, HEAD")
                   : QByteArray();
    if (p[2] != QLatin1String("rooms"))
        return {};
    if (p.size() == 4)
        return "GET, HEAD";
    if (p.size() == 5 && p[4] == QLatin1String("settings"))
        return "PATCH";
    if (p.size() == 5 && (p[4] == QLatin1String("read") || p[4] == QLatin1String("release")))
        return "POST";
    if (p.size() == 5 && p[4] == QLatin1String("config"))
        return "GET, HEAD, PUT";
    if (p.size() == 6 && p[4] == QLatin1String("config") && p[5] == QLatin1String("compare"))
        return "POST";
    return {};
}

} // namespace

// A room with no name is named by its address. Fails on a repeated name, a repeated address, or a
// raw port other than 0 asked by two rooms. rooms is cleared first and filled as entries pass, so
// on false it holds the entries before the offending one, and problem says why.
bool readRoomsFile(const QString& path, std::vector<RoomEntry>& rooms, QString* problem) {
    QList<ctl::FleetEntry> entries;
    // The package's rooms file lists no room yet: the service starts, and a SIGHUP brings the rooms in.
    if (!ctl::readFleetFile(path, entries, problem, ctl::EmptyFleet::Allowed))
        return false;
    QSet<QString> names;
    QSet<QString> addresses;
    rooms.clear();
    for (const ctl::FleetEntry& e : entries) {
        const QString room = e.room.isEmpty() ? e.address : e.room;
        if (names.contains(room)) {
            *problem = QCoreApplication::translate("Service", "%1: the room \"%2\" is named twice; give each "
                                                              "room a name of its own")
                           .arg(path, room);
            return false;
        }
        if (addresses.contains(e.address)) {
            *problem = QCoreApplication::translate("Service", "%1: %2 is listed twice; list each unit once")
                           .arg(path, e.address);
            return false;
        }
        // Compared only with rooms accepted so far. Port 0 is never matched, so any number of
        // rooms may have it.
        for (const RoomEntry& other : rooms)
            if (e.rawPort != 0 && other.raw == e.rawPort) {
                *problem =
                    QCoreApplication::translate("Service", "%1: the rooms \"%2\" and \"%3\" both ask "
                                                           "for the raw port %4; give each room a port of "
                                                           "its own")
                        .arg(path, other.room, room)
                        .arg(e.rawPort);
                return false;
            }
        names.insert(room);
        addresses.insert(e.address);
        rooms.push_back({room, e.address, e.rawPort});
    }
    return true;
}

// Installs the request handler and the allowed-methods callback on the server. A joining event
// client first gets a hello with its role, then one room message per room. These are shaped like
// the stateChanged broadcasts, so the client starts from the current state.
Venue::Venue(HttpServer& server, link::LinkTiming timing, QObject* parent)
    : QObject(parent), server_(server), timing_(timing) {
    server_.handler = [this](const HttpRequest& request, Reply reply) { handle(request, std::move(reply)); };
    server_.allowedMethods = [](const HttpRequest& request) { return allowedFor(request.segments); };
    connect(&passthrough_, &Passthrough::journal, this, &Venue::journal);
    connect(&server_, &HttpServer::eventClientJoined, this, [this](quint64 id) {
        server_.sendTo(
            id, QJsonDocument(QJsonObject{{"type", "hello"}, {"role", roleName(server_.eventClientRole(id))}})
                    .toJson(QJsonDocument::Compact));
        for (const auto& room : rooms_) {
            QJsonObject message = QJsonDocument::fromJson(roomJson(*room, false)).object();
            message.insert(QStringLiteral("type"), QStringLiteral("room"));
            server_.sendTo(id, QJsonDocument(message).toJson(QJsonDocument::Compact));
        }
    });
}

// Clears the handler so the server no longer calls into this venue once it is gone.
Venue::~Venue() {
    server_.handler = {};
}

// Linear search by room name; null when none matches.
RoomSession* Venue::room(const QString& name) const {
    for (const auto& r : rooms_)
        if (r->room() == name)
            return r.get();
    return nullptr;
}

// Relays a session's signals to every event client as JSON messages. A state change sends the room
// summary without settings. A settings change sends the changed names with their current values,
// and progress passes on as given. The lambdas hold the raw session pointer, and setRooms
// disconnects them before it retires a session.
void Venue::attach(RoomSession& session) {
    connect(&session, &RoomSession::journal, this, &Venue::journal);
    connect(&session, &RoomSession::stateChanged, this, [this, s = &session] {
        QJsonObject message = QJsonDocument::fromJson(roomJson(*s, false)).object();
        message.insert(QStringLiteral("type"), QStringLiteral("room"));
        server_.broadcast(QJsonDocument(message).toJson(QJsonDocument::Compact));
    });
    connect(&session, &RoomSession::settingsChanged, this, [this, s = &session](const QStringList& names) {
        const QJsonObject message{
            {"type", "settings"}, {"room", s->room()}, {"settings", settingsJson(*s, names)}};
        server_.broadcast(QJsonDocument(message).toJson(QJsonDocument::Compact));
    });
    connect(&session, &RoomSession::progress, this,
            [this, s = &session](const QString& transfer, int done, int total) {
                const QJsonObject message{{"type", "progress"},
                                          {"room", s->room()},
                                          {"transfer", transfer},
                                          {"done", done},
                                          {"total", total}};
                server_.broadcast(QJsonDocument(message).toJson(QJsonDocument::Compact));
            });
}

// A session is kept only when both its name and its address match an entry. A room whose address
// changed gets a new session, and the old one is retired. Moving a kept session out leaves a null
// behind in rooms_, hence the null checks here and below.
void Venue::setRooms(const std::vector<RoomEntry>& rooms) {
    std::vector<std::unique_ptr<RoomSession>> next;
    for (const RoomEntry& e : rooms) {
        auto kept = std::find_if(rooms_.begin(), rooms_.end(), [&](const auto& r) {
            return r && r->room() == e.room && r->address() == e.address;
        });
        if (kept != rooms_.end()) {
            next.push_back(std::move(*kept));
            continue;
        }
        auto session = std::make_unique<RoomSession>(e.room, e.address, timing_);
        attach(*session);
        session->start();
        next.push_back(std::move(session));
    }
    // What is left has gone from the file: its link ends with it.
    for (auto& gone : rooms_)
        if (gone) {
            // Drops every connection to this venue first, so a retiring session's last signals
            // reach no client.
            gone->disconnect(this);
            // release gives up ownership, and retire deletes the session once no call of its own
            // is under way.
            gone.release()->retire();
        }
    rooms_ = std::move(next);
    // Tells event clients the room list changed; they fetch it again.
    server_.broadcast(R"({"type":"rooms"})");
    rawRooms_.clear();
    for (const RoomEntry& e : rooms)
        rawRooms_.push_back({e.room, e.raw});
    openPassthrough();
}

void Venue::setPassthrough(const PassthroughOptions& options) {
    passthrough_.setOptions(options);
    openPassthrough();
}

void Venue::openPassthrough() {
    passthrough_.setRooms(rawRooms_);
}

// The model is named only once the unit is identified. upload stays null unless an upload was cut
// off, and its reason is "lost" for a dropped link and "timeout" otherwise. master and mute stay
// null until a read of all settings has ended, since before then the store holds factory values.
// Returned as bytes, so callers that need an object parse it again.
QByteArray Venue::roomJson(const RoomSession& s, bool withSettings) const {
    QJsonObject o{{"room", s.room()},
                  {"port", s.address()},
                  {"state", stateName(s.state())},
                  {"model", s.identified() ? QJsonValue(QStringLiteral("QRM-460")) : QJsonValue()},
                  {"since", s.since().toString(Qt::ISODate)},
                  {"connectedSince", timeJson(s.connectedSince())}};
    if (const std::optional<InterruptedUpload>& cut = s.interruptedUpload())
        o.insert(QStringLiteral("upload"),
                 QJsonObject{{"interrupted", true},
                             {"since", cut->since.toString(Qt::ISODate)},
                             {"reason", cut->linkLost ? QStringLiteral("lost") : QStringLiteral("timeout")}});
    else
        o.insert(QStringLiteral("upload"), QJsonValue());
    const QString holder = passthrough_.holder(s.room());
    o.insert(QStringLiteral("heldBy"), holder.isEmpty() ? QJsonValue() : QJsonValue(holder));
    if (s.settingsKnown()) {
        const params::DeviceSettings& d = s.store().device;
        o.insert(QStringLiteral("master"), QJsonObject{{"music", d.masterVolume[0]},
                                                       {"mic", d.masterVolume[1]},
                                                       {"echo", d.masterVolume[2]}});
        o.insert(QStringLiteral("mute"), d.mute);
    } else {
        o.insert(QStringLiteral("master"), QJsonValue());
        o.insert(QStringLiteral("mute"), QJsonValue());
    }
    if (withSettings)
        o.insert(QStringLiteral("settings"),
                 s.settingsKnown() ? QJsonValue(settingsJson(s, allNames())) : QJsonValue());
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Checks run in order: the /api/v1 prefix, then the method against allowedFor, then the routes. No
// route is reached with a method its path does not take.
void Venue::handle(const HttpRequest& r, Reply reply) {
    const QList<QString>& p = r.segments;
    const auto notFound = [&] {
        reply(failure(404, "not-found", say(r, QT_TRANSLATE_NOOP("Service", "there is no such resource"))));
    };
    if (p.size() < 3 || p[0] != QLatin1String("api") || p[1] != QLatin1String("v1")) {
        notFound();
        return;
    }
    const QString& what = p[2];
    const QByteArray& method = r.method;
    if (const QByteArray allow = allowedFor(p);
        !allow.isEmpty() && !allow.split(',').contains(method) && !allow.split(',').contains(" " + method)) {
        HttpResponse response =
            failure(405, "method-not-allowed",
                    say(r, QT_TRANSLATE_NOOP("Service", "This address does not take this method; the Allow "
                                                        "header names the ones it takes.")));
        response.headers.append(qMakePair(QByteArray("Allow"), allow + ", OPTIONS"));
        reply(response);
        return;
    }
    // Tells the caller its role, whether tokens are required and whether it came in cleartext.
    if (p.size() == 3 && what == QLatin1String("whoami") && method == "GET") {
        reply(json(200, QJsonObject{{"role", roleName(r.role)},
                                    {"tokenRequired", tokensRequired_},
                                    {"cleartext", r.cleartext}}));
        return;
    }
    // Lists every setting with one read-out per raw value from 0 to max. Its group is the name up
    // to its first dot. The three choices follow as the group "select", live and open to staff.
    if (p.size() == 3 && what == QLatin1String("settings") && method == "GET") {
        QJsonArray list;
        for (const ctl::Setting& s : ctl::allSettings()) {
            QJsonArray readouts;
            for (int v = 0; v <= s.maxValue; ++v)
                readouts.append(s.readout(v));
            list.append(QJsonObject{{"name", s.name},
                                    {"group", s.name.section(QLatin1Char('.'), 0, 0)},
                                    {"preset", s.presetLabel()},
                                    {"parameter", s.parameterLabel()},
                                    {"max", s.maxValue},
                                    {"readouts", readouts},
                                    {"live", s.liveEdit()},
                                    {"staff", staffMay(s.name)}});
        }
        for (const ChoiceName& c : kChoiceNames) {
            QJsonArray readouts;
            for (int v = 0; v < c.count; ++v)
                readouts.append(choiceText(c.choice, v));
            list.append(QJsonObject{{"name", QString::fromLatin1(c.name)},
                                    {"group", QStringLiteral("select")},
                                    {"preset", QString()},
                                    {"parameter", QString()},
                                    {"max", c.count - 1},
                                    {"readouts", readouts},
                                    {"live", true},
                                    {"staff", true}});
        }
        reply(json(200, list));
        return;
    }
    if (what != QLatin1String("rooms")) {
        notFound();
        return;
    }
    if (p.size() == 3) {
        if (method != "GET") {
            notFound();
            return;
        }
        QJsonArray list;
        for (const auto& room : rooms_)
            list.append(QJsonDocument::fromJson(roomJson(*room, false)).object());
        reply(json(200, list));
        return;
    }
    // The room is looked up before the action is checked, so an unknown room gets 404 whatever
    // follows it.
    RoomSession* session = room(p[3]);
    if (!session) {
        reply(
            failure(404, "not-found", say(r, QT_TRANSLATE_NOOP("Service", "there is no room of that name"))));
        return;
    }
    // Turns null if the session is deleted before a callback runs; each callback then returns
    // without replying.
    QPointer<RoomSession> alive(session);
    // The text is chosen by the session's state when the answer is given: a running transfer, a
    // held raw port, or otherwise no unit.
    const auto conflict = [r, session](const Reply& answer) {
        const char* text =
            session->state() == RoomState::Busy
                ? QT_TRANSLATE_NOOP("Service", "a read or an upload of this room is running; try "
                                               "again when it has ended")
            : session->state() == RoomState::Passthrough
                ? QT_TRANSLATE_NOOP("Service", "a client holds this room's raw port; try again "
                                               "when it has left")
                : QT_TRANSLATE_NOOP("Service", "the room's unit is not connected; check its "
                                               "power, cable and network");
        answer(failure(409, "conflict", say(r, text)));
    };
    // 504; extra can carry the edit that failed and what was taken before it.
    const auto unitTimeout = [r](const Reply& answer, QJsonObject extra = {}) {
        answer(failure(504, "unit-timeout",
                       say(r, QT_TRANSLATE_NOOP("Service", "the unit stopped answering; check its power and "
                                                           "cable, then try again")),
                       extra));
    };
    if (p.size() == 4 && method == "GET") {
        reply(json(200, QJsonDocument::fromJson(roomJson(*session, true)).object()));
        return;
    }
    if (p.size() != 5 && p.size() != 6) {
        notFound();
        return;
    }
    const QString& action = p[4];
    if (p.size() == 6 && action != QLatin1String("config")) {
        notFound();
        return;
    }
    const bool technician = r.role == Role::Technician;
    const auto forbidden = [&] {
        reply(failure(403, "forbidden",
                      say(r, QT_TRANSLATE_NOOP("Service", "your role may not do this; ask a technician"))));
    };
    // Six segments are taken only for POST …/config/compare by a technician; it answers at once,
    // from the held settings.
    if (p.size() == 6) {
        if (p[5] != QLatin1String("compare") || method != "POST")
            notFound();
        else if (!technician)
            forbidden();
        else
            compareConfig(r, *session, reply);
        return;
    }
    if (action == QLatin1String("release") && method == "POST") {
        if (!technician) {
            forbidden();
            return;
        }
        // A false return means no client held the room's raw port, so the answer is 409 and
        // nothing changes.
        if (!passthrough_.release(session->room(), r.peer.toString())) {
            reply(
                failure(409, "conflict",
                        say(r, QT_TRANSLATE_NOOP("Service", "no client holds this room's raw port; there is "
                                                            "nothing to release"))));
            return;
        }
        reply(json(200, QJsonDocument::fromJson(roomJson(*session, false)).object()));
        return;
    }
    // Open to every role, but only after a read of all settings, since before that the store holds
    // factory values. The entries go under one section, and the download is named from the room's
    // file name plus ".txt".
    if (action == QLatin1String("config") && method == "GET") {
        if (!session->settingsKnown()) {
            conflict(reply);
            return;
        }
        transfer::ProfileDocument document;
        for (const auto& [key, value] : transfer::configEntries(session->store()))
            (void)document.setValue(QString::fromLatin1(transfer::kConfigSection), key, value);
        HttpResponse response;
        response.contentType = "text/plain; charset=utf-8";
        response.body = document.content();
        QString file = ctl::roomFileName(session->room()) + QStringLiteral(".txt");
        response.headers.append({"Content-Disposition", "attachment; filename=\"" + file.toUtf8() + "\""});
        reply(response);
        return;
    }
    // The state is checked when the request comes in. The run can still end NotConnected or Busy,
    // and those answer 409 as well.
    if (action == QLatin1String("read") && method == "POST") {
        if (!technician) {
            forbidden();
            return;
        }
        if (session->state() != RoomState::Connected) {
            conflict(reply);
            return;
        }
        session->readAll([this, alive, reply, r, unitTimeout, conflict](const ReadOutcome& read) {
            if (!alive)
                return;
            // BadAnswer still answers 200: kept names the settings whose answer they could not
            // hold, which keep their value held before.
            if (read.end == RunEnd::Done || read.end == RunEnd::BadAnswer) {
                QJsonObject answer = QJsonDocument::fromJson(roomJson(*alive, true)).object();
                answer.insert(QStringLiteral("kept"), QJsonArray::fromStringList(read.kept));
                reply(json(200, answer));
            } else if (read.end == RunEnd::NoAnswer) {
                unitTimeout(reply);
            } else if (read.end == RunEnd::Removed) {
                cutOff(*alive, r);
                reply(roomRemoved(r));
            } else if (read.end == RunEnd::QueueFull) {
                reply(tooBusy(r));
            } else {
                conflict(reply);
            }
        });
        return;
    }
    // The file is checked against the held settings before the state, so a bad file gets 400 even
    // while the unit is away. staged holds the settings the upload sends.
    if (action == QLatin1String("config") && method == "PUT") {
        if (!technician) {
            forbidden();
            return;
        }
        const transfer::ConfigCheck check =
            transfer::checkConfig(transfer::ProfileDocument(r.body), session->store());
        if (!check.usable()) {
            reply(badFile(r, check));
            return;
        }
        const params::PresetStore& settings = check.staged;
        if (session->state() != RoomState::Connected) {
            conflict(reply);
            return;
        }
        session->upload(settings, [this, alive, reply, r, unitTimeout, conflict](RunEnd end) {
            if (!alive)
                return;
            if (end == RunEnd::Done) {
                reply(json(200, QJsonDocument::fromJson(roomJson(*alive, true)).object()));
            } else if (end == RunEnd::NoAnswer) {
                unitTimeout(reply);
            } else if (end == RunEnd::Removed) {
                cutOff(*alive, r);
                reply(roomRemoved(r));
            } else if (end == RunEnd::QueueFull) {
                reply(tooBusy(r));
            } else {
                conflict(reply);
            }
        });
        return;
    }
    if (action != QLatin1String("settings") || method != "PATCH") {
        notFound();
        return;
    }
    // Every change is checked before any is sent: a refused one leaves the unit as it was.
    QJsonParseError parseError;
    const QJsonDocument body = QJsonDocument::fromJson(r.body, &parseError);
    const std::optional<QStringList> keys = body.isObject() ? orderedKeys(r.body) : std::nullopt;
    if (!keys) {
        reply(failure(400, "bad-request",
                      say(r, QT_TRANSLATE_NOOP("Service", "the body must be one JSON object of setting names "
                                                          "and values"))));
        return;
    }
    // QJsonObject keeps one entry per key while the key list keeps every one, so a set smaller
    // than the list means a repeat. Example: {"a":1,"a":2} gives two keys but a set of one.
    if (keys->size() != QSet<QString>(keys->begin(), keys->end()).size()) {
        reply(failure(400, "bad-request", say(r, QT_TRANSLATE_NOOP("Service", "a setting is named twice"))));
        return;
    }
    std::vector<Edit> edits;
    const QJsonObject object = body.object();
    // The first bad name, role or value answers and returns, so nothing is sent unless every edit
    // passes.
    for (const QString& name : *keys) {
        const QJsonValue value = object.value(name);
        Edit edit;
        edit.name = name;
        const ChoiceName* choice = findChoice(name);
        edit.setting = choice ? nullptr : ctl::findSetting(name);
        if (!choice && !edit.setting) {
            reply(failure(400, "bad-setting",
                          say(r, QT_TRANSLATE_NOOP("Service", "there is no setting of this name; GET "
                                                              "/api/v1/settings lists them")),
                          QJsonObject{{"setting", name}}));
            return;
        }
        if (!technician && !staffMay(name)) {
            reply(failure(403, "forbidden",
                          say(r, QT_TRANSLATE_NOOP("Service", "your role may not change this setting; ask a "
                                                              "technician")),
                          QJsonObject{{"setting", name}}));
            return;
        }
        if (edit.setting && !edit.setting->liveEdit()) {
            reply(failure(
                400, "not-live",
                say(r, QT_TRANSLATE_NOOP("Service", "this setting reaches the unit only with an upload "
                                                    "of all settings (PUT …/config)")),
                QJsonObject{{"setting", name}}));
            return;
        }
        std::optional<int> parsed;
        QString takes;
        if (choice) {
            edit.choice = choice->choice;
            takes = choiceText(choice->choice, 0) + QStringLiteral(" … ") +
                    choiceText(choice->choice, choice->count - 1);
            // Only whole numbers in range pass: 2.5 differs from its toInt, and -1 or count fail
            // the bounds.
            if (value.isDouble() && value.toDouble() == value.toInt() && value.toInt() >= 0 &&
                value.toInt() < choice->count)
                parsed = value.toInt();
            // A string matches a read-out case-insensitively. Example: "eff1" for select.echo
            // gives 2.
            for (int v = 0; v < choice->count && value.isString(); ++v)
                if (value.toString().compare(choiceText(choice->choice, v), Qt::CaseInsensitive) == 0)
                    parsed = v;
        } else {
            // The range text, in the request's language, tells the caller in the error what the
            // setting takes.
            takes = edit.setting->rangeText([chinese = wantsChinese(r)](const char* source) {
                return translatedText("Ctl", source, chinese);
            });
            // Numbers run 0 to maxValue; a string goes to the setting's own parse, which may
            // refuse it.
            if (value.isDouble() && value.toDouble() == value.toInt() && value.toInt() >= 0 &&
                value.toInt() <= edit.setting->maxValue)
                parsed = value.toInt();
            else if (value.isString())
                parsed = edit.setting->parse(value.toString());
        }
        if (!parsed) {
            reply(failure(400, "bad-value",
                          say(r, QT_TRANSLATE_NOOP("Service", "the setting does not take this value")),
                          QJsonObject{{"setting", name}, {"takes", takes}}));
            return;
        }
        edit.value = *parsed;
        edits.push_back(edit);
    }
    // Checked after validation, so a malformed body gets 400 even while the unit is away.
    if (session->state() != RoomState::Connected) {
        conflict(reply);
        return;
    }
    // Done answers with the values now held for the applied names, plus any superseded names.
    // Removed is journaled and answers 410 with what was applied. Refused gives 409 and NoAnswer
    // 504, both naming the failing edit and what went before it. Every other end answers 409 by
    // the session's state.
    const auto done = [this, alive, reply, r, unitTimeout, conflict](const EditOutcome& outcome) {
        if (!alive)
            return;
        switch (outcome.end) {
        case RunEnd::Done: {
            QJsonObject answer{{"settings", settingsJson(*alive, outcome.applied)}};
            if (!outcome.superseded.isEmpty())
                answer.insert(QStringLiteral("superseded"), QJsonArray::fromStringList(outcome.superseded));
            reply(json(200, answer));
            return;
        }
        case RunEnd::Removed:
            cutOff(*alive, r, outcome.applied);
            reply(roomRemoved(r, QJsonObject{{"applied", settingsJson(*alive, outcome.applied)}}));
            return;
        case RunEnd::QueueFull:
            reply(tooBusy(r));
            return;
        case RunEnd::Refused:
            reply(failure(
                409, "refused",
                say(r, QT_TRANSLATE_NOOP("Service", "the unit refused the music key and keeps its own")),
                QJsonObject{{"setting", outcome.failedAt},
                            {"applied", settingsJson(*alive, outcome.applied)}}));
            return;
        case RunEnd::NoAnswer:
            unitTimeout(reply, QJsonObject{{"setting", outcome.failedAt},
                                           {"applied", settingsJson(*alive, outcome.applied)}});
            return;
        default:
            conflict(reply);
            return;
        }
    };
    // The peer's address names the client, so the session can bound its share of the room's queue.
    session->apply(std::move(edits), done, r.peer.toString());
}

// A file for another model is reported first and alone. Otherwise the answer points at the first
// refused key and line and lists every refusal.
HttpResponse Venue::badFile(const HttpRequest& r, const transfer::ConfigCheck& check) const {
    if (check.wrongModel)
        return failure(400, "bad-file",
                       say(r, QT_TRANSLATE_NOOP("Service", "this is not a QRM-460 configuration file")),
                       QJsonObject{{"key", QString::fromLatin1(transfer::kConfigTypeKey)}});
    const transfer::ConfigRefusal& first = check.refused.front();
    return failure(400, "bad-file",
                   say(r, QT_TRANSLATE_NOOP("Service", "the file holds a value its setting cannot take")),
                   QJsonObject{{"key", first.key}, {"line", first.line}, {"refused", refusedJson(check)}});
}

// One object per refused key: its line, the value found and what the setting takes.
QJsonArray Venue::refusedJson(const transfer::ConfigCheck& check) {
    QJsonArray refused;
    for (const transfer::ConfigRefusal& k : check.refused)
        refused.append(QJsonObject{{"key", k.key}, {"line", k.line}, {"value", k.value}, {"takes", k.takes}});
    return refused;
}

// Rejects only a file for another model; refused and missing keys are reported beside the changes.
// It reads the held store only, so the unit need not be connected.
void Venue::compareConfig(const HttpRequest& r, const RoomSession& session, const Reply& reply) const {
    const transfer::ConfigCheck check =
        transfer::checkConfig(transfer::ProfileDocument(r.body), session.store());
    if (check.wrongModel) {
        reply(badFile(r, check));
        return;
    }
    // Against what the room would hold after the upload, by the same rule the upload follows.
    // The keys it refuses aside, what the file would change.
    QJsonArray changes;
    {
        // after is computed by the same rule an upload follows, and only settings whose stored
        // value differs are listed, each with its value and read-out now and after.
        const params::PresetStore after = transfer::afterUpload(session.store(), check.staged);
        for (const ctl::Setting& s : ctl::allSettings())
            if (ctl::storedValue(s, session.store()) != ctl::storedValue(s, after))
                changes.append(QJsonObject{{"setting", s.name},
                                           {"now", valueJson(s, session.store())},
                                           {"file", valueJson(s, after)}});
    }
    // Keys the file lacks, each with the value it would become.
    QJsonArray missing;
    for (const transfer::ConfigMissing& m : check.missing)
        missing.append(QJsonObject{{"key", m.key}, {"becomes", m.becomes}});
    reply(
        json(200, QJsonObject{{"changes", changes}, {"refused", refusedJson(check)}, {"missing", missing}}));
}

// Journals which request the removal cut off, as method and path. applied decides between "before
// the unit took anything" and the list of names it took, joined by commas.
void Venue::cutOff(const RoomSession& session, const HttpRequest& r, const QStringList& applied) {
    const QString what = QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path;
    emit journal(
        applied.isEmpty()
            ? QCoreApplication::translate("Service", "%1: removed from the rooms file; %2 was cut off "
                                                     "before the unit took anything of it")
                  .arg(session.room(), what)
            : QCoreApplication::translate("Service", "%1: removed from the rooms file; %2 was cut off "
                                                     "after the unit took %3")
                  .arg(session.room(), what, applied.join(QStringLiteral(", "))));
}

} // namespace qrm::service
