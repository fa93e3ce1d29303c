#pragma once
// The spreadsheet export of a data grid ("导出EXCEL": every page of the grid's query;
// "导出选中行": the selected rows). The Excel engine fills a workbook [Sheet1, <name>] that is
// written to Temporary/ and opened with the desktop's program; the database engine writes the
// same workbook to a file the user names. Every cell is a text cell.
#include "report/CInputExcel.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CExcelApp;
class CGridCtrl;
class QComboBox;
class QDomDocument;
class QLineEdit;

// One exported column: its name and ADO type from the result document, its format name and
// decimals from the grid column of the same header text (looked up once).
struct ExportColumn {
    QString name;
    int type = 0;
    QString formatName;
    int decimals = 0;
    bool lookedUp = false;
    void LookUp(const CGridCtrl *grid);
    QString FormatValue(const QString &text) const;
};

class COutExcel : public QDialog {
    Q_OBJECT
public:
    explicit COutExcel(QWidget *parent = nullptr);
    ~COutExcel() override;

    void SetGrid(CGridCtrl *grid);
    int ExportSelectedOnly = 0;
    int Engine = ENGINE_EXCEL;
    // Shows a written workbook; empty: the desktop's program.
    std::function<bool(const QString &path)> OpenFile;

    int DoModal();
    void OnOK();
    void ExportAllPages();
    void ExportSelectedRows();
    // The file the last export wrote (the Temporary/ workbook or the chosen file).
    QString WrittenPath() const { return m_writtenPath; }

private:
    bool WritePage(const QString &dataXml, int startRow);
    bool OpenOutput(const QDomDocument &doc);
    bool FinishOutput();

    QPointer<CGridCtrl> m_pGrid;
    QLineEdit *m_pSheetName = nullptr;
    QComboBox *m_pEngine = nullptr;
    std::unique_ptr<CExcelApp> m_pApp;
    QList<ExportColumn> m_columns;
    QString m_dbPath;
    QString m_writtenPath;
    bool m_failed = false;
    int m_dbRow = 0;
};
