#pragma once
// What the report designer's dialogs read of the report's data window (the parent node): the
// grids offered as master and detail sources, a source's statement, the fields of a statement,
// and the sample value of a query cell.
#include <QList>
#include <QString>
#include <QStringList>

class CReportCell;

struct WindowSources {
    QStringList masters; // the window itself when it has a statement, then role-0 grids
    QStringList details; // role-1 grids
};

// The grids of the stored window design of node parentId (NodeType 2 or 5): those on the window
// and on its tab pages; grids in other containers are not offered. Empty when there is no
// parent or its design cannot be read.
WindowSources ReadWindowSources(int parentId);

// The statement of a data source: the window's own when the name is the window's, else that of
// the first grid so named (window and tab pages). Empty when none is found.
QString WindowSourceSql(int parentId, const QString &sourceName);

struct SourceField {
    QString name;
    int type = 0; // ADO type
};
// The columns of a statement: its parameters given neutral values, one row asked for. Empty
// when the statement is empty or the query fails.
QList<SourceField> QuerySourceFields(const QString &sql);

// A query cell's sample: the first column of the first row of its statement, stored in the
// cell's Picture. False when the request fails or gives no value.
bool FetchQuerySample(CReportCell &cell);
