#pragma once
// The workbook the Excel engine of the import and export works on: kept in memory, read from a
// file given as the template, and, when made visible, written to Temporary/ and opened with the
// desktop's program for spreadsheets. Rows and columns of the cell calls are 1-based.
#include "platform/office/SheetData.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace office {
class XlsxWriter;
}

class CExcelApp {
public:
    // openFile shows a written workbook to the user; empty: the desktop's program.
    explicit CExcelApp(std::function<bool(const QString &path)> openFile = {});
    // A visible workbook is written and opened here, as the running application would keep it.
    ~CExcelApp();
    CExcelApp(const CExcelApp &) = delete;
    CExcelApp &operator=(const CExcelApp &) = delete;

    // 1: the wrapper works (there is no outside program to fail to start).
    int OK = 1;

    // An empty text makes a blank workbook with "Sheet1"; a file is read, never written. 0, with
    // ErrorText, when the file cannot be read.
    int AddWorkbook(const QString &templatePath);
    int GetSheetCount() const { return int(m_sheets.size()); }
    QString GetSheetName(int n) const;
    bool SelectSheetByName(const QString &name);
    bool SelectSheetByIndex(int n);
    int SetCellText(int row, int column, const QString &text);
    QString GetCellText(int row, int column);
    const office::SheetCell *GetCell(int row, int column);
    // The current sheet's cells as read (null for a sheet being written), ready for lookups from
    // several threads at once (SheetData::cellAt; 0-based rows and columns).
    const office::SheetData *ReadCells();
    // The used range of the current sheet, from A1.
    int GetUsedRowCount();
    int GetUsedColumnCount();
    // Copies the current sheet after sheet n; the copy becomes the active sheet.
    int CopySheetAfter(int n);
    // The active sheet becomes the current one.
    void UseActiveSheet() { m_current = m_active; }
    // Names the current sheet; false, with ErrorText, for a name a sheet cannot have.
    bool SetSheetName(const QString &name);
    void SetVisible(bool visible) { m_visible = visible; }
    // Writes the workbook as .xlsx.
    bool SaveAs(const QString &path);
    // Starts writing the workbook to path now: the sheets so far, then the current sheet, whose
    // later cells go straight to the file (rows ascending). EndStream completes the file.
    bool StreamTo(const QString &path);
    bool EndStream();
    // Closes the workbook without writing it.
    void Quit();
    QString ErrorText() const { return m_error; }

    // Where a visible workbook goes: Temporary/<first sheet name>-<n>.xlsx in the program folder.
    static QString NextTemporaryPath(const QString &stem);

private:
    // A sheet read from the file keeps its cells as read; a sheet of a new workbook keeps the
    // texts written into it row by row (exports write densely, and fast).
    struct Sheet {
        QString name;
        bool loaded = true;
        office::SheetData cells;
        bool written = false;
        std::vector<std::vector<QString>> texts;
        int columns = 0;
    };
    Sheet *current();

    bool writeSheet(office::XlsxWriter &writer, int index);

    std::function<bool(const QString &)> m_openFile;
    std::unique_ptr<office::XlsxWriter> m_stream;
    int m_streamRow = 0;
    std::unique_ptr<office::WorkbookReader> m_reader;
    std::vector<Sheet> m_sheets;
    int m_current = -1;
    int m_active = -1;
    bool m_visible = false;
    QString m_error;
};
