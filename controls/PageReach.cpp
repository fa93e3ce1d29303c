/*
 * Decides whether a page may load an address. The constructor reduces the folder and the server to
 * values that Allows compares with each address. An empty m_scheme means that no web server is
 * allowed.
 */
#include "controls/PageReach.h"

#include <QDir>

namespace {

int defaultPort(const QString &scheme)
{
    return scheme == QLatin1String("https") ? 443 : 80;
}

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

PageReach::PageReach(const QString &folder, const QString &server)
    : m_folder(QDir::cleanPath(folder))
{
    if (server.isEmpty())
        return;
    // The placeholders of a tile template become a plain word so that the address parses; in
    // the host each stands for one name part.
    static const QRegularExpression placeholder(QStringLiteral("\\{[^{}/]*\\}"));
    // Lower-case letters only, so the word passes through address parsing, lower-casing and
    // escaping unchanged. "{s}.tile.host" ends as "[a-z0-9-]+\.tile\.host", which takes
    // "a.tile.host" but not "a.b.tile.host".
    const QString marker = QStringLiteral("lumoplaceholder");
    QString plain = server;
    plain.replace(placeholder, marker);
    const QUrl address(plain);
    const QString scheme = address.scheme().toLower();
    if (!isWebScheme(scheme) || address.host().isEmpty())
        return;
    QString host = QRegularExpression::escape(address.host().toLower());
    host.replace(marker, QStringLiteral("[a-z0-9-]+"));
    m_scheme = scheme;
    m_port = address.port(defaultPort(scheme));
    m_host = QRegularExpression(QRegularExpression::anchoredPattern(host));
}

bool PageReach::Allows(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    if (url.isLocalFile()) {
        // With an empty folder the prefix below would be "/" alone and would fit every absolute
        // path.
        if (m_folder.isEmpty())
            return false;
        // Cleaning resolves ".." before the comparison, and the added "/" keeps the folder
        // "/app/chart" from matching "/app/chart2/x.js".
        const QString path = QDir::cleanPath(url.toLocalFile());
        return path.startsWith(m_folder + u'/');
    }
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
        return true;
    if (!isWebScheme(scheme) || m_scheme.isEmpty())
        return false;
    return scheme == m_scheme && url.port(defaultPort(scheme)) == m_port
        && m_host.match(url.host().toLower()).hasMatch();
}
