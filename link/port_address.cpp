#include "link/port_address.h"

#include <QUrl>
#include <algorithm>

namespace qrm::link {

namespace {

// A blank, a control character or an invisible format character (a bidirectional override) has no place
// in an address: it is a typing or copying slip that would otherwise fail later with a misleading reason.
bool strayCharacter(QChar c) {
    return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

// The TCP port as written: decimal digits only, 1 to 65535. QUrl's own reading wraps a long number at 2^64.
int tcpPortOf(QStringView digits) {
    if (digits.isEmpty() || digits.size() > 5)
        return 0;
    int value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value <= 65535 ? value : 0;
}

// The port after HOST: (or after [IPV6]:) in what follows SCHEME://, with at most one '/' after it.
int portOfAuthority(QString rest) {
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    const qsizetype hostEnd = rest.startsWith(QLatin1Char('[')) ? rest.indexOf(QLatin1Char(']')) + 1
                                                                : rest.lastIndexOf(QLatin1Char(':'));
    if (hostEnd <= 0 || hostEnd >= rest.size() || rest.at(hostEnd) != QLatin1Char(':'))
        return 0;
    return tcpPortOf(QStringView(rest).mid(hostEnd + 1));
}

} // namespace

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
    if (std::any_of(trimmed.begin(), trimmed.end(), strayCharacter))
        return fail(Fault::AddressCharacters);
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
    const int tcpPort = portOfAuthority(rest);
    if (tcpPort < 1 || !url.isValid() || url.host().isEmpty() || url.port() != tcpPort ||
        !url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != QLatin1String("/")) ||
        url.hasQuery() || url.hasFragment())
        return fail(Fault::BadNetworkAddress);
    a.host = url.host();
    a.tcpPort = quint16(tcpPort);
    return a;
}

} // namespace qrm::link
