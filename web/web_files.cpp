/*
 * Collects the web panel's files from the compiled-in resource tree. Each file under the resource
 * root that can be opened becomes an entry whose URL path is its resource path without the root.
 * Its content type is chosen by suffix. The list is sorted by URL path.
 */
#include "web/web_files.h"

#include <QDirIterator>
#include <QFile>
#include <algorithm>

// A resource of a static library is registered only when something refers to it.
static void initWebResource() {
    Q_INIT_RESOURCE(web);
}

namespace qrm::web {

namespace {

constexpr char kRoot[] = ":/web";

QByteArray contentTypeOf(const QString& path) {
    struct Type {
        const char* suffix;
        const char* type;
    };
    static constexpr Type kTypes[] = {
        {".html", "text/html; charset=utf-8"},     {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"}, {".svg", "image/svg+xml"},
        {".txt", "text/plain; charset=utf-8"},
    };
    // Suffixes are compared case-sensitively and the first match wins; an unknown suffix gets
    // application/octet-stream.
    for (const Type& t : kTypes)
        if (path.endsWith(QLatin1String(t.suffix)))
            return t.type;
    return "application/octet-stream";
}

} // namespace

QList<WebFile> webFiles() {
    initWebResource();
    QList<WebFile> files;
    QDirIterator it(QString::fromLatin1(kRoot), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString resource = it.next();
        QFile file(resource);
        // A resource that cannot be opened is left out without any report.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // sizeof(kRoot) counts the terminating NUL, so minus one is the root's length:
        // ":/web/app.js" becomes "/app.js".
        const QString urlPath = resource.mid(static_cast<qsizetype>(sizeof(kRoot)) - 1);
        files.append({urlPath, contentTypeOf(urlPath), file.readAll()});
    }
    // Sorting makes the order independent of the order in which the iterator visits files.
    std::sort(files.begin(), files.end(),
              [](const WebFile& a, const WebFile& b) { return a.urlPath < b.urlPath; });
    return files;
}

} // namespace qrm::web
