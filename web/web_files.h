#pragma once

// The web panel's files as the service serves them: each with its URL path, its content type and its bytes.

#include <QByteArray>
#include <QList>
#include <QString>

namespace qrm::web {

struct WebFile {
    QString urlPath;        // "/index.html", "/app.js"…
    QByteArray contentType; // with the charset for text
    QByteArray body;
};

// Every file of the panel, read from the compiled-in resource.
QList<WebFile> webFiles();

} // namespace qrm::web
