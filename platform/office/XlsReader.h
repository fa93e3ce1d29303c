#pragma once
// Reads .xls (BIFF) workbooks through FreeXL: sheet names and each sheet's values, with dates
// as FreeXL tells them by the cell's format and the workbook's date mode. FreeXL skips formula
// cells; their stored results are read from the workbook stream and merged in.
#include "platform/office/BiffFormulaResults.h"
#include "platform/office/SheetData.h"

namespace office {

// FreeXL holds a whole workbook in memory: larger files are refused.
constexpr qint64 kMaxXlsBytes = qint64(256) * 1024 * 1024;

class XlsReader : public WorkbookReader {
public:
    ~XlsReader() override;
    bool open(const QString &path);
    QStringList sheetNames() const override { return m_sheetNames; }
    bool readSheet(int index, SheetData *sheet) override;
    QString errorText() const override { return m_error; }

private:
    const void *m_handle = nullptr;
    QStringList m_sheetNames;
    QHash<QString, QList<FormulaCell>> m_formulas; // by sheet name
    QString m_error;
};

} // namespace office
