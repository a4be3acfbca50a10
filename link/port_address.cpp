#include "link/port_address.h"

#include <QUrl>

namespace qrm::link {

QString PortAddress::text() const {
    if (kind == Kind::Device)
        return path;
    const QString shownHost = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1://%2:%3")
        .arg(kind == Kind::Tcp ? QStringLiteral("tcp") : QStringLiteral("rfc2217"), shownHost)
        .arg(tcpPort);
}

Result<PortAddress> parsePortAddress(const QString& text) {
    const QString trimmed = text.trimmed();
    const auto fail = [&](Fault fault) { return Failure(fault, trimmed); };
    if (trimmed.isEmpty())
        return fail(Fault::EmptyAddress);
    const qsizetype schemeEnd = trimmed.indexOf(QLatin1String("://"));
    if (schemeEnd < 0) {
        // A bare word is more likely a mistyped number or address than a device in the working folder.
        if (!trimmed.contains(QLatin1Char('/')))
            return fail(Fault::BareWord);
        PortAddress a;
        a.path = trimmed;
        return a;
    }
    const QString scheme = trimmed.left(schemeEnd).toLower();
    PortAddress a;
    if (scheme == QLatin1String("tcp"))
        a.kind = PortAddress::Kind::Tcp;
    else if (scheme == QLatin1String("rfc2217"))
        a.kind = PortAddress::Kind::Rfc2217;
    else
        return fail(Fault::UnknownScheme);
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString rest = trimmed.mid(schemeEnd + 3);
    if (!url.isValid() || url.host().isEmpty() || url.port() < 1 || !url.userInfo().isEmpty() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery() || url.hasFragment() ||
        rest.isEmpty())
        return fail(Fault::BadNetworkAddress);
    a.host = url.host();
    a.tcpPort = quint16(url.port());
    return a;
}

} // namespace qrm::link
