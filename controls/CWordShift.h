#pragma once
// The assisted-input lookup ("辅助录入"): a modeless window below an edit control that shows the
// rows of the edit's lookup query page by page, narrows them by a search text and gives the
// fields of the chosen row to controls of the window in one MT_SET_VALUE. A window owns one and
// every edit of it reuses it.
#include "controls/LookupRequest.h"
#include "foundation/SafeLiteral.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class CEditListCtrl;
class QLabel;
class QLineEdit;
class QPushButton;

// A result column: its name, ADO type and the format given to it.
struct LookupColumn {
    QString name;
    int type = 0;
    int width = 80;
    int precision = 0;
    QString dateFormat;
};

// The text a lookup cell shows for a value of a column: numbers (ADO 4, 5, 6, 131) with the
// column's decimals, dates (7, 133, 134, 135) by its date format ("日期时间", "时间", else the
// date); every other value unchanged.
QString FormatLookupCell(const LookupColumn &column, const QString &value);

class CWordShift : public QDialog, public LookupHost {
    Q_OBJECT
public:
    explicit CWordShift(QWidget *parent = nullptr);

    void SetOwnerControl(QWidget *control) override { m_pOwner = control; }
    void StartLookup(const LookupRequest &request) override;
    // Queries a page of the lookup with the current search text (1 is the first page).
    void RunQuery(int page);

    // The dialog's parts, for the keyboard and for tests.
    CEditListCtrl *List() const { return m_pList; }
    QLineEdit *SearchBox() const { return m_pSearch; }

    // What the last query answered.
    int RecordCount() const { return m_nRecordCount; }
    int PageCount() const { return m_nPageCount; }
    int CurrentPage() const { return m_nCurPage; }
    QString Sql() const { return m_strSql; }
    const QList<LookupColumn> &Columns() const { return m_Columns; }

    // The buttons: query, first, previous, next and last page.
    void OnQuery();
    void OnFirstPage();
    void OnPreviousPage();
    void OnNextPage();
    void OnLastPage();

public slots:
    // OK and Enter: a changed search text queries again; otherwise the marked row is taken.
    void accept() override;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void onListDoubleClicked();
    // Asks the owner's window for the value of a named control.
    QString askWindow(const QString &name) const;
    void showFields();
    void applyFieldFormats();
    int markedRow() const;
    void takeRow(int row);

    QPointer<QWidget> m_pOwner;
    QString m_strEditName;
    QString m_strSql;
    QString m_strCountSql;
    // The statements as designed and the other controls' values, fixed when the lookup opens.
    QString m_DesignSql;
    QString m_DesignCountSql;
    NamedValues m_FixedValues;
    QString m_strDisplayFields;
    QString m_strReplacements;
    QString m_strFieldFormats;
    int m_nReplaceMode = 0;
    bool m_bUnfilled = false; // the statement holds a marker that is no parameter
    QString m_strSearch;
    QString m_strResult;
    int m_nRecordCount = 0;
    int m_nPageCount = 0;
    int m_nCurPage = 1;
    int m_nSearchChanged = 0;
    int m_nDoubleClick = 1;
    QList<LookupColumn> m_Columns;

    CEditListCtrl *m_pList = nullptr;
    QLineEdit *m_pSearch = nullptr;
    QLineEdit *m_pEditName = nullptr;
    QLabel *m_pRecordCount = nullptr;
    QLabel *m_pPageCount = nullptr;
    QLabel *m_pCurPage = nullptr;
};
