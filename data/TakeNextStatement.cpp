#include "data/TakeNextStatement.h"

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
        || c == QLatin1Char('\t');
}

// The next token: a run of non-white-space characters; a quote, [name] or /* comment */ opened
// in it runs to its close, white space included.
QString nextToken(const QString &script, qsizetype &pos)
{
    while (pos < script.size() && isSeparator(script.at(pos)))
        ++pos;
    const qsizetype start = pos;
    if (script.mid(pos, 2) == QLatin1String("--")) {
        // A comment token is a plain run: its quotes open nothing.
        while (pos < script.size() && !isSeparator(script.at(pos)))
            ++pos;
        return script.mid(start, pos - start);
    }
    while (pos < script.size() && !isSeparator(script.at(pos))) {
        if (script.mid(pos, 2) == QLatin1String("/*")) {
            const qsizetype close = script.indexOf(QLatin1String("*/"), pos + 2);
            pos = close < 0 ? script.size() : close + 2;
            continue;
        }
        if (script.at(pos) == QLatin1Char('[')) {
            const qsizetype close = script.indexOf(QLatin1Char(']'), pos + 1);
            pos = close < 0 ? script.size() : close + 1;
            continue;
        }
        const QChar c = script.at(pos);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++pos;
            while (pos < script.size()) {
                if (script.at(pos) == c) {
                    if (pos + 1 < script.size() && script.at(pos + 1) == c) {
                        pos += 2;
                        continue;
                    }
                    break;
                }
                ++pos;
            }
        }
        ++pos;
    }
    return script.mid(start, qMin(pos, script.size()) - start);
}

} // namespace

QString TakeNextStatement(QString &script)
{
    qsizetype pos = 0;
    while (pos < script.size() && isSeparator(script.at(pos)))
        ++pos;
    QString statement;
    while (pos < script.size()) {
        const QString token = nextToken(script, pos);
        while (pos < script.size() && isSeparator(script.at(pos)))
            ++pos;
        if (token.isEmpty())
            continue;
        if (token.startsWith(QLatin1String("--"))
            || token.compare(QLatin1String("go"), Qt::CaseInsensitive) == 0) {
            if (!statement.isEmpty()) {
                script.remove(0, pos);
                return statement;
            }
            continue;
        }
        if (!statement.isEmpty())
            statement += QLatin1Char(' ');
        statement += token;
    }
    script.clear();
    return statement;
}
