/*
 * Carries out the commands that work setting by setting: params lists the settings, show prints a
 * file or the unit, get reads named settings from the unit, set changes them in a file or sends
 * them to the unit, and diff compares two sides. Typed words become settings through parseName and
 * parseAssignment, which suggest near names for unknown ones. Each command checks all of its words
 * before a file is read or a port opened. Unit work runs as coroutines that waitFor drives to
 * their end, and every command returns one of the Exit codes.
 */
#include "ctl/setting_commands.h"

#include "ctl/console.h"
#include "ctl/steps.h"
#include "ctl/unit_link.h"
#include "i18n/fault_text.h"
#include "link/comm_log.h"
#include "params/factory_defaults.h"
#include "transfer/config_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <vector>

namespace qrm::ctl {

using params::PresetStore;

namespace {

// Worded when used, not at start-up: the translation is installed only once main() runs.
QString seeParams() {
    return Ctl::tr("'qrm460-ctl params' lists every name with its range");
}

// The settings of a file, in file order.
std::vector<const Setting*> fileSettings() {
    std::vector<const Setting*> out;
    for (const Setting& s : allSettings())
        if (s.inFile())
            out.push_back(&s);
    return out;
}

// Returns the power-on minimum of a volume group, or null when there is none. applyTogether
// dereferences it only for a group that had a minimum or maximum assigned.
const Setting* minimumOf(int volumeGroup) {
    for (const Setting& s : allSettings())
        if (s.kind == SettingKind::PowerOnMinimum && s.volumeGroup == volumeGroup)
            return &s;
    return nullptr;
}

// Returns the power-on maximum of a volume group, or null. sendAssignments dereferences it for the
// group of any master volume it sends.
const Setting* powerOnMaximumOf(int volumeGroup) {
    for (const Setting& s : allSettings())
        if (s.kind == SettingKind::PowerOnMaximum && s.volumeGroup == volumeGroup)
            return &s;
    return nullptr;
}

// Builds the "used by" cell of the params table. A setting kept in files, readable and not
// live-editable shows "file, get, set --file"; a live-editable one shows "set" instead.
QString uses(const Setting& s) {
    QStringList out;
    if (s.inFile())
        out << Ctl::tr("file");
    if (s.readable())
        out << QStringLiteral("get");
    if (s.liveEdit())
        out << QStringLiteral("set");
    else
        out << Ctl::tr("set --file");
    return out.join(QStringLiteral(", "));
}

// A store the way a side of a comparison or a show is filled: from a file, or from the unit.
int loadSide(const QString& side, const QString& port, PresetStore& store, UnitLink& unit,
             const QString& outcome) {
    // The store starts from startingStore either way. A side other than kUnitSide is taken as a
    // file path and the unit is not touched. For the unit, a failed connect gives ExitNoUnit;
    // otherwise the result of reading it, with outcome passed on to readUnit.
    startingStore(store);
    if (side != QLatin1String(kUnitSide))
        return loadFile(side, store);
    if (!waitFor(connect(unit, port)))
        return ExitNoUnit;
    return waitFor(readUnit(unit, store, outcome));
}

// The assignments of one command as one change: a power-on minimum and maximum given together are checked
// as they end up, whichever comes first ("max=50 min=40" over a minimum of 80 is fine).
bool applyTogether(const std::vector<Assignment>& assignments, PresetStore& store, QString* why) {
    // One slot per volume group. When a group's minimum or maximum is named twice, the later value
    // wins.
    std::array<std::optional<int>, params::kVolumeGroups> minimum;
    std::array<std::optional<int>, params::kVolumeGroups> maximum;
    for (const Assignment& a : assignments) {
        const auto g = static_cast<std::size_t>(a.setting->volumeGroup);
        if (a.setting->kind == SettingKind::PowerOnMinimum)
            minimum[g] = a.value;
        else if (a.setting->kind == SettingKind::PowerOnMaximum)
            maximum[g] = a.value;
        else if (!setStoredValue(*a.setting, store, a.value, why))
            return false;
    }
    for (int g = 0; g < params::kVolumeGroups; ++g) {
        const auto i = static_cast<std::size_t>(g);
        if (!minimum[i] && !maximum[i])
            continue;
        const params::PowerOnSetting& now = store.device.powerOn[i];
        // An end not given keeps the store's value. "min=40" alone against a maximum of 30 gives
        // 40 > 30 and is refused, while "max=50 min=40" gives 40 ≤ 50 and is set.
        const int low = minimum[i].value_or(now.minimum);
        const int high = maximum[i].value_or(now.maximum);
        if (low > high) {
            // The group's name is the first two dot-separated parts of the minimum's name. The
            // message blames the minimum when one was given, else the maximum.
            const QString group = minimumOf(g)->name.section(QLatin1Char('.'), 0, 1);
            *why = minimum[i] ? Ctl::tr("%1.min %2 would stand above %1.max %3; give a minimum at or below "
                                        "the maximum, or both in one command")
                                    .arg(group)
                                    .arg(low)
                                    .arg(high)
                              : Ctl::tr("%1.max %2 would stand below %1.min %3; give a maximum at or above "
                                        "the minimum, or both in one command")
                                    .arg(group)
                                    .arg(high)
                                    .arg(low);
            return false;
        }
        params::setPowerOnRange(store.device, g, low, high);
    }
    return true;
}

// Checks first that every name is kept in a file, then loads the file into a store and its
// document. The assignments are applied to a copy, and only config entries that differ are put
// into the document, which is written back once.
int setInFile(const CtlOptions& o, const std::vector<Assignment>& assignments) {
    for (const Assignment& a : assignments) {
        if (!a.setting->inFile()) {
            tell(Ctl::tr("%1 is not kept in a configuration file, only by the unit; set it without "
                         "--file. %2 was not changed.")
                     .arg(a.setting->name, o.file));
            return ExitUsage;
        }
    }
    PresetStore before;
    transfer::ProfileDocument document;
    startingStore(before);
    if (const int rc = loadFile(o.file, before, &document); rc != ExitSuccess)
        return rc;
    // A copy, so the entries before and after can be compared.
    PresetStore after = before;
    if (QString why; !applyTogether(assignments, after, &why)) {
        tell(Ctl::tr("%1; %2 was not changed.").arg(why, o.file));
        return ExitUsage;
    }
    // Only the lines whose values change are touched; the rest of the file stays as it was.
    const auto was = transfer::configEntries(before);
    const auto now = transfer::configEntries(after);
    int changed = 0;
    // Entries are compared index by index; one past the end of the old list counts as changed.
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (i < was.size() && was[i] == now[i])
            continue;
        if (Result<> set =
                document.setValue(QLatin1String(transfer::kConfigSection), now[i].first, now[i].second);
            !set) {
            tell(Ctl::tr("cannot write %1 into %2: %3; %2 was not changed.")
                     .arg(now[i].first, o.file, i18n::faultText(set.failure())));
            return ExitBadFile;
        }
        ++changed;
    }
    // With nothing different the file is not rewritten, and the run still succeeds.
    if (changed == 0) {
        tell(Ctl::tr("%1 already holds these values; it was not rewritten").arg(o.file));
        return ExitSuccess;
    }
    if (Result<> written = transfer::writeProfileFile(o.file, document); !written) {
        tell(Ctl::tr("cannot write %1: %2; it was not changed: %3, then try again.")
                 .arg(o.file, i18n::faultText(written.failure()), saveAdvice(written)));
        return ExitBadFile;
    }
    // Each value is reported as it stands in the new store, described by its setting.
    for (const Assignment& a : assignments)
        tell(Ctl::tr("%1 = %2 in %3")
                 .arg(a.setting->name, a.setting->describe(storedValue(*a.setting, after)), o.file));
    return ExitSuccess;
}

// Sends each setting as the panel sends it, in order, up to the first the unit does not take.
Task<int> sendAssignments(QString port, const std::vector<Assignment>& assignments) {
    // The store that startAndConnect fills is used to build every read and edit request.
    PresetStore store;
    UnitLink unit;
    const int connected = co_await startAndConnect(store, unit, std::move(port));
    if (connected != ExitSuccess)
        co_return connected;
    link::TransactionEngine& engine = unit.engine();
    // Reports an unanswered request, telling a dropped connection from a silent unit, and gives
    // ExitLinkLost. Settings sent before it stay set on the unit.
    const auto lost = [&](const Assignment& a, const QString& what) {
        if (unit.connectionEnded())
            tell(Ctl::tr("the connection ended before %1 of %2 was answered; the values before it were "
                         "set. Check the device server and the network, then try again.")
                     .arg(what, a.setting->name));
        else
            tell(Ctl::tr("the unit did not answer %1 of %2; the values before it were set. Check the "
                         "unit's power and cable, then try again.")
                     .arg(what, a.setting->name));
        return ExitLinkLost;
    };
    for (const Assignment& a : assignments) {
        const Setting& s = *a.setting;
        int value = a.value;
        // For a master volume the group's power-on maximum is read from the unit first, and a
        // larger value is lowered to it. For example, 70 against a maximum of 60 sends 60, with a
        // note.
        if (s.kind == SettingKind::MasterVolume) {
            // The panel never lets a master volume stand above the group's power-on maximum.
            const Setting& maximum = *powerOnMaximumOf(s.volumeGroup);
            const link::Outcome read = co_await OutcomeOf{engine, readRequest(maximum, store)};
            if (!read.answered())
                co_return lost(a, Ctl::tr("the read of %1 before the setting").arg(maximum.name));
            if (const int limit = read.value; value > limit) {
                tell(Ctl::tr("%1 %2 is above %3 %4; sending %4, as the panel does")
                         .arg(s.name)
                         .arg(value)
                         .arg(maximum.name)
                         .arg(limit));
                value = limit;
            }
        }
        const params::EditRequest request = editRequest(s, store, value);
        const link::Outcome sent = co_await OutcomeOf{engine, request};
        // A send that was not heard ends the run as lost. One the unit refused stops it with
        // ExitRefused, showing the byte received and the Ack expected; later assignments are never
        // sent.
        if (!sent.heard())
            co_return lost(a, Ctl::tr("the setting"));
        if (sent.kind == link::Outcome::Refused) {
            tell(Ctl::tr("the unit refused %1 %2 (it answered %3 instead of %4) and keeps its key")
                     .arg(s.name, s.readout(value), link::CommLog::byteHex(sent.value),
                          link::CommLog::byteHex(protocol::Ack)));
            co_return ExitRefused;
        }
        tell(Ctl::tr("%1 = %2 (sent %3)").arg(s.name, s.describe(value), frameText(request)));
    }
    co_return ExitSuccess;
}

// Every name is checked for live editing before the port is opened, so one bad name means nothing
// is sent.
int setOnUnit(const CtlOptions& o, const std::vector<Assignment>& assignments) {
    for (const Assignment& a : assignments) {
        if (!a.setting->liveEdit()) {
            tell(Ctl::tr("the panel sends %1 to the unit only with an upload of all settings; use "
                         "'qrm460-ctl set --file FILE %1=...' and 'qrm460-ctl upload FILE'. Nothing was "
                         "sent.")
                     .arg(a.setting->name));
            return ExitUsage;
        }
    }
    return waitFor(sendAssignments(o.port, assignments));
}

// How many single-character edits turn one text into the other.
int editDistance(const QString& a, const QString& b) {
    // Edit distance kept in one row: row[j] holds the distance between the first i characters of a
    // and the first j of b, and diagonal keeps the previous row's row[j-1]. For example, "locut"
    // against "lowcut" gives 1.
    std::vector<int> row(std::size_t(b.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[std::size_t(j)];
            row[std::size_t(j)] =
                std::min({above + 1, row[std::size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

// Names an unknown one was probably meant to be. The same preset first: its parameters spelt nearly alike
// ("echo-a-dly" for EFF's "echo-dly") or holding the typed part ("lowcut" in "mic-lowcut"); then the other
// presets' parameters holding it; else the names sharing the most leading characters.
QStringList nearestNames(const QString& word) {
    // wanted is the word trimmed and lowercased. part comes from what follows its first dot, and
    // preset from what precedes it, with the dot kept so the prefix test matches whole preset
    // names.
    const QString wanted = word.trimmed().toLower();
    const QString part = nameOf(wanted.section(QLatin1Char('.'), 1));
    const QString preset = nameOf(wanted.section(QLatin1Char('.'), 0, 0)) + QLatin1Char('.');
    std::vector<std::pair<int, QString>> close; // same preset: by edit distance, holding ones after
    QStringList holding;
    // Within the same preset a name is close at a distance of up to a quarter of the part's
    // length, and at least 2. A 10-character part allows 2; a 12-character one allows 3.
    const int nearEnough = std::max(2, int(part.size()) / 4);
    for (const Setting& s : allSettings()) {
        // With no parameter part, only the shared-prefix search below runs.
        if (part.isEmpty())
            break;
        const QString param = nameOf(s.name.section(QLatin1Char('.'), 1));
        const bool holds = param.contains(part);
        if (s.name.startsWith(preset)) {
            const int distance = editDistance(param, part);
            if (distance <= nearEnough)
                close.emplace_back(distance, s.name);
            else if (holds)
                close.emplace_back(nearEnough + 1, s.name);
        } else if (holds || editDistance(param, part) == 0) {
            holding << s.name;
        }
    }
    // A stable sort keeps allSettings order among equal distances.
    std::stable_sort(close.begin(), close.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    QStringList out;
    for (const auto& c : close)
        out << c.second;
    // At most four suggestions, same-preset ones first.
    out = (out + holding).mid(0, 4);
    if (!out.isEmpty())
        return out;
    const auto common = [&wanted](const QString& name) {
        qsizetype n = 0;
        while (n < name.size() && n < wanted.size() && name[n] == wanted[n])
            ++n;
        return n;
    };
    // Fallback: names sharing the longest leading run with the whole word, at least one character
    // long. A longer run clears the list, and at most four are kept, in allSettings order.
    qsizetype best = 1;
    for (const Setting& s : allSettings()) {
        const qsizetype n = common(s.name);
        if (n > best) {
            best = n;
            out.clear();
        }
        if (n == best && out.size() < 4)
            out << s.name;
    }
    return out;
}

} // namespace

// An exact findSetting match returns at once. Otherwise why names the word, any suggestions and
// where to find every name, and null is returned.
const Setting* parseName(const QString& word, QString* why) {
    if (const Setting* s = findSetting(word))
        return s;
    const QStringList near = nearestNames(word);
    *why = Ctl::tr("there is no setting named \"%1\"%2; %3")
               .arg(word,
                    near.isEmpty() ? QString()
                                   : Ctl::tr(" (did you mean %1?)").arg(near.join(QStringLiteral(", "))),
                    seeParams());
    return nullptr;
}

std::optional<Assignment> parseAssignment(const QString& word, QString* why) {
    // The split is at the first '=', so the value text may itself hold '='. A failure in the name
    // or in the setting's own parse leaves its reason in why.
    const qsizetype eq = word.indexOf(QLatin1Char('='));
    if (eq < 0) {
        *why = Ctl::tr("\"%1\" is not NAME=VALUE; write for example mic1.57hz=-3dB").arg(word);
        return std::nullopt;
    }
    const Setting* s = parseName(word.left(eq), why);
    if (!s)
        return std::nullopt;
    const QString text = word.mid(eq + 1);
    const std::optional<int> value = s->parse(text, why);
    if (!value)
        return std::nullopt;
    return Assignment{s, *value};
}

// The request's frame as protocol::frameOf gives its bytes, each in CommLog hex form and separated
// by spaces.
QString frameText(const params::EditRequest& r) {
    QStringList bytes;
    for (std::uint8_t b : protocol::frameOf(r.frame))
        bytes << link::CommLog::byteHex(b);
    return bytes.join(QLatin1Char(' '));
}

// Compares only the settings kept in files. Each differing one is printed as "name: left → right",
// and the count is returned.
int printDifferences(const PresetStore& left, const PresetStore& right) {
    int differences = 0;
    for (const Setting* s : fileSettings()) {
        const int a = storedValue(*s, left);
        const int b = storedValue(*s, right);
        if (a == b)
            continue;
        ++differences;
        printOut(QStringLiteral("%1: %2 → %3").arg(s->name, s->describe(a), s->describe(b)));
    }
    return differences;
}

// With namesOnly, every setting name is printed one per line. Otherwise a table shows each
// setting's range, its factory read-out from startingStore and its uses.
int runParams(const CtlOptions& o) {
    if (o.namesOnly) {
        for (const Setting& s : allSettings())
            printOut(s.name);
        return ExitSuccess;
    }
    PresetStore factory;
    startingStore(factory);
    // Under "used by": the commands, which are typed as they are, and "file" in the user's language.
    QList<QStringList> rows{{Ctl::tr("NAME"), Ctl::tr("TAKES"), Ctl::tr("FACTORY"), Ctl::tr("USED BY")}};
    for (const Setting& s : allSettings())
        rows << QStringList{s.name, s.rangeText(), s.readout(storedValue(s, factory)), uses(s)};
    printTable(rows);
    return ExitSuccess;
}

int runShow(const CtlOptions& o) {
    PresetStore store;
    UnitLink unit;
    // show reads the unit unless --file names a file.
    const QString side = o.file.isEmpty() ? QString::fromLatin1(kUnitSide) : o.file;
    if (const int rc = loadSide(side, o.port, store, unit, Ctl::tr("nothing was shown")); rc != ExitSuccess)
        return rc;
    // The JSON array goes out line by line through printOut, without empty lines.
    if (o.json) {
        QJsonArray settings;
        for (const Setting* s : fileSettings()) {
            const int value = storedValue(*s, store);
            settings.append(QJsonObject{{"name", s->name},
                                        {"bank", s->bankLabel()},
                                        {"preset", s->presetLabel()},
                                        {"parameter", s->parameterLabel()},
                                        {"readout", s->readout(value)},
                                        {"raw", value}});
        }
        const QString text = QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Indented));
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            printOut(line);
        return ExitSuccess;
    }
    // Headings and the tool's own words in the user's language; names and read-outs as the panel shows them.
    QList<QStringList> rows{{Ctl::tr("NAME"), Ctl::tr("BANK"), Ctl::tr("PRESET"), Ctl::tr("PARAMETER"),
                             Ctl::tr("READ-OUT"), Ctl::tr("RAW")}};
    for (const Setting* s : fileSettings()) {
        const int value = storedValue(*s, store);
        // The table uses bankText and parameterText where the JSON uses the label forms.
        rows << QStringList{s->name,           s->bankText(),         s->presetLabel(), s->parameterText(),
                            s->readout(value), QString::number(value)};
    }
    printTable(rows);
    return ExitSuccess;
}

// Asks the unit for each setting in turn and prints its answer.
Task<int> readSettings(QString port, const std::vector<const Setting*>& settings, bool raw) {
    PresetStore store;
    UnitLink unit;
    const int connected = co_await startAndConnect(store, unit, std::move(port));
    if (connected != ExitSuccess)
        co_return connected;
    for (const Setting* s : settings) {
        const link::Outcome read = co_await OutcomeOf{unit.engine(), readRequest(*s, store)};
        if (!read.answered()) {
            tell(unit.connectionEnded()
                     ? Ctl::tr("the connection ended before the read of %1 was answered; check the device "
                               "server and the network, then try again")
                           .arg(s->name)
                     : Ctl::tr("the unit did not answer the read of %1; check the unit's power and cable, "
                               "then try again")
                           .arg(s->name));
            co_return ExitLinkLost;
        }
        const int answer = read.value;
        printOut(raw ? QString::number(answer) : s->describe(answer));
    }
    co_return ExitSuccess;
}

int runGet(const CtlOptions& o) {
    std::vector<const Setting*> settings;
    // Every name is checked before connecting. An unknown or unreadable one gives ExitUsage, and
    // nothing is read. A name given twice is read twice.
    for (const QString& word : o.words) {
        QString why;
        const Setting* s = parseName(word, &why);
        if (!s) {
            tell(why);
            return ExitUsage;
        }
        if (!s->readable()) {
            tell(Ctl::tr("the unit cannot be asked for %1: it has no read request for it (the panel "
                         "never reads it either)")
                     .arg(s->name));
            return ExitUsage;
        }
        settings.push_back(s);
    }
    return waitFor(readSettings(o.port, settings, o.raw));
}

int runSet(const CtlOptions& o) {
    // Every word is checked before a file is read or a port opened.
    std::vector<Assignment> assignments;
    for (const QString& word : o.words) {
        QString why;
        const std::optional<Assignment> a = parseAssignment(word, &why);
        if (!a) {
            tell(why + Ctl::tr(". Nothing was set."));
            return ExitUsage;
        }
        assignments.push_back(*a);
    }
    // With no --file the values go to the unit; otherwise they go into the file.
    return o.file.isEmpty() ? setOnUnit(o, assignments) : setInFile(o, assignments);
}

int runDiff(const CtlOptions& o) {
    const QString& leftSide = o.words.at(0);
    const QString& rightSide = o.words.at(1);
    PresetStore left;
    PresetStore right;
    UnitLink unit;
    // Files first: a bad file is refused before the port is opened.
    const bool unitLeft = leftSide == QLatin1String(kUnitSide);
    const QString outcome = Ctl::tr("nothing was compared");
    if (const int rc = unitLeft ? loadSide(rightSide, o.port, right, unit, outcome)
                                : loadSide(leftSide, o.port, left, unit, outcome);
        rc != ExitSuccess)
        return rc;
    if (const int rc = unitLeft ? loadSide(leftSide, o.port, left, unit, outcome)
                                : loadSide(rightSide, o.port, right, unit, outcome);
        rc != ExitSuccess)
        return rc;
    const int differences = printDifferences(left, right);
    // Equal sides print nothing and succeed. Otherwise a count of the differing settings goes
    // through tell, and the exit code is ExitDifferences.
    if (differences == 0)
        return ExitSuccess;
    tell(Ctl::tr("%1 of %2 settings differ").arg(differences).arg(fileSettings().size()));
    return ExitDifferences;
}

} // namespace qrm::ctl
