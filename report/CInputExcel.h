#pragma once
// The spreadsheet import of a data grid ("导入EXCEL"): the user picks a workbook (.xlsx or
// .xls), a sheet, whether its first row holds titles, a sheet column per writable grid column and
// the engine; the rows go to the data service in one REQ_IMPORT_ROWS request, stored all or
// nothing.
#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

class CEditListCtrl;
class CGridCtrl;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The engine choice of the import and export: 0 database engine, 1 Excel engine.
enum ExchangeEngine : int { ENGINE_DATABASE = 0, ENGINE_EXCEL = 1 };

// A sheet read the way the database engine reads it: the sheet "<name>$", field names from the
// title row (an empty title "F<n>") or F1, F2, ... without titles, values with 6 decimals and
// dates with their time.
struct ProviderTable {
    QStringList fields;
    QList<QStringList> rows;
};
bool ReadProviderTable(const QString &path, const QString &sheet, bool titled, ProviderTable *table,
                       QString *error);

class CInputExcel : public QDialog {
    Q_OBJECT
public:
    explicit CInputExcel(QWidget *parent = nullptr);

    void SetGrid(CGridCtrl *grid);
    int DoModal();

    int Engine = ENGINE_DATABASE;

    void OnInitDialog();
    void OnBrowse();
    void OnSheetChanged();
    void OnHeaderToggled();
    void OnEngineChanged(int index);
    void OnOK();
    // The import document of the last import (tests read it).
    QString LastDocument() const { return m_lastDocument; }

private:
    void ListSheets();
    void ListColumns(const QStringList &names);
    void ListColumnsExcel();
    void ListColumnsDb();
    void EmptyMapping();
    // Pairs of (grid field, chosen sheet column) for the rows whose choice is not empty.
    QList<QPair<QString, QString>> ChosenColumns() const;
    bool ImportExcel();
    bool ImportDb();
    bool Send(const QStringList &fields, const QList<QStringList> &rows);
    void Box(const QString &text, const QString &caption);

    QPointer<CGridCtrl> m_pGrid;
    QLineEdit *m_pPath = nullptr;
    QComboBox *m_pSheets = nullptr;
    QCheckBox *m_pTitled = nullptr;
    QComboBox *m_pEngine = nullptr;
    CEditListCtrl *m_pList = nullptr;
    QString m_lastDocument;
};
