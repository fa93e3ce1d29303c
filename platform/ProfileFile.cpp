/*
 * Reads and writes settings files by working on the whole file as a list of lines. A public call
 * that reaches the file takes one process-wide lock, loads the lines, finds the section's range
 * and walks its entries. Nothing is kept between calls, so a change made to the file from outside
 * is seen by the next one. A write edits the list, which keeps the other lines and their order,
 * and saves it whole.
 */
#include "platform/ProfileFile.h"

#include "platform/TextConvert.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>

namespace {

// The lock is not recursive and the helpers below do not take it. A write holds it from reading to
// commit, or another thread's change in between would be lost.
QMutex &fileMutex()
{
    static QMutex m;
    return m;
}

QStringList readLines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    QString text;
    // After the two mark bytes the rest is taken in pairs, and an odd last byte is dropped: 7
    // bytes give 2 characters.
    if (bytes.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                  (bytes.size() - 2) / 2);
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = QString::fromUtf8(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The closing line break leaves one empty piece; if it stayed, each write would add a blank
    // line at the end.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool writeLines(const QString &file, const QStringList &lines)
{
    // QSaveFile writes beside the old file and puts the new one in place at commit, so a failed
    // write leaves the old settings whole.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    f.write(text.toUtf8());
    return f.commit();
}

// "[name]" → name; null when the line is not a section header.
QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return {};
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return close < 0 ? t.mid(1).trimmed() : t.mid(1, close - 1).trimmed();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Splits "key = value"; false for comment and blank lines.
bool splitEntry(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return false;
    // The first "=" splits, so "a=b=c" gives "a" and "b=c"; a line without one is a key with an
    // empty value.
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0) {
        *key = t;
        *value = QString();
    } else {
        *key = t.left(eq).trimmed();
        *value = t.mid(eq + 1).trimmed();
    }
    return true;
}

struct Range {
    qsizetype header = -1; // line of "[section]"
    qsizetype end = -1;    // first line after the section
};

// The first header with the name counts and the next header of any name ends it, so a later
// section of the same name is not looked at. Both fields stay -1 when there is no such section.
Range findSection(const QStringList &lines, const QString &section)
{
    Range r;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines[i]);
        if (name.isNull())
            continue;
        if (r.header >= 0) {
            r.end = i;
            return r;
        }
        if (sameName(name, section))
            r.header = i;
    }
    if (r.header >= 0)
        r.end = lines.size();
    return r;
}

QString unquote(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

bool lookup(const QString &section, const QString &key, const QString &file, QString *value)
{
    const QStringList lines = readLines(file);
    const Range r = findSection(lines, section);
    for (qsizetype i = r.header + 1; r.header >= 0 && i < r.end; ++i) {
        QString k, v;
        if (splitEntry(lines[i], &k, &v) && sameName(k, key)) {
            *value = unquote(v);
            return true;
        }
    }
    return false;
}

} // namespace

QString GetPrivateProfileString(const QString &section, const QString &key,
                                const QString &defaultValue, int bufferSize, const QString &file)
{
    if (bufferSize <= 0)
        return QString();
    QString value;
    {
        QMutexLocker lock(&fileMutex());
        if (!lookup(section, key, file, &value)) {
            value = defaultValue;
            while (!value.isEmpty() && value.back().isSpace())
                value.chop(1);
        }
    }
    // One place is left for the terminator a C buffer would need: with bufferSize 5, "abcdef"
    // becomes "abcd".
    if (value.size() > bufferSize - 1)
        value.truncate(bufferSize - 1);
    return value;
}

int GetPrivateProfileInt(const QString &section, const QString &key, int defaultValue,
                         const QString &file)
{
    QString value;
    {
        QMutexLocker lock(&fileMutex());
        if (!lookup(section, key, file, &value))
            return defaultValue;
    }
    return LeadingInt(value);
}

bool WritePrivateProfileString(const QString &section, const QString &key, const QString &rawValue,
                               const QString &file)
{
    // A value is one line: a line break inside it would end the entry and start another (a
    // typed server name could add a key of its own).
    QString value = rawValue;
    // A null value means removal further down and is left as it is. The pair "\r\n" goes first so
    // that it becomes one blank and not two.
    if (!value.isNull())
        value.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    QMutexLocker lock(&fileMutex());
    QStringList lines = readLines(file);
    Range r = findSection(lines, section);

    if (key.isNull()) { // remove the section
        if (r.header < 0)
            return true;
        lines.erase(lines.begin() + r.header, lines.begin() + r.end);
        return writeLines(file, lines);
    }

    if (r.header >= 0) {
        for (qsizetype i = r.header + 1; i < r.end; ++i) {
            QString k, v;
            if (!splitEntry(lines[i], &k, &v) || !sameName(k, key))
                continue;
            // A changed entry keeps the file's spelling of the key. The loop returns after this
            // one, so a second entry of the same key is left alone.
            if (value.isNull())
                lines.removeAt(i);
            else
                lines[i] = k + QLatin1Char('=') + value;
            return writeLines(file, lines);
        }
    }
    if (value.isNull())
        return true;
    if (r.header < 0) {
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        r.end = lines.size();
    } else {
        // Insert after the section's last entry, before blank lines that separate sections.
        while (r.end > r.header + 1 && lines[r.end - 1].trimmed().isEmpty())
            --r.end;
    }
    // For the lines "[A]", "x=1", "" and "[B]" the end of section A has moved from 3 to 2, so the
    // new entry follows "x=1" and the blank line stays before "[B]".
    lines.insert(r.end, key + QLatin1Char('=') + value);
    return writeLines(file, lines);
}

QStringList GetPrivateProfileKeys(const QString &section, const QString &file)
{
    QMutexLocker lock(&fileMutex());
    const QStringList lines = readLines(file);
    const Range r = findSection(lines, section);
    QStringList keys;
    for (qsizetype i = r.header + 1; r.header >= 0 && i < r.end; ++i) {
        QString k, v;
        if (splitEntry(lines[i], &k, &v))
            keys.append(k);
    }
    return keys;
}
