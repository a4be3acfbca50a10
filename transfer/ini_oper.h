#pragma once

// Profile files: "[Section]" header lines followed by "key=value" lines. Our own reader and writer,
// because the panel must keep a file exactly as it was apart from the keys it writes.
//
// - Section and key names match regardless of case; the first of duplicate sections or keys counts.
// - Lines end in CRLF or LF; a new file is written with CRLF, an existing one keeps its first line ending.
// - Blanks around names and values are ignored on reading; values are otherwise taken as they stand.
// - Lines starting with ';' or '#' are comments.
// - Every write replaces the file through a temporary file in the same folder, so a failed write (full disk,
//   read-only folder) leaves the old file whole; failures are reported, never taken for success.

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace qrm::transfer {

struct ProfileStatus {
    bool ok = true;
    QString message; // why it failed, with the system's own words; empty on success
    QString reason;  // the cause in the user's language, for the panel's messages; may be empty
    explicit operator bool() const { return ok; }
    static ProfileStatus failure(QString why, QString reason = {}) {
        return {false, std::move(why), std::move(reason)};
    }
};

using ProfileEntry = std::pair<QString, QString>; // key, value

// The text of a profile file with its lines kept byte for byte.
class ProfileDocument {
public:
    ProfileDocument() = default;
    explicit ProfileDocument(const QByteArray& content);

    std::optional<QString> value(const QString& section, const QString& key) const;

    // Replaces the key's value in place, or adds the key after the last key of the section (the section at
    // the end of the file when missing). Names and values must not hold line breaks; names not '=' nor ']'.
    ProfileStatus setValue(const QString& section, const QString& key, const QString& value);

    QByteArray content() const;

private:
    struct Line {
        QByteArray text;   // without its line ending
        QByteArray ending; // "\r\n", "\n" or "" (last line without ending)
    };
    std::optional<std::size_t> sectionHeader(const QString& section) const;
    std::optional<std::size_t> keyLine(std::size_t header, const QString& key) const;
    std::size_t sectionEnd(std::size_t header) const; // one past the section's last key line (or header)

    QByteArray bom_;
    QByteArray newline_ = "\r\n";
    std::vector<Line> lines_;
};

// Reads a whole profile file. A missing file reads as an empty document; an unreadable one fails.
ProfileStatus readProfileFile(const QString& path, ProfileDocument& out);

// Replaces the file's content atomically (see above).
ProfileStatus writeProfileFile(const QString& path, const ProfileDocument& document);

// Longest value a read returns; longer values are cut, as the profile service's 250-character buffer does.
inline constexpr int kProfileValueMax = 249;
// Configuration files are a few kilobytes; anything far larger is not one and is refused unread.
inline constexpr qint64 kMaxProfileFileSize = 1 << 20;

// The profile-file operations on one file and default section. A series of writes should use
// WriteProfileValues: it rewrites the file once.
class Ini_Oper {
public:
    Ini_Oper() = default;
    Ini_Oper(QString path, QString section)
        : ProfilePath(std::move(path)), ProfileSection(std::move(section)) {}

    // The key's value, at most kProfileValueMax characters; defaultValue when the key, the section or the
    // file is missing (or unreadable). An empty section means ProfileSection. A key present with an empty
    // value reads as empty text, and a value that happens to equal the file's path reads as itself.
    QString ReadProfileValue(const QString& key, const QString& section = {},
                             const QString& defaultValue = {}) const;

    ProfileStatus WriteProfileValue(const QString& key, const QString& value,
                                    const QString& section = {}) const;
    ProfileStatus WriteProfileValue(const QString& key, long long value, const QString& section = {}) const;

    // All entries in one rewrite of the file; nothing is written when any entry is invalid.
    ProfileStatus WriteProfileValues(const std::vector<ProfileEntry>& entries,
                                     const QString& section = {}) const;

    QString ProfilePath;
    QString ProfileSection;

private:
    QString sectionOr(const QString& section) const { return section.isEmpty() ? ProfileSection : section; }
};

} // namespace qrm::transfer
