#pragma once
// Numbers of integer columns as the database holds them, asked through any request road (the data
// service in the process, or lumo-server): past 32 bits, fractions that SQLite keeps in a column
// declared integer, NULL; on PostgreSQL the same in int8 and numeric columns. Each case is read
// alone, on every page of a self-paged grid statement sorted by it both ways, and after a save of
// another field of its record that submits every field as the reply gave it.
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "tests/data/service/ServiceTestText.h"

#include <QMap>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

namespace storedvalues {

// Sends a request and gives the reply (null when none came).
using Ask = std::function<std::unique_ptr<CGetData>(CSendData &)>;
// Switches the service's key lists on or off, where the road can; the pages asked with them are
// compared with the engine's.
using UseLists = std::function<void(bool)>;

constexpr int kRows = 65; // the last page holds five records
constexpr int kCaseId = 30;
constexpr int kPageSize = 10;

// The column the value goes in, its SQL literal and the text the reply gives for it.
inline void addRows()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("text");
    QTest::newRow("2^31-1") << "PHONE" << "2147483647" << "2147483647";
    QTest::newRow("2^31") << "PHONE" << "2147483648" << "2147483648";
    QTest::newRow("-2^31-1") << "PHONE" << "-2147483649" << "-2147483649";
    QTest::newRow("2^53") << "PHONE" << "9007199254740992" << "9007199254740992";
    QTest::newRow("2^63-1") << "PHONE" << "9223372036854775807" << "9223372036854775807";
    QTest::newRow("phone number") << "PHONE" << "13800000000" << "13800000000";
    // QTY holds fractions in every other row: its numbers are reals with six decimals.
    QTest::newRow("fraction") << "QTY" << "368.5" << "368.500000";
    QTest::newRow("negative fraction") << "QTY" << "-0.25" << "-0.250000";
    QTest::newRow("2^53+1 beside fractions") << "QTY" << "9007199254740993"
                                             << "9007199254740993.000000";
    // A NULL number reads as 0, as the reply writes every NULL number.
    QTest::newRow("NULL") << "PHONE" << "NULL" << "0";
}

inline CSendData query(const QString &sql)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = sql;
    return request;
}

// The rows of a reply document by their ID: column name to text.
inline QMap<QString, QMap<QString, QString>> rowsById(const QString &document)
{
    QMap<QString, QMap<QString, QString>> rows;
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"ROW")
            continue;
        QMap<QString, QString> row;
        while (reader.readNextStartElement())
            row.insert(reader.name().toString(), reader.readElementText());
        rows.insert(row.value(QStringLiteral("ID")), row);
    }
    return rows;
}

// Table Phones: small numbers in PHONE, whole numbers and halves in QTY, the case's value in the
// column of record kCaseId.
inline bool createPhones(const Ask &ask, bool postgres, const QString &column, const QString &literal)
{
    const QString types = postgres ? QStringLiteral("ID int primary key, PHONE int8, QTY numeric")
                                   : QStringLiteral("ID integer primary key, PHONE integer, QTY integer");
    QStringList values;
    for (int id = 1; id <= kRows; ++id)
        values << QStringLiteral("(%1, %2, %3, 'n%1')").arg(id).arg(id * 1000).arg(id % 2 ? id + 0.5 : id);
    const QStringList statements = {
        QStringLiteral("drop table if exists Phones"),
        QStringLiteral("create table Phones (%1, NOTE varchar(20))").arg(types),
        QStringLiteral("insert into Phones values ") + values.join(u','),
        QStringLiteral("update Phones set %1 = %2 where ID = %3").arg(column, literal).arg(kCaseId),
    };
    for (const QString &statement : statements) {
        CSendData request;
        request.Command = REQ_EXECUTE_SQL;
        request.Sql = statement;
        const auto reply = ask(request);
        if (!reply || reply->Status != 1) {
            qWarning("%s: %s", qPrintable(statement), reply ? qPrintable(reply->Message) : "no reply");
            return false;
        }
    }
    return true;
}

// Every check of one case; failures are reported by QTest and end the check.
inline void check(const Ask &ask, const UseLists &useLists, bool postgres)
{
    QFETCH(QString, column);
    QFETCH(QString, literal);
    QFETCH(QString, text);
    QVERIFY(createPhones(ask, postgres, column, literal));

    // Asked with its neighbours (halves on both sides of it in QTY).
    CSendData plain = query(QStringLiteral("select * from Phones where ID between %1 and %2 order by ID")
                                .arg(kCaseId - 1)
                                .arg(kCaseId + 1));
    auto reply = ask(plain);
    QVERIFY(reply && reply->Status == 1);
    const QMap<QString, QString> record = rowsById(reply->DataXml).value(QString::number(kCaseId));
    QCOMPARE(record.value(column.toUpper()), text);

    // Every page of the grid statement sorted by the column, both ways: each record once, the
    // case's as asked alone, and the same pages as the engine's where the key lists can be off.
    for (const QString &direction : {QStringLiteral(" asc"), QStringLiteral(" desc")}) {
        QStringList ids;
        QString found;
        for (int index = 1; index <= (kRows + kPageSize - 1) / kPageSize; ++index) {
            CSendData page = query(QStringLiteral(
                "select * from Phones WhereFilter() OrderFilter(ID) LIMIT PageSize() OFFSET "
                "(PageIndex()-1)*PageSize()"));
            page.SortOrder = column + direction;
            page.PageSize = kPageSize;
            page.PageIndex = index;
            if (useLists)
                useLists(true);
            const auto keyed = ask(page);
            QVERIFY(keyed && keyed->Status == 1);
            if (useLists) {
                useLists(false);
                CSendData again = page;
                const auto engine = ask(again);
                useLists(true);
                QVERIFY(engine && engine->Status == 1);
                QCOMPARE(keyed->DataXml, engine->DataXml);
            }
            const auto rows = rowsById(keyed->DataXml);
            ids << rows.keys();
            if (rows.contains(QString::number(kCaseId)))
                found = rows.value(QString::number(kCaseId)).value(column.toUpper());
        }
        QCOMPARE(ids.size(), kRows);
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), kRows);
        QCOMPARE(found, text);
    }

    // A window edits the note and submits every field as the reply gave it (a NULL number as the
    // 0 it shows): the file keeps the number as it was, a NULL one NULL.
    QList<QPair<QString, QString>> fields;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        if (it.key() != u"ID")
            fields.append({it.key(), it.key() == u"NOTE" ? QStringLiteral("edited") : it.value()});
    CSendData save;
    save.Command = REQ_UPDATE_RECORD;
    save.TableName = QStringLiteral("Phones");
    save.KeyField = QStringLiteral("ID");
    save.KeyValue = QString::number(kCaseId);
    save.Contents = servicetest::contents(fields);
    reply = ask(save);
    QVERIFY(reply);
    QVERIFY2(reply->Status == 1, qPrintable(reply->Message));
    const QString kept = literal == u"NULL" ? column + QStringLiteral(" is NULL")
                                            : column + QStringLiteral(" = ") + literal;
    const QString other = column == u"PHONE" ? QStringLiteral("QTY = %1").arg(kCaseId)
                                             : QStringLiteral("PHONE = %1").arg(kCaseId * 1000);
    CSendData stored = query(QStringLiteral("select count(*) as N from Phones where ID = %1 and "
                                            "NOTE = 'edited' and %2 and %3")
                                 .arg(kCaseId)
                                 .arg(kept, other));
    reply = ask(stored);
    QVERIFY(reply && reply->Status == 1);
    QVERIFY2(reply->DataXml.contains(QLatin1String("<N>1</N>")), qPrintable(reply->DataXml));
}

} // namespace storedvalues
