/*
 * Turns the command line into a ServerOptions and prints the usage text from the same structure's
 * defaults. ParseServerOptions walks the arguments once, lets readNumber check each numeric value
 * against its range, and stops at the first mistake with a message. Options that are not given
 * keep the value the caller's structure already holds, and one given twice keeps the last. After a
 * false return the structure may be partly filled, so it should not be used.
 */
#include "server/core/ServerOptions.h"

namespace {

// Takes whole decimal numbers with both bounds included: for --threads, 1 and 256 pass, while 0,
// 257 and 12x are refused. *number is written even on failure, so callers copy it into the options
// only after true. It is 64 bits wide, and each maximum passed in has to fit the field the caller
// then stores it in.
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
        // A reference to the list's element, not to the position: it still names the option in
        // readNumber's message after ++i has moved on to the value.
        const QString &arg = arguments[i];
        // An option that needs a value but stands last matches none of the branches and ends in
        // the final else, hence "unknown or incomplete" there. Whatever follows an option is taken
        // as its value, even if it looks like an option: --home --init sets the home folder to
        // "--init".
        const bool hasValue = i + 1 < arguments.size();
        qint64 number = 0;
        // Returns at once, so help needs no --connect, and arguments after it are not checked; a
        // mistake before it is still reported.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options->help = true;
            return true;
        } else if (arg == QLatin1String("--init")) {
            // Parsing goes on, because creating the database needs --connect as well.
            options->init = true;
        } else if (arg == QLatin1String("--listen") && hasValue) {
            const QString value = arguments[++i];
            // The last colon divides the value, so an address that contains colons itself stays
            // whole. For localhost:8080 the colon is at 9, the address is the 9 characters before
            // it and the port 8080. Without a colon ok stays false and the value is refused, as
            // are an empty address, an empty port and a port above 65535. Port 0 passes and asks
            // for a free port.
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
            // The upper bound is 1073741824, which fits the int field; a bound of 2147483648 or
            // more would need a wider field.
            if (!readNumber(arg, arguments[++i], 1024, qint64(1) << 30, &number, error))
                return false;
            options->maxRequestBytes = int(number);
        } else if (arg == QLatin1String("--max-import") && hasValue) {
            if (!readNumber(arg, arguments[++i], 1024, qint64(1) << 40, &number, error))
                return false;
            options->maxImportBytes = number;
        } else if (arg == QLatin1String("--read-timeout") && hasValue) {
            if (!readNumber(arg, arguments[++i], 100, 3600000, &number, error))
                return false;
            // One option sets both times: reading the request and writing the reply.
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
            // The value is given in megabytes and kept in bytes. The product is computed in 64
            // bits; the largest value, 2047, gives 2146435072, just below 2 to the 31st.
            options->maxReplyBytes = number * 1024 * 1024;
        } else if (arg == QLatin1String("--session-timeout") && hasValue) {
            if (!readNumber(arg, arguments[++i], 1, 30 * 24 * 3600, &number, error))
                return false;
            options->sessionIdleSeconds = int(number);
        } else if (arg == QLatin1String("--session-queue") && hasValue) {
            if (!readNumber(arg, arguments[++i], 0, 10000, &number, error))
                return false;
            options->sessionQueue = int(number);
        } else if (arg == QLatin1String("--stop-wait") && hasValue) {
            if (!readNumber(arg, arguments[++i], 0, 3600, &number, error))
                return false;
            options->stopWaitSeconds = int(number);
        } else if (arg == QLatin1String("--max-logins") && hasValue) {
            if (!readNumber(arg, arguments[++i], 1, 10000, &number, error))
                return false;
            options->maxLoginsPerUser = int(number);
        } else if (arg == QLatin1String("--time-limit") && hasValue) {
            // 0 is allowed here and means no limit; the maximum is 30 days, 2592000 seconds.
            if (!readNumber(arg, arguments[++i], 0, 30 * 24 * 3600, &number, error))
                return false;
            options->timeLimitSeconds = int(number);
        } else if (arg == QLatin1String("--connect-wait") && hasValue) {
            if (!readNumber(arg, arguments[++i], 100, 600000, &number, error))
                return false;
            options->connectWaitMs = int(number);
        } else if (arg == QLatin1String("--peer-connections") && hasValue) {
            if (!readNumber(arg, arguments[++i], 1, 100000, &number, error))
                return false;
            options->maxUnreadPerPeer = int(number);
        } else if (arg == QLatin1String("--login-delay") && hasValue) {
            // The lower bound comes from ServerOptions, so the shortest delay is defined in one
            // place; an operator can lengthen the wait but not set it below that.
            if (!readNumber(arg, arguments[++i], ServerOptions::kShortestLoginDelayMs, 600000, &number, error))
                return false;
            options->loginDelayMs = int(number);
        } else if (arg == QLatin1String("--upload-quota") && hasValue) {
            if (!readNumber(arg, arguments[++i], 1024, qint64(1) << 50, &number, error))
                return false;
            options->uploadQuotaBytes = number;
        } else if (arg == QLatin1String("--disk-reserve") && hasValue) {
            if (!readNumber(arg, arguments[++i], 0, qint64(1) << 60, &number, error))
                return false;
            options->diskReserveBytes = number;
        } else {
            *error = QStringLiteral("unknown or incomplete option \"%1\"").arg(arg);
            return false;
        }
    }
    // Checked after the loop, so that --connect may stand anywhere on the command line.
    if (options->connectionString.isEmpty()) {
        *error = QStringLiteral("--connect is required");
        return false;
    }
    return true;
}

QString ServerUsage()
{
    // The printed defaults are read from a fresh structure, so the text follows when a default
    // changes.
    const ServerOptions defaults;
    // The placeholders are numbered by the order of the arg calls below, not by their place in the
    // text: %12 on the --max-import line is the twelfth call, maxImportBytes. A new option
    // therefore takes the next free number and adds its arg call at the end. The reply limit is
    // shifted right by 20 to turn bytes back into the megabytes --max-reply-mb takes. The ranges
    // are not printed; a user sees them only in readNumber's message.
    return QStringLiteral(
        "usage: lumo-server --listen ADDRESS:PORT --connect \"CONNECTION STRING\" --home DIR [OPTION...]\n"
        "       lumo-server --init --connect \"CONNECTION STRING\" --home DIR\n"
        "       lumo-server --help\n"
        "options:\n"
        "  --listen ADDRESS:PORT      address to take requests on; port 0 takes a free port (%1:%2)\n"
        "  --connect STRING           connection string of the system database (required)\n"
        "  --home DIR                 folder of Temporary/, UserData/, Assist/SMS/ and relative database files (the program's folder)\n"
        "  --init                     create the system database and the text-message outbox, then exit\n"
        "  --threads N                threads that execute requests (%3)\n"
        "  --max-request BYTES        largest request body, expanded request and downloaded file (%4)\n"
        "  --max-import BYTES         most an import sent in parts expands to, and a user keeps of its parts (%12)\n"
        "  --read-timeout MS          time to send a whole request, and to take the reply (%5)\n"
        "  --max-connections N        connections open at once; further ones are closed (%6)\n"
        "  --max-buffered BYTES       request bytes held at once over all connections (%7)\n"
        "  --max-reply-mb MB          largest reply, and largest result of one statement (%8)\n"
        "  --session-timeout SECONDS  a session unused this long expires (%9)\n"
        "  --session-queue N          requests of one login that wait while it runs half the threads (%11)\n"
        "  --stop-wait SECONDS        time the requests under way get after SIGTERM or SIGINT (%10)\n"
        "  --max-logins N             live logins of one user; a further one ends the least used (%13)\n"
        "  --time-limit SECONDS       longest run of a request without the design right, 0: none (%14)\n"
        "  --connect-wait MS          time a new connection has to begin its request (%15)\n"
        "  --peer-connections N       connections of one address whose request is not read yet (%16)\n"
        "  --login-delay MS           longest wait of a login after many failed ones of its address or name (%19)\n"
        "  --upload-quota BYTES       uploads and import parts one user keeps waiting at once (%17)\n"
        "  --disk-reserve BYTES       free space of the home folder no upload may take (%18)\n"
        "  -h, --help                 print this text and exit\n")
        .arg(defaults.listenAddress).arg(defaults.listenPort).arg(defaults.threads)
        .arg(defaults.maxRequestBytes).arg(defaults.readTimeoutMs).arg(defaults.maxConnections)
        .arg(defaults.maxBufferedBytes).arg(defaults.maxReplyBytes >> 20).arg(defaults.sessionIdleSeconds)
        .arg(defaults.stopWaitSeconds).arg(defaults.sessionQueue).arg(defaults.maxImportBytes)
        .arg(defaults.maxLoginsPerUser).arg(defaults.timeLimitSeconds).arg(defaults.connectWaitMs)
        .arg(defaults.maxUnreadPerPeer).arg(defaults.uploadQuotaBytes).arg(defaults.diskReserveBytes)
        .arg(defaults.loginDelayMs);
}
