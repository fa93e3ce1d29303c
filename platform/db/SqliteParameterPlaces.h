#pragma once
// Where SQLite's own program of a prepared statement puts each bound value, and so how a value
// binds there. SQLite reports no parameter types; its program (what EXPLAIN lists) says what each
// value meets (ProgramParameterKinds), with the declared types of the tables and indexes the
// program reads and writes, which this reads from the schema and keeps while the schema stays.
#include "platform/db/SqliteProgramTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace adodb {

// The program of the prepared statement as EXPLAIN lists it: its text is prepared once more as
// EXPLAIN on the same connection and stepped; nothing of the statement runs. complete is false
// when it could not be listed to its end (an interrupt).
QList<ProgramOp> SqliteProgram(sqlite3 *db, sqlite3_stmt *stmt, bool *complete);

// The kinds of the values bound with a type of their own (numbers, dates, yes/no values), for
// ProgramParameterKinds; Free for texts and NULL.
std::vector<ValueKind> BoundValueKinds(const QList<QVariant> &values);

// Whether any value needs its place read: a designer's text (DesignedText), or a text that
// SQLite's number affinity would keep as text beside a number column (an empty one, or one the
// one number reading takes that is not plain ASCII: "１２").
bool ParametersNeedPlaces(const QList<QVariant> &values);

// The values as the statement binds them, given the kinds its program gives the parameters: a
// designer's text as PlaceDesignedText places it (texts compared only with one another go as
// numbers when all read as numbers, else as texts); a plain text of the program's own beside a
// number, date or yes/no column NULL when empty and its number when it is one in another
// script; every other value as given. Empty (refusal says why) when a designer's text is no value
// of its place.
QList<QVariant> PlaceParameters(const std::vector<ParameterKind> &kinds, const QList<QVariant> &values,
                                QString *refusal);

// The declared types of the b-trees of one connection's files, read as the program's cursors ask
// for them and kept until the schema stamp changes.
class SqliteCursorSources {
public:
    // The source of a b-tree; schemaStamp is the connection's stamp now (DbDriver::schemaStamp).
    CursorSource source(sqlite3 *db, const QString &schemaStamp, int database, int rootPage);

private:
    void readRoots(sqlite3 *db);
    CursorSource read(sqlite3 *db, int database, int rootPage);

    struct Tree {
        QString type; // "table" or "index"
        QString name;
        QString table;
        bool withoutRowid = false;
    };
    QString m_stamp;
    bool m_rootsRead = false;
    QHash<int, QString> m_databases; // seq -> name
    QHash<quint64, Tree> m_trees;    // (database, root page)
    QHash<quint64, CursorSource> m_sources;
};

} // namespace adodb
