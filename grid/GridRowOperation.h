#pragma once
// One row operation of a grid: an icon in the operation column and what a click on it runs.
#include <QList>
#include <QString>

struct GridRowOperation {
    QString FIELD;
    QString IMAGENUM;
    QString IMAGETIP;
    QString VERIFY;
    QString SQL;
    QString SUCCESSTIP;
    QString FAILEDTIP;
    QString MESSAGE;
};

// Reads the stored form (root Contents, one ITEM per operation); empty when it does not parse.
QList<GridRowOperation> ParseRowOperations(const QString &document);
// The stored form of operations in array order: root Contents, one ITEM per operation with its
// eight fields as child elements; the empty text for no operations.
QString RowOperationsText(const QList<GridRowOperation> &operations);
