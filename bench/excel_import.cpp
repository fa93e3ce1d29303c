// The grid's spreadsheet import, the whole road: reading the workbook with the database engine
// into the request's rows, and the data service storing them in one transaction (REQ_IMPORT_ROWS);
// beside the engine storing the same rows with one prepared insert in one transaction on its own
// C library, and on PostgreSQL beside psql's \copy of the same rows from a CSV file (the
// database's own bulk load, as its tools give it). The sheets (the shape word): "plain", 50,000
// rows of five columns (a text, a whole number, a real, a date and a longer text); "wide", twelve
// columns; "holes", the whole number empty in every 2nd row. Goals: the road within 3 times the
// engine's insert on SQLite (5 and 12 columns), within 1.5 times psql's \copy on PostgreSQL.
// "refused": a sheet whose last row a unique index refuses beside the same sheet valid; goal:
// the refusal, with the row named, within 2 times the valid import.
// The network road: the same workbook read by the client and sent through a real lumo-server on
// loopback (in parts, data/ImportUpload), beside the time the server's log gives the request that
// stores the rows, and on PostgreSQL beside psql's \copy into the server's database. Goals: the
// network road within 3 times the server's own storing, and within 2.5 times psql's \copy.
//
// Usage (SHAPE: plain, wide, holes; any mode takes it after the mode):
//   bench_excel_import prepare FILE [rows]      writes the workbook, and the same rows as FILE.csv
//   bench_excel_import road DATABASE FILE [rows] the import road on the workbook, once
//   bench_excel_import engine DATABASE [rows]   the engine alone, once
//   bench_excel_import copy DATABASE FILE.csv   psql's \copy of the CSV file, once (PostgreSQL)
//   bench_excel_import DATABASE [rows]          side by side: medians and their ratios
//   bench_excel_import refused DATABASE [rows]  the last row refused beside the valid sheet
//   bench_excel_import network DATABASE [rows] [whole]
//                                               the network road beside the server's storing,
//                                               the stand-alone road and psql's \copy: ratios
//                                               ("whole": the rows in one request, as before parts)
// DATABASE is "sqlite" (a new file in a temporary folder) or a PostgreSQL connection string
// ("Provider=PostgreSQL;Data Source=127.0.0.1,5432;Initial Catalog=...;User ID=...;Password=...");
// the network road makes a system database of its own on that server (Initial Catalog replaced)
// and drops it at the end. lumo-server is taken from the build's bin folder, psql from the PATH.
// Each timed mode makes the table Goods anew before it stores: "road" and "copy" run as whole
// processes side by side (alternated) compare the same work. The comparing modes alternate their
// sides: each round starts from the side after the one the round before started from. With
// BENCH_PHASES set, each road says on stderr how long reading the workbook and storing took.
#include "admin/digest/CMd5Digest.h"
#include "bench/BenchTiming.h"
#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/ImportUpload.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "data/TcpTransport.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "platform/db/ConnectionString.h"
#include "report/SheetImport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kDefaultRows = 50000;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// The cells of row i as the import reads them (the date as the database engine gives it).
QString nameOf(int i) { return QStringLiteral("客户%1").arg(i); }
qlonglong qtyOf(int i) { return i; }
double priceOf(int i) { return i * 0.25 + 0.5; }
QDate dayOf(int i) { return QDate(2024, 1, 1).addDays(i % 3000); }
QString noteOf(int i) { return QStringLiteral("第%1行的备注,含有标点'和\"引号").arg(i); }

// The sheet's columns and cells. "plain": a text, a whole number, a real, a date and a longer
// text; "wide": the same and seven more (whole numbers, reals, a code), twelve columns; "holes":
// the plain sheet with the whole number empty in every 2nd row (its column has no default: NULL);
// "refused": the plain sheet whose last row repeats the first row's name, which a unique index
// refuses.
struct Shape {
    enum Kind { Text, Whole, Real, Day };
    struct Column {
        QString name;
        Kind kind;
    };
    QString name = QStringLiteral("plain");
    QList<Column> columns;
    int rows = kDefaultRows;

    Shape(const QString &shapeName, int rowCount) : name(shapeName), rows(rowCount)
    {
        columns = {{QStringLiteral("NAME"), Text}, {QStringLiteral("QTY"), Whole}, {QStringLiteral("PRICE"), Real},
                   {QStringLiteral("MADE"), Day}, {QStringLiteral("NOTE"), Text}};
        if (name == QLatin1String("wide"))
            columns += {{QStringLiteral("QTY2"), Whole}, {QStringLiteral("QTY3"), Whole}, {QStringLiteral("QTY4"), Whole},
                        {QStringLiteral("PRICE2"), Real}, {QStringLiteral("PRICE3"), Real},
                        {QStringLiteral("PRICE4"), Real}, {QStringLiteral("CODE"), Text}};
        else if (name != QLatin1String("holes") && name != QLatin1String("refused") && name != QLatin1String("unique"))
            name = QStringLiteral("plain");
    }
    QStringList names() const
    {
        QStringList list;
        for (const Column &column : columns)
            list << column.name;
        return list;
    }
    // The cell of row i (from 1) in column c; null for an empty cell.
    QVariant cell(int c, int i) const
    {
        const QString &column = columns.at(c).name;
        if (column == QLatin1String("NAME"))
            return nameOf(name == QLatin1String("refused") && i == rows ? 1 : i);
        if (column == QLatin1String("QTY"))
            return name == QLatin1String("holes") && i % 2 == 0 ? QVariant() : QVariant(qtyOf(i));
        if (column == QLatin1String("PRICE"))
            return priceOf(i);
        if (column == QLatin1String("MADE"))
            return dayOf(i);
        if (column == QLatin1String("NOTE"))
            return noteOf(i);
        if (column == QLatin1String("CODE"))
            return QStringLiteral("C-%1").arg(i * 7);
        const int k = column.right(1).toInt();
        if (columns.at(c).kind == Whole)
            return qlonglong(i) * k + 1000;
        return i * 0.125 * k + 0.01 * k;
    }
};

void writeWorkbook(const QString &path, const Shape &shape)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    for (int c = 0; c < shape.columns.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), shape.columns.at(c).name.toUtf8().constData(), nullptr);
    for (int i = 1; i <= shape.rows; ++i) {
        for (int c = 0; c < shape.columns.size(); ++c) {
            const QVariant value = shape.cell(c, i);
            if (value.isNull())
                continue;
            switch (shape.columns.at(c).kind) {
            case Shape::Text:
                worksheet_write_string(sheet, lxw_row_t(i), lxw_col_t(c), value.toString().toUtf8().constData(), nullptr);
                break;
            case Shape::Whole:
            case Shape::Real:
                worksheet_write_number(sheet, lxw_row_t(i), lxw_col_t(c), value.toDouble(), nullptr);
                break;
            case Shape::Day: {
                const QDate d = value.toDate();
                lxw_datetime when = {d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, lxw_row_t(i), lxw_col_t(c), &when, date);
                break;
            }
            }
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        fail(QStringLiteral("the workbook was not written"));
}

// The cell as the engine is given it: texts in UTF-8, numbers in their shortest digits, the date
// as the engine's date and time; null for an empty cell.
QByteArray engineText(const Shape &shape, int c, int i)
{
    const QVariant value = shape.cell(c, i);
    if (value.isNull())
        return {};
    switch (shape.columns.at(c).kind) {
    case Shape::Text:
        return value.toString().toUtf8();
    case Shape::Whole:
        return QByteArray::number(value.toLongLong());
    case Shape::Real:
        return QByteArray::number(value.toDouble(), 'g', 17);
    case Shape::Day:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
    }
    return {};
}

// The same rows as CSV for psql's \copy: every text quoted, an empty cell unquoted (NULL).
void writeCsv(const QString &path, const Shape &shape)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("the CSV file was not written"));
    QByteArray block;
    for (int i = 1; i <= shape.rows; ++i) {
        for (int c = 0; c < shape.columns.size(); ++c) {
            if (c > 0)
                block += ',';
            const QByteArray text = engineText(shape, c, i);
            if (!text.isNull() && shape.columns.at(c).kind == Shape::Text)
                block += '"' + QByteArray(text).replace('"', "\"\"") + '"';
            else
                block += text;
        }
        block += '\n';
        if (block.size() > (1 << 20) || i == shape.rows) {
            file.write(block);
            block.clear();
        }
    }
}

QString tableStatement(bool postgres, const Shape &shape)
{
    QStringList columns = {postgres ? QStringLiteral("ID int generated by default as identity primary key")
                                    : QStringLiteral("ID integer primary key")};
    for (const Shape::Column &column : shape.columns) {
        const QString type = column.kind == Shape::Text ? QStringLiteral("varchar(100)")
            : column.kind == Shape::Whole             ? QStringLiteral("integer")
            : column.kind == Shape::Real ? (postgres ? QStringLiteral("double precision") : QStringLiteral("double"))
                                         : (postgres ? QStringLiteral("timestamp") : QStringLiteral("datetime"));
        columns << column.name + u' ' + type;
    }
    return QStringLiteral("create table Goods (%1)").arg(columns.join(QStringLiteral(", ")));
}

// The table Goods made anew in the database (with a unique name where the sheet repeats one).
void makeGoods(const QString &connection, bool postgres, const Shape &shape)
{
    CDbConnection db;
    if (!db.Open(connection))
        fail(db.GetLastError());
    db.Execute(QStringLiteral("drop table if exists Goods"));
    if (!db.Execute(tableStatement(postgres, shape)))
        fail(db.GetLastError());
    if ((shape.name == QLatin1String("refused") || shape.name == QLatin1String("unique"))
        && !db.Execute(QStringLiteral("create unique index GoodsName on Goods (NAME)")))
        fail(db.GetLastError());
}

// The rows of Goods in the database; -1 when it cannot be read.
qlonglong goodsCount(const QString &connection)
{
    CDbConnection db;
    CADORecordset rs(&db);
    if (!db.Open(connection) || !rs.OpenQuery(QStringLiteral("select count(*) from Goods")))
        return -1;
    return rs.GetFieldTextAt(0, 0, 1).toLongLong();
}

// A database for one run: a new SQLite file, or the PostgreSQL database with the table made anew.
struct Database {
    Database(const QString &given, const Shape &shape)
    {
        postgres = given != QLatin1String("sqlite");
        if (postgres) {
            connection = given;
        } else {
            connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + dir.filePath("b.dvi");
            adodb::AdoConnection::createDatabase(connection);
        }
        makeGoods(connection, postgres, shape);
    }
    qlonglong count() const { return goodsCount(connection); }

    QTemporaryDir dir;
    bool postgres = false;
    QString connection;
};

void expectRows(const Database &database, int rows);

// psql's \copy of the CSV file into Goods, as a user of the database's own tools loads it.
void psqlCopy(const QString &connection, const QString &csv, const Shape &shape)
{
    const adodb::ConnectionParams params = adodb::ParseConnectionString(connection);
    QProcess psql;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), params.password);
    psql.setProcessEnvironment(environment);
    psql.setProcessChannelMode(QProcess::MergedChannels);
    QString file = csv;
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-h"), params.host, QStringLiteral("-p"), QString::number(params.port),
                QStringLiteral("-U"), params.user, QStringLiteral("-d"), params.database, QStringLiteral("-c"),
                QStringLiteral("\\copy Goods (%1) from '%2' with (format csv)")
                    .arg(shape.names().join(QStringLiteral(", ")), file.replace(u'\'', QLatin1String("''")))});
    if (!psql.waitForFinished(600000) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
        fail(QStringLiteral("psql's \\copy failed: ") + QString::fromUtf8(psql.readAll()));
}

// The rows of the workbook as the dialog reads them with the database engine.
SheetImportRead readWorkbook(const QString &file, const Shape &shape)
{
    SheetImportChoice choice;
    choice.path = file;
    choice.sheet = QStringLiteral("Sheet1$");
    choice.titled = true;
    choice.engine = ENGINE_DATABASE;
    for (const QString &column : shape.names())
        choice.pairs.append({column, column});
    SheetImportRead read = ReadSheetForImport(choice);
    if (!read.table)
        fail(QStringLiteral("no rows read: ") + read.box + read.status);
    return read;
}

CSendData importRequest(const SheetImportRead &read)
{
    CSendData request;
    request.Command = REQ_IMPORT_ROWS;
    request.TableName = QStringLiteral("Goods");
    request.KeyField = QStringLiteral("ID");
    request.ImportRows = read.table;
    return request;
}

// The import road: the workbook read by the database engine into the import document, stored by
// the data service in one transaction.
// A sheet with a refused row must be refused with that row named, all others it must store.
void expectReply(const CGetData *reply, const Shape &shape)
{
    if (shape.name == QLatin1String("refused")) {
        if (!reply || reply->Status == 1
            || !reply->Message.contains(QStringLiteral("第%1行: ").arg(shape.rows + 1)))
            fail(QStringLiteral("the refused row was not named: ") + (reply ? reply->Message.left(300) : QString()));
        return;
    }
    if (!reply || reply->Status != 1)
        fail(QStringLiteral("the import failed: ") + (reply ? reply->Message : QString()));
}

void road(const Database &database, const QString &file, const Shape &shape)
{
    QElapsedTimer timer;
    timer.start();
    const SheetImportRead read = readWorkbook(file, shape);
    const double readMs = double(timer.nsecsElapsed()) / 1e6;
    CLocalDataService service;
    if (!service.Connection().Open(database.connection))
        fail(service.Connection().GetLastError());
    CSendData request = importRequest(read);
    const auto reply = service.ExecuteRequest(&request, {});
    expectReply(reply.get(), shape);
    if (qEnvironmentVariableIsSet("BENCH_PHASES"))
        std::fprintf(stderr, "read %.1f ms, store %.1f ms\n", readMs, double(timer.nsecsElapsed()) / 1e6 - readMs);
}

// A system database with a lumo-server on it, on loopback; the client's settings point at it and
// 管理员 is logged in.
struct ServerRun {
    ServerRun(const QString &given, const Shape &sheet) : shape(sheet)
    {
        postgres = given != QLatin1String("sqlite");
        QString serverConnection;
        if (postgres) {
            catalog = QStringLiteral("lumo_bench_import_%1").arg(QCoreApplication::applicationPid());
            cluster = given;
            QStringList parts;
            for (const QString &part : given.split(u';', Qt::SkipEmptyParts))
                if (part.section(u'=', 0, 0).trimmed().compare(QLatin1String("Initial Catalog"), Qt::CaseInsensitive) != 0)
                    parts << part;
            serverConnection = connection = (parts << QStringLiteral("Initial Catalog=") + catalog).join(u';');
        } else {
            serverConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
            connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + home.filePath("sys.dvi");
        }
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/lumo-server");
        QProcess init;
        init.setProcessChannelMode(QProcess::MergedChannels);
        init.start(program, {QStringLiteral("--init"), QStringLiteral("--connect"), serverConnection,
                             QStringLiteral("--home"), home.path()});
        if (!init.waitForFinished(120000) || init.exitCode() != 0)
            fail(QStringLiteral("lumo-server --init failed: ") + QString::fromUtf8(init.readAll()));
        logPath = home.filePath(QStringLiteral("server.log"));
        process.setStandardErrorFile(logPath);
        process.start(program, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--connect"),
                                serverConnection, QStringLiteral("--home"), home.path()});
        static const QRegularExpression listening(QStringLiteral("listening on .*:(\\d+)"));
        QByteArray out;
        quint16 port = 0;
        while (port == 0 && process.waitForReadyRead(30000)) {
            out += process.readAllStandardOutput();
            const auto match = listening.match(QString::fromUtf8(out));
            if (match.hasMatch())
                port = match.captured(1).toUShort();
        }
        if (port == 0)
            fail(QStringLiteral("lumo-server did not start"));
        g_nNetSign = 1;
        g_strServer = QStringLiteral("127.0.0.1");
        g_nPort = port;
        SetServerAddress(QString());
        CSendData login;
        login.Command = REQ_LOGIN;
        login.CtrlName = QStringLiteral("管理员");
        login.KeyValue = CMd5Digest().HexDigest(QStringLiteral("619"));
        const auto reply = RequestRoundTrip(login, 60000);
        if (!reply || reply->Status != 1)
            fail(QStringLiteral("the login failed"));
        g_nSessionToken = reply->Token;
    }
    ~ServerRun()
    {
        process.terminate();
        process.waitForFinished(60000);
        g_nNetSign = 0;
        if (postgres) {
            CDbConnection db;
            if (db.Open(cluster))
                db.Execute(QStringLiteral("drop database if exists %1").arg(catalog));
        }
    }
    // The Goods table made anew.
    void emptyGoods() const { makeGoods(connection, postgres, shape); }
    qlonglong count() const { return goodsCount(connection); }
    // The time the server's log gives the last request of the code, in ms; -1 for none.
    double lastLoggedMs(int code) const
    {
        QFile log(logPath);
        if (!log.open(QIODevice::ReadOnly))
            return -1;
        const QRegularExpression line(QStringLiteral("code=%1 .* time=(\\d+)ms").arg(code));
        double ms = -1;
        for (const QString &text : QString::fromUtf8(log.readAll()).split(u'\n')) {
            const auto match = line.match(text);
            if (match.hasMatch())
                ms = match.captured(1).toDouble();
        }
        return ms;
    }

    const Shape &shape;
    QTemporaryDir home;
    bool postgres = false;
    QString cluster;
    QString catalog;
    QString connection;
    QString logPath;
    QProcess process;
};

// The sides of one round, each timing its own work: in turn from a side the round moves on by one,
// so that no side always runs first (after the machine has rested) or last.
void alternate(int round, const std::vector<std::function<void()>> &sides)
{
    for (std::size_t k = 0; k < sides.size(); ++k)
        sides[(std::size_t(round) + k) % sides.size()]();
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The network road: the workbook read by the client, the rows sent to the server and stored there.
void networkRoad(const QString &file, bool whole, const Shape &shape)
{
    const SheetImportRead read = readWorkbook(file, shape);
    CSendData request = importRequest(read);
    CGetData reply;
    if (!(whole ? SendRequest(reply, request) : SendImportRows(reply, request)) && shape.name != QLatin1String("refused"))
        fail(QStringLiteral("the import through the server failed: ") + reply.Message);
    expectReply(&reply, shape);
}

// The network road beside the server's own storing and the stand-alone road, five rounds.
int compareNetwork(const QString &given, const Shape &shape, bool whole)
{
    const int rows = shape.rows;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.xlsx"));
    writeWorkbook(file, shape);
    const QString csv = file + QStringLiteral(".csv");
    writeCsv(csv, shape);
    std::vector<double> serverRatios, roadRatios, copyRatios;
    {
        const ServerRun server(given, shape);
        for (int round = 0; round < 5; ++round) {
            double networkMs = 0, storingMs = 0, roadMs = 0, copyMs = 0;
            std::vector<std::function<void()>> sides = {
                [&] {
                    server.emptyGoods();
                    networkMs = medianMs(1, [&] { networkRoad(file, whole, shape); });
                    if (server.count() != rows)
                        fail(QStringLiteral("the table holds %1 rows, not %2").arg(server.count()).arg(rows));
                    storingMs = server.lastLoggedMs(whole ? REQ_IMPORT_ROWS : REQ_IMPORT_STAGED);
                },
                [&] {
                    // On PostgreSQL the stand-alone road stores into the server's database, which the
                    // bench owns.
                    const Database database(server.postgres ? server.connection : given, shape);
                    roadMs = medianMs(1, [&] { road(database, file, shape); });
                    expectRows(database, rows);
                }};
            if (server.postgres)
                sides.push_back([&] {
                    const Database database(server.connection, shape);
                    copyMs = medianMs(1, [&] { psqlCopy(database.connection, csv, shape); });
                    expectRows(database, rows);
                });
            alternate(round, sides);
            serverRatios.push_back(networkMs / std::max(storingMs, 1.0));
            roadRatios.push_back(networkMs / roadMs);
            std::printf("round %d: network road %8.1f ms, server storing %8.1f ms (ratio %.2f), stand-alone road "
                        "%8.1f ms (ratio %.2f)",
                        round + 1, networkMs, storingMs, serverRatios.back(), roadMs, roadRatios.back());
            if (server.postgres) {
                copyRatios.push_back(networkMs / copyMs);
                std::printf(", psql \\copy %8.1f ms (ratio %.2f)", copyMs, copyRatios.back());
            }
            std::printf("\n");
        }
    }
    std::printf("%d rows (%s), median network/server storing %.2f (goal <= 3), median network/stand-alone road %.2f",
                rows, qPrintable(shape.name), medianOf(serverRatios), medianOf(roadRatios));
    if (!copyRatios.empty())
        std::printf(", median network/psql \\copy %.2f (goal <= 2.5)", medianOf(copyRatios));
    std::printf("\n");
    return 0;
}

// The rows as the engine is given them: each cell's text (null for an empty cell), made before
// the engine is timed; the engine's own insert takes whole numbers and reals as numbers.
struct EngineRows {
    explicit EngineRows(const Shape &sheet) : shape(sheet)
    {
        for (int i = 1; i <= shape.rows; ++i)
            for (int c = 0; c < shape.columns.size(); ++c)
                cells.append(engineText(shape, c, i));
    }
    int count() const { return shape.rows; }
    int columns() const { return int(shape.columns.size()); }
    const QByteArray &cell(int r, int c) const { return cells.at(qsizetype(r) * columns() + c); }
    QString insert(bool postgres) const
    {
        QStringList marks;
        for (int c = 0; c < columns(); ++c)
            marks << (postgres ? QStringLiteral("$%1").arg(c + 1) : QStringLiteral("?"));
        return QStringLiteral("insert into Goods (%1) values (%2)")
            .arg(shape.names().join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }

    const Shape &shape;
    QList<QByteArray> cells;
};

void engineSqlite(const QString &connection, const EngineRows &rows)
{
    const QString file = adodb::ParseConnectionString(connection).file;
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        fail(QStringLiteral("sqlite3_open"));
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, rows.insert(false).toUtf8().constData(), -1, &insert, nullptr);
    for (int r = 0; r < rows.count(); ++r) {
        for (int c = 0; c < rows.columns(); ++c) {
            const QByteArray &text = rows.cell(r, c);
            if (text.isNull())
                sqlite3_bind_null(insert, c + 1);
            else if (rows.shape.columns.at(c).kind == Shape::Whole)
                sqlite3_bind_int64(insert, c + 1, text.toLongLong());
            else if (rows.shape.columns.at(c).kind == Shape::Real)
                sqlite3_bind_double(insert, c + 1, text.toDouble());
            else
                sqlite3_bind_text(insert, c + 1, text.constData(), int(text.size()), SQLITE_STATIC);
        }
        if (sqlite3_step(insert) != SQLITE_DONE)
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_close(db);
}

void enginePostgres(const QString &connection, const EngineRows &rows)
{
    const adodb::ConnectionParams params = adodb::ParseConnectionString(connection);
    const QByteArray host = params.host.toUtf8(), port = QByteArray::number(params.port),
                     name = params.database.toUtf8(), user = params.user.toUtf8(),
                     password = params.password.toUtf8();
    const char *keys[] = {"host", "port", "dbname", "user", "password", "client_encoding", nullptr};
    const char *values[] = {host.constData(), port.constData(), name.constData(), user.constData(),
                            password.constData(), "UTF8", nullptr};
    PGconn *db = PQconnectdbParams(keys, values, 0);
    if (PQstatus(db) != CONNECTION_OK)
        fail(QString::fromUtf8(PQerrorMessage(db)));
    auto run = [&](PGresult *result) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            fail(QString::fromUtf8(PQerrorMessage(db)));
        PQclear(result);
    };
    run(PQexec(db, "begin"));
    run(PQprepare(db, "insert", rows.insert(true).toUtf8().constData(), 0, nullptr));
    std::vector<const char *> texts(std::size_t(rows.columns()));
    for (int r = 0; r < rows.count(); ++r) {
        for (int c = 0; c < rows.columns(); ++c)
            texts[std::size_t(c)] = rows.cell(r, c).isNull() ? nullptr : rows.cell(r, c).constData();
        run(PQexecPrepared(db, "insert", rows.columns(), texts.data(), nullptr, nullptr, 0));
    }
    run(PQexec(db, "commit"));
    PQfinish(db);
}

void engine(const Database &database, const EngineRows &rows)
{
    if (database.postgres)
        enginePostgres(database.connection, rows);
    else
        engineSqlite(database.connection, rows);
}

void expectRows(const Database &database, int rows)
{
    if (database.count() != rows)
        fail(QStringLiteral("the table holds %1 rows, not %2").arg(database.count()).arg(rows));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The sheet's shape may be named anywhere after the mode.
    QString shapeName = QStringLiteral("plain");
    for (const QString &name : {QStringLiteral("plain"), QStringLiteral("wide"), QStringLiteral("holes"),
                                QStringLiteral("refused")})
        if (args.indexOf(name) > 0)
            shapeName = args.takeAt(args.indexOf(name));
    if (args.isEmpty())
        fail(QStringLiteral("usage: see the head of bench/excel_import.cpp"));
    const QString mode = args.at(0);
    auto rowsAt = [&](int index) { return args.size() > index ? args.at(index).toInt() : kDefaultRows; };
    if (mode == QLatin1String("prepare") && args.size() >= 2) {
        const Shape shape(shapeName, rowsAt(2));
        writeWorkbook(args.at(1), shape);
        writeCsv(args.at(1) + QStringLiteral(".csv"), shape);
        return 0;
    }
    if (mode == QLatin1String("copy") && args.size() >= 3) {
        const Shape shape(shapeName, 0);
        const Database database(args.at(1), shape);
        psqlCopy(database.connection, args.at(2), shape);
        return 0;
    }
    if (mode == QLatin1String("road") && args.size() >= 3) {
        // The rows as prepared: a refused last row is named by them.
        const Shape shape(shapeName, rowsAt(3));
        const Database database(args.at(1), shape);
        road(database, args.at(2), shape);
        return 0;
    }
    if (mode == QLatin1String("network") && args.size() >= 2)
        return compareNetwork(args.at(1), Shape(shapeName, rowsAt(2)),
                              args.size() > 3 && args.at(3) == QLatin1String("whole"));
    if (mode == QLatin1String("engine") && args.size() >= 2) {
        const Shape shape(shapeName, rowsAt(2));
        const Database database(args.at(1), shape);
        engine(database, EngineRows(shape));
        return 0;
    }
    const int rows = rowsAt(mode == QLatin1String("refused") ? 2 : 1);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.xlsx"));
    const QString csv = file + QStringLiteral(".csv");

    // A sheet whose last row is refused beside the same sheet valid, both into a table with the
    // unique index, alternated.
    if (mode == QLatin1String("refused") && args.size() >= 2) {
        const Shape refused(QStringLiteral("refused"), rows);
        const Shape valid(QStringLiteral("unique"), rows);
        const QString validFile = dir.filePath(QStringLiteral("valid.xlsx"));
        writeWorkbook(file, refused);
        writeWorkbook(validFile, valid);
        std::vector<double> ratios;
        for (int round = 0; round < 5; ++round) {
            double refusedMs = 0, validMs = 0;
            const auto timeValid = [&] {
                const Database database(args.at(1), valid);
                validMs = medianMs(1, [&] { road(database, validFile, valid); });
                expectRows(database, rows);
            };
            const auto timeRefused = [&] {
                const Database database(args.at(1), refused);
                refusedMs = medianMs(1, [&] { road(database, file, refused); });
                expectRows(database, 0);
            };
            alternate(round, {timeValid, timeRefused});
            ratios.push_back(refusedMs / validMs);
            std::printf("round %d: last row refused %8.1f ms, valid %8.1f ms (ratio %.2f)\n", round + 1, refusedMs,
                        validMs, ratios.back());
        }
        std::printf("%d rows, median refused/valid %.2f (goal <= 2)\n", rows, medianOf(ratios));
        return 0;
    }

    // Side by side in this one process: the road, the engine's insert, and on PostgreSQL psql's \copy.
    const Shape shape(shapeName == QLatin1String("refused") ? QStringLiteral("plain") : shapeName, rows);
    writeWorkbook(file, shape);
    const bool postgres = mode != QLatin1String("sqlite");
    if (postgres)
        writeCsv(csv, shape);
    const EngineRows engineRows(shape);
    std::vector<double> ratios, copyRatios;
    for (int round = 0; round < 5; ++round) {
        double roadMs = 0, engineMs = 0, copyMs = 0;
        std::vector<std::function<void()>> sides = {
            [&] {
                const Database database(mode, shape);
                roadMs = medianMs(1, [&] { road(database, file, shape); });
                expectRows(database, rows);
            },
            [&] {
                const Database database(mode, shape);
                engineMs = medianMs(1, [&] { engine(database, engineRows); });
                expectRows(database, rows);
            }};
        if (postgres)
            sides.push_back([&] {
                const Database database(mode, shape);
                copyMs = medianMs(1, [&] { psqlCopy(database.connection, csv, shape); });
                expectRows(database, rows);
            });
        alternate(round, sides);
        ratios.push_back(roadMs / engineMs);
        std::printf("round %d: import road %8.1f ms, engine's insert %8.1f ms (ratio %.2f)", round + 1, roadMs,
                    engineMs, roadMs / engineMs);
        if (postgres) {
            copyRatios.push_back(roadMs / copyMs);
            std::printf(", psql \\copy %8.1f ms (ratio %.2f)", copyMs, roadMs / copyMs);
        }
        std::printf("\n");
    }
    std::printf("%d rows (%s, %d columns), median road/engine's insert %.2f", rows, qPrintable(shape.name),
                int(shape.columns.size()), medianOf(ratios));
    if (postgres)
        std::printf(", median road/psql \\copy %.2f (goal <= 1.5)", medianOf(copyRatios));
    else
        std::printf(" (goal <= 3)");
    std::printf("\n");
    return 0;
}
