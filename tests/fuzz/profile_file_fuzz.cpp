// The profile-file reader and writer on arbitrary file contents: the text is kept byte for byte, a write
// reads back as written, every other key reads as before, the change touches one line or adds at most
// a header and a key, and the file on disk holds exactly what the document holds.

#include "tests/fuzz/fuzz_input.h"
#include "transfer/ini_oper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

using qrm::fuzz::FuzzInput;
using qrm::transfer::Ini_Oper;
using qrm::transfer::ProfileDocument;

namespace {

using Name = std::pair<QString, QString>; // section, key

// Section and key names as a reader of the text would see them, plus the one about to be written.
QRM_FUZZ_MODEL std::vector<Name> probes(const QByteArray& content, const Name& written) {
    std::vector<Name> out{written};
    QString section;
    for (const QByteArray& raw : content.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[') && line.contains(']'))
            section = QString::fromUtf8(line.mid(1, line.indexOf(']') - 1)).trimmed();
        else if (line.contains('='))
            out.emplace_back(section, QString::fromUtf8(line.left(line.indexOf('='))).trimmed());
        if (out.size() > 64)
            break;
    }
    return out;
}

bool sameName(const Name& a, const Name& b) {
    return a.first.compare(b.first, Qt::CaseInsensitive) == 0 &&
           a.second.compare(b.second, Qt::CaseInsensitive) == 0;
}

// Lines left over once the common beginning and end of two texts are taken away.
QRM_FUZZ_MODEL std::pair<qsizetype, qsizetype> differingLines(const QByteArray& before,
                                                              const QByteArray& after) {
    const QList<QByteArray> a = before.split('\n');
    const QList<QByteArray> b = after.split('\n');
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    qsizetype tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    return {a.size() - head - tail, b.size() - head - tail};
}

QString dump(const QByteArray& content) {
    return QString::fromLatin1(content.toPercentEncoding(" []=;#"));
}

std::unique_ptr<QTemporaryDir> workDir;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    // On a RAM disk when there is one: the file round trip then costs no disk writes.
    workDir =
        std::make_unique<QTemporaryDir>(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/qrm-fuzz-XXXXXX")
                                                                  : QDir::tempPath() + "/qrm-fuzz-XXXXXX");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const QString section = in.text(24);
    const QString key = in.text(24);
    const QString value = in.text(40);
    const QByteArray content = in.rest();

    ProfileDocument document(content);
    QRM_FUZZ_CHECK(document.content() == content, dump(content));

    const Name written{section, key};
    const std::vector<Name> names = probes(content, written);
    std::vector<std::optional<QString>> before;
    for (const Name& n : names)
        before.push_back(document.value(n.first, n.second));

    const auto status = document.setValue(section, key, value);
    if (!status) {
        QRM_FUZZ_CHECK(!status.failure().message.isEmpty(), {});
        QRM_FUZZ_CHECK(document.content() == content, QStringLiteral("refused write changed the text"));
        return 0;
    }
    const QByteArray after = document.content();
    const ProfileDocument reread(after);
    QRM_FUZZ_CHECK(reread.value(section, key) == value,
                   QStringLiteral("[%1] %2=%3 in\n%4").arg(section, key, value, dump(after)));
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (sameName(names[i], written))
            continue;
        QRM_FUZZ_CHECK(
            reread.value(names[i].first, names[i].second) == before[i],
            QStringLiteral("[%1] %2 changed in\n%3").arg(names[i].first, names[i].second, dump(after)));
    }
    const auto [removed, added] = differingLines(content, after);
    QRM_FUZZ_CHECK(removed <= 1 && added <= 4, // a line that ended the file gains its line break
                   QStringLiteral("%1 lines replaced by %2:\n%3").arg(removed).arg(added).arg(dump(after)));

    // The same write through the file operations gives the same bytes on disk. They add to the document's
    // own path only file input and output, which is the same for any text and costs more than all the
    // rest, so a quarter of the inputs take it: those whose hash says so, so that a finding reproduces.
    if (qHash(QByteArrayView(data, size)) % 4 != 0)
        return 0;
    const QString path = workDir->filePath(QStringLiteral("profile.txt"));
    {
        QFile file(path);
        QRM_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                           file.write(content) == content.size(),
                       path);
    }
    const Ini_Oper ini(path, section);
    QRM_FUZZ_CHECK(ini.WriteProfileValue(key, value), {});
    QFile file(path);
    QRM_FUZZ_CHECK(file.open(QIODevice::ReadOnly) && file.readAll() == after, {});
    QRM_FUZZ_CHECK(ini.ReadProfileValue(key, {}, QStringLiteral("default")) == value, {});
    return 0;
}
