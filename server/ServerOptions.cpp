/*
 * Walks the arguments once, each option taking the next argument as its value. A repeated option
 * overwrites the earlier one, and on failure the options parsed before the error stay set.
 */
#include "server/ServerOptions.h"

bool ParseServerOptions(const QStringList &arguments, ServerOptions *options, QString *error)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (arg == QLatin1String("--listen") && hasValue) {
            const QString value = arguments[++i];
            // The last colon separates the port, so an IPv6 address keeps its own: "::1:3588"
            // gives "::1" and 3588.
            const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
            bool ok = false;
            // Without a colon ok stays false, so a bare address is refused.
            const uint port = colon < 0 ? 0 : value.mid(colon + 1).toUInt(&ok);
            if (!ok || port == 0 || port > 65535) {
                *error = QStringLiteral("--listen needs ADDRESS:PORT, got \"%1\"").arg(value);
                return false;
            }
            options->listenAddress = value.left(colon);
            options->listenPort = quint16(port);
        } else if (arg == QLatin1String("--connect") && hasValue) {
            options->connectionString = arguments[++i];
        } else if (arg == QLatin1String("--home") && hasValue) {
            options->home = arguments[++i];
        } else {
            *error = QStringLiteral("unknown or incomplete option \"%1\"").arg(arg);
            return false;
        }
    }
    return true;
}
