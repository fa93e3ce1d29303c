#include "server/core/ServerOptions.h"

namespace {

bool readNumber(const QString &name, const QString &value, qint64 minimum, qint64 maximum,
                qint64 *number, QString *error)
{
    bool ok = false;
    *number = value.toLongLong(&ok);
    if (!ok || *number < minimum || *number > maximum) {
        *error = QStringLiteral("%1 needs a number from %2 to %3, got \"%4\"")
                     .arg(name).arg(minimum).arg(maximum).arg(value);
        return false;
    }
    return true;
}

} // namespace

bool ParseServerOptions(const QStringList &arguments, ServerOptions *options, QString *error)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        qint64 number = 0;
        if (arg == QLatin1String("--init")) {
            options->init = true;
        } else if (arg == QLatin1String("--listen") && hasValue) {
            const QString value = arguments[++i];
            const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
            bool ok = false;
            const uint port = colon < 0 ? 0 : value.mid(colon + 1).toUInt(&ok);
            if (!ok || port > 65535 || colon == 0) {
                *error = QStringLiteral("--listen needs ADDRESS:PORT, got \"%1\"").arg(value);
                return false;
            }
            options->listenAddress = value.left(colon);
            options->listenPort = quint16(port);
        } else if (arg == QLatin1String("--connect") && hasValue) {
            options->connectionString = arguments[++i];
        } else if (arg == QLatin1String("--home") && hasValue) {
            options->home = arguments[++i];
        } else if (arg == QLatin1String("--threads") && hasValue) {
            if (!readNumber(arg, arguments[++i], 1, 256, &number, error))
                return false;
            options->threads = int(number);
        } else if (arg == QLatin1String("--max-request") && hasValue) {
            if (!readNumber(arg, arguments[++i], 1024, qint64(1) << 30, &number, error))
                return false;
            options->maxRequestBytes = int(number);
        } else if (arg == QLatin1String("--read-timeout") && hasValue) {
            if (!readNumber(arg, arguments[++i], 100, 3600000, &number, error))
                return false;
            options->readTimeoutMs = options->writeTimeoutMs = int(number);
        } else if (arg == QLatin1String("--max-connections") && hasValue) {
            if (!readNumber(arg, arguments[++i], 1, 100000, &number, error))
                return false;
            options->maxConnections = int(number);
        } else if (arg == QLatin1String("--max-buffered") && hasValue) {
            if (!readNumber(arg, arguments[++i], 1024, qint64(1) << 40, &number, error))
                return false;
            options->maxBufferedBytes = number;
        } else if (arg == QLatin1String("--max-reply-mb") && hasValue) {
            if (!readNumber(arg, arguments[++i], 1, 2047, &number, error))
                return false;
            options->maxReplyBytes = number * 1024 * 1024;
        } else if (arg == QLatin1String("--session-timeout") && hasValue) {
            if (!readNumber(arg, arguments[++i], 1, 30 * 24 * 3600, &number, error))
                return false;
            options->sessionIdleSeconds = int(number);
        } else if (arg == QLatin1String("--stop-wait") && hasValue) {
            if (!readNumber(arg, arguments[++i], 0, 3600, &number, error))
                return false;
            options->stopWaitSeconds = int(number);
        } else {
            *error = QStringLiteral("unknown or incomplete option \"%1\"").arg(arg);
            return false;
        }
    }
    if (options->connectionString.isEmpty()) {
        *error = QStringLiteral("--connect is required");
        return false;
    }
    return true;
}

QString ServerUsage()
{
    return QStringLiteral(
        "usage: lumo-server --listen ADDRESS:PORT --connect \"CONNECTION STRING\" --home DIR\n"
        "                   [--threads N] [--max-request BYTES] [--read-timeout MS]\n"
        "                   [--max-connections N] [--max-buffered BYTES] [--max-reply-mb MB]\n"
        "                   [--session-timeout SECONDS] [--stop-wait SECONDS]\n"
        "       lumo-server --init --connect \"CONNECTION STRING\" [--home DIR]\n");
}
