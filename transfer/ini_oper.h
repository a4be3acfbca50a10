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

#include "link/result.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace qrm::transfer {

// A profile file that cannot be read or written fails with the cause a user can act on (the file faults of
// Fault: DiskFull, FileSizeLimit, NoPermission, ReadOnlyFileSystem, NoSuchFolder, NotAFile, NotAProfileFile,
// NameTooLong, Invalid, Other), the path as subject, and the operating system's own words in the message.

// The cause an errno value stands for (Other for those not listed above; None for 0).
Fault faultOfErrno(int error);

using ProfileEntry = std::pair<QString, QString>; // key, value

// Names of keys read together (ProfileDocument::values), put in name order once for any number of files.
class ProfileKeys {
public:
    explicit ProfileKeys(std::vector<QString> names);
    const std::vector<QString>& names() const { return names_; }
    // Where the names equal to `name` as the reader compares names (regardless of case) stand, first first.
    std::span<const std::size_t> placesOf(const QString& name) const;
    // The same for a name in ASCII, without making a QString of it; only when asciiOnly().
    std::span<const std::size_t> placesOf(QByteArrayView asciiName) const;
    bool asciiOnly() const { return !ascii_.empty() || names_.empty(); }

private:
    // Equal ASCII names, found by a hash of their lower-case bytes: a file's every line is looked up, and a
    // search of the sorted names costs many comparisons a line.
    struct NameRun {
        std::size_t hash = 0; // 0: an empty bucket
        std::size_t first = 0;
        std::size_t last = 0; // the run order_[first, last)
    };

    std::vector<QString> names_;
    std::vector<QByteArray> ascii_;  // names_ as bytes when every name is ASCII; otherwise empty
    std::vector<std::size_t> order_; // places of names_ in name order, equal names in their own order
    std::vector<NameRun> runs_;      // open addressing, a power of two large; empty unless ascii_ is filled
};

// The text of a profile file with its lines kept byte for byte.
class ProfileDocument {
public:
    ProfileDocument() = default;
    explicit ProfileDocument(const QByteArray& content);

    // The key's value as every reader of profile files gets it: without blanks around it and cut to
    // kProfileValueMax characters (blanks the cut leaves at its end dropped too), as the profile service's
    // 250-character buffer does. Nothing when the section or the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;
    // The values of many keys of one section, each as value() gives it, in the order of keys: one pass over
    // the text instead of one per key, which a large file would make slow. `lines`, when given, gets each
    // found key's line number in the file (from 1; 0 for a key not found), for telling a user where to look.
    std::vector<std::optional<QString>> values(const QString& section, const ProfileKeys& keys,
                                               std::vector<int>* lines = nullptr) const;

    // Replaces the key's value in place, or adds the key after the last key of the section (the section at
    // the end of the file when missing). Names and values must not hold line breaks; names not '=' nor ']'.
    Result<> setValue(const QString& section, const QString& key, const QString& value);

    QByteArray content() const;

private:
    struct Line {
        QByteArray text;       // without its line ending; as read, a view into body_
        QByteArrayView ending; // "\r\n", "\n" or "" (last line without ending)
    };
    std::optional<std::size_t> sectionHeader(const QString& section) const;
    std::optional<std::size_t> keyLine(std::size_t header, const QString& key) const;
    std::size_t sectionEnd(std::size_t header) const; // one past the section's last key line (or header)
    QString valueAt(std::size_t line) const;

    QByteArray bom_;
    QByteArray body_; // the text as read, never changed: the lines read are views into it, not copies
    QByteArrayView newline_ = "\r\n";
    std::vector<Line> lines_;
};

// Longest value a read returns; longer values are cut, as the profile service's 250-character buffer does.
inline constexpr int kProfileValueMax = 249;

// Reads a whole profile file. A missing file reads as an empty document; an unreadable one fails.
Result<> readProfileFile(const QString& path, ProfileDocument& out);

// Replaces the file's content atomically (see above). A failure names its cause.
Result<> writeProfileFile(const QString& path, const ProfileDocument& document);

// Whether writeProfileFile could replace (or create) the file, asked before any work that ends in a save:
// the folder exists and takes new files, an existing file is a regular file this process may read and
// write, and a new file of bytesNeeded bytes (at least the existing file's size) fits on the disk and under
// the file-size limit. Fails with the cause writeProfileFile would give; a pass is no promise, as the disk
// can still fill up meanwhile.
Result<> checkWritable(const QString& path, qint64 bytesNeeded = 0);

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

    Result<> WriteProfileValue(const QString& key, const QString& value, const QString& section = {}) const;
    Result<> WriteProfileValue(const QString& key, long long value, const QString& section = {}) const;

    // All entries in one rewrite of the file; nothing is written when any entry is invalid.
    Result<> WriteProfileValues(const std::vector<ProfileEntry>& entries, const QString& section = {}) const;

    QString ProfilePath;
    QString ProfileSection;

private:
    QString sectionOr(const QString& section) const { return section.isEmpty() ? ProfileSection : section; }
};

} // namespace qrm::transfer
