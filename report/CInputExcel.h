#pragma once
// The spreadsheet import of a data grid ("导入EXCEL"): the user picks a workbook (.xlsx or
// .xls), a sheet, whether its first row holds titles, a sheet column per writable grid column and
// the engine; the rows go to the data service in one REQ_IMPORT_ROWS request (to lumo-server in
// parts, data/ImportUpload), stored all or nothing. The sheet is read and the rows stored on a worker thread that the dialog owns, while
// the dialog shows how far it has come and the window stays responsive.
#include "platform/WorkerThreads.h"
#include "report/SheetImport.h"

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
class QLabel;
class QLineEdit;
class QProgressBar;

class CInputExcel : public QDialog {
    Q_OBJECT
public:
    explicit CInputExcel(QWidget *parent = nullptr);
    // Waits for an import under way.
    ~CInputExcel() override;

    void SetGrid(CGridCtrl *grid);
    int DoModal();

    int Engine = ENGINE_DATABASE;

    void OnInitDialog();
    void OnBrowse();
    void OnSheetChanged();
    void OnHeaderToggled();
    void OnEngineChanged(int index);
    // Checks the choices and starts the import on the worker; it ends in ImportEnded.
    void OnOK();
    // Whether an import is under way (the dialog then takes no other choice and stays open).
    bool IsImporting() const { return m_importing; }
    // The import document of the last import (tests read it).
    QString LastDocument() const;

    void reject() override;

private:
    // What the worker's import came to.
    struct ImportOutcome {
        SheetImportRead read;
        bool sent = false;
        bool stored = false;
        // The reply of the request that stores the rows was lost: they may be stored.
        bool unknown = false;
        // Why the rows were not stored, or why their outcome is unknown (the reply's message).
        QString reason;
    };
    void ListSheets();
    void ListColumns(const QStringList &names, bool byName);
    void ListColumnsExcel();
    void ListColumnsDb();
    void EmptyMapping();
    // Pairs of (grid field, chosen sheet column) for the rows whose choice is not empty.
    QList<QPair<QString, QString>> ChosenColumns() const;
    // On the worker: reads the sheet and sends the rows, marked when the grid's window was opened
    // read-only.
    // progress(read, total) while the sheet is read, upload(sent, total) while the rows go to the
    // server in parts.
    static ImportOutcome RunImport(const SheetImportChoice &choice, const QString &table, const QString &keyField,
                                   bool fromReadOnlyWindow, const std::function<void(int, int)> &progress,
                                   const std::function<void(int, int)> &upload);
    void ShowProgress(int read, int total);
    void ShowUpload(int sent, int total);
    void ImportEnded(const ImportOutcome &outcome);
    void SetImporting(bool importing);
    void Box(const QString &text, const QString &caption);
    // A workbook or sheet that cannot be read: one box with its path and the reason.
    void ShowUnreadable(const QString &reason);

    QPointer<CGridCtrl> m_pGrid;
    QLineEdit *m_pPath = nullptr;
    QComboBox *m_pSheets = nullptr;
    QCheckBox *m_pTitled = nullptr;
    QComboBox *m_pEngine = nullptr;
    CEditListCtrl *m_pList = nullptr;
    QLabel *m_pProgressText = nullptr;
    QProgressBar *m_pProgress = nullptr;
    std::shared_ptr<const ImportTable> m_lastRows;
    // The mapping rows of columns the engine numbers when left empty: offered, paired by name
    // only (never by position with a sheet column of other data).
    QList<bool> m_numberedRows;
    bool m_importing = false;
    // The box of the chosen workbook that cannot be read (empty when it was read): 确定 shows it
    // again instead of asking for a sheet the workbook never listed.
    QString m_unreadable;
    platform::WorkerThreads m_worker;
};
