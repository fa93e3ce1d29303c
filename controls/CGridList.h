#pragma once
// The report-style pick list of designed windows (control kind 27): the rows of a statement with
// a check box in front of each; the value is the ";" list of one column's texts of the checked
// rows. A fuzzy query and the advanced filter requery the statement.
#include "platform/WinTypes.h"
#include "foundation/MessageType.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <functional>

class CGetData;

class CGridList : public QTableWidget {
    Q_OBJECT
public:
    explicit CGridList(QWidget *parent = nullptr);

    // Creates the list in parent at rect with its columns: the check box column, then one per
    // ITEM of the column list. No rows are loaded. False only without a parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);

    QString GetValue() const { return m_strValue; }
    // With a value column: the value becomes value and the rows whose value-column text is one of
    // its ";" parts are checked (none is unchecked).
    void SetValue(const QString &value);
    // Deletes the rows and posts the statement's query (parameters, user macros and the filter
    // filled in); the rows arrive as the reply.
    void Reload();
    // A check mark set or cleared as a user click does: the value follows.
    void SetRowChecked(int row, bool checked);
    bool IsRowChecked(int row) const;
    int ValueColumnIndex() const { return m_nValueColumn; }
    QString Filter() const { return m_strFilter; }

    // Runs the advanced filter dialog over a field list document; true on OK with the condition.
    // Set by the window builder.
    std::function<bool(QWidget *owner, const QString &fields, QString *condition)> RunAdvancedFilter;

    // Design values, loaded by the window builder before CreateCtrl.
    QString Name;       // Str1
    QString DataSql;    // Str2
    QString ValueField; // Str3: the column whose texts form the value
    QString ShowFormat; // Str4: one ITEM per shown column (WIDTH, PRECISION, DATEFORMAT, TYPE)
    int Role = 0;       // Int5: 0 submit, 1 display only
    int Hidden = 0;     // Ext1: created invisible at run time
    int m_nControlId = 0;

protected:
    bool event(QEvent *e) override;

private:
    struct ShownColumn {
        QString field;
        int width = 100;
        int type = 0;
    };

    LRESULT onDataChange(int code, LPARAM lParam);
    void onSocketReturn(int tag, const CGetData *reply);
    void onItemChanged(QTableWidgetItem *item);
    void checkMatchingRows();
    void setAllChecked(bool checked);
    int fuzzyFilter(const MessageArgs &args);
    int advancedFilter();

    QList<ShownColumn> m_Columns;
    QString m_strValue;
    int m_nValueColumn = -1;
    QString m_strFilter;
    bool m_bFilling = false;
};
