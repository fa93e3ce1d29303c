#pragma once
// Reads .xls workbooks: sheet names and each sheet's values. A workbook of Excel 97 and later
// (BIFF8, nearly every .xls) is read from its compound file's "Workbook" stream (BiffWorkbook);
// one of the formats before it (Excel 5.0/95) through FreeXL, which gives dates as texts of whole
// seconds and leaves formula cells out. A damaged or cut container, or a stream that cannot be
// read whole, is refused with the reason.
#include "platform/office/BiffWorkbook.h"
#include "platform/office/SheetData.h"

#include <memory>

namespace office {

// The whole file is read into memory: larger files are refused.
constexpr qint64 kMaxXlsBytes = qint64(256) * 1024 * 1024;

class XlsReader : public WorkbookReader {
public:
    ~XlsReader() override;
    bool open(const QString &path);
    QStringList sheetNames() const override { return m_sheetNames; }
    bool readSheet(int index, SheetData *sheet) override;
    QString errorText() const override { return m_error; }

private:
    bool fail(const QString &text);
    bool openWithFreeXl(const QString &path);
    bool readSheetWithFreeXl(int index, SheetData *sheet);

    std::unique_ptr<BiffWorkbook> m_workbook; // BIFF8
    const void *m_handle = nullptr;           // FreeXL, the formats before it
    QStringList m_sheetNames;
    QString m_error;
};

} // namespace office
