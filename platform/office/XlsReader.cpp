/*
 * Opens an .xls file and copies one sheet at a time into a SheetData, by a route that open settles
 * once. The container is checked first; a BIFF8 stream then goes to m_workbook, while a container
 * without such a stream is handed to FreeXL by path. readSheet follows m_workbook when it is set
 * and the FreeXL handle otherwise, so open must have succeeded before it. Both routes fill
 * m_sheetNames, and refusals leave their reason in m_error through fail.
 */
#include "platform/office/XlsReader.h"

#include "platform/office/CompoundFile.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <optional>

namespace office {

XlsReader::~XlsReader()
{
    // The handle stays null for a BIFF8 workbook, which never reaches FreeXL.
    if (m_handle)
        freexl_close(m_handle);
}

// Returns false so that a caller can record the reason and refuse in one statement.
bool XlsReader::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool XlsReader::open(const QString &path)
{
    // Checked before readAll, so that an oversized file is never brought into memory.
    if (QFileInfo(path).size() > kMaxXlsBytes)
        return fail(QStringLiteral("文件过大，拒绝读取: %1").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文件: %1").arg(path));
    CompoundFile container;
    if (!container.open(file.readAll()))
        return fail(QStringLiteral("不是可读取的Excel文件(文件已损坏或不完整): %1").arg(path));
    file.close();
    // A workbook stream that is there but cannot be read whole (a file cut short) is refused,
    // never read in part.
    QByteArray stream;
    if (container.streamNames().contains(QStringLiteral("Workbook"), Qt::CaseInsensitive)) {
        if (!container.readStream(QStringLiteral("Workbook"), &stream))
            return fail(QStringLiteral("工作簿的数据不完整(文件被截断或已损坏)，拒绝读取: %1").arg(path));
        if (BiffWorkbook::IsBiff8(stream)) {
            m_workbook = std::make_unique<BiffWorkbook>();
            if (!m_workbook->open(std::move(stream)))
                return fail(m_workbook->errorText() + QStringLiteral(": ") + path);
            m_sheetNames = m_workbook->sheetNames();
            return true;
        }
    }
    return openWithFreeXl(path);
}

bool XlsReader::readSheet(int index, SheetData *sheet)
{
    if (!m_workbook)
        return readSheetWithFreeXl(index, sheet);
    if (m_workbook->readSheet(index, sheet))
        return true;
    // errorText() reads m_error alone, so the workbook's reason is copied there.
    return fail(m_workbook->errorText());
}

// Leaves the handle open on success, because readSheetWithFreeXl reads cells through it until the
// destructor closes it.
bool XlsReader::openWithFreeXl(const QString &path)
{
    // FreeXL may say it opened a workbook it could not read and give no handle.
    if (freexl_open(QFile::encodeName(path).constData(), &m_handle) != FREEXL_OK || !m_handle) {
        m_handle = nullptr;
        return fail(QStringLiteral("不是可读取的Excel文件: %1").arg(path));
    }
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return fail(QStringLiteral("不是可读取的Excel文件: %1").arg(path));
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        // The result is not checked: name stays null on failure and an empty name is appended,
        // which keeps list positions equal to FreeXL's sheet indexes.
        freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name);
        m_sheetNames.append(QString::fromUtf8(name ? name : ""));
    }
    return true;
}

namespace {

// FreeXL's text of a date cell ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "HH:mm:ss") as a cell; the
// time of day may be 24:00:00 where FreeXL rounded the last half second of a day up to it, which
// is the next day's midnight (a time alone keeps its last second). Null for a text it is not.
std::optional<SheetCell> freeXlDateCell(const QString &text, int type)
{
    QDate day(1899, 12, 30);
    QString time = text;
    if (type != FREEXL_CELL_TIME) {
        day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        // Skips the ten characters of the date and the separator after them.
        time = type == FREEXL_CELL_DATE ? QStringLiteral("00:00:00") : text.mid(11);
    }
    const QStringList parts = time.split(u':');
    bool ok[3] = {false, false, false};
    // value() gives an empty string for a missing part, whose toInt fails, so short texts are
    // refused below without an index out of range.
    const int h = parts.value(0).toInt(&ok[0]), m = parts.value(1).toInt(&ok[1]), s = parts.value(2).toInt(&ok[2]);
    if (!day.isValid() || parts.size() != 3 || !ok[0] || !ok[1] || !ok[2] || m > 59 || s > 59 || h > 24
        || (h == 24 && (m || s)))
        return std::nullopt;
    // "1999-12-31 24:00:00" becomes 2000-01-01 at 0 milliseconds.
    if (h == 24 && type != FREEXL_CELL_TIME)
        return SheetCell::ofDate(day.addDays(1), 0, false);
    // 13:05:09 gives 47,109 seconds; a lone 24:00:00 gives 86,399, which keeps the milliseconds
    // within what ofDate takes.
    const int seconds = h == 24 ? 86399 : h * 3600 + m * 60 + s;
    return SheetCell::ofDate(day, seconds * 1000, type == FREEXL_CELL_TIME);
}

} // namespace

bool XlsReader::readSheetWithFreeXl(int index, SheetData *sheet)
{
    sheet->clear();
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The index is checked before it is narrowed to unsigned short. Selecting comes before asking
    // for dimensions, since FreeXL answers that call and the cell reads below for the active
    // worksheet.
    if (!m_handle || index < 0 || index >= m_sheetNames.size()
        || freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
        return fail(QStringLiteral("工作簿中没有第%1个工作表").arg(index + 1));
    if (rows > unsigned(kMaxSheetRows) || columns > kMaxSheetColumns)
        return fail(QStringLiteral("工作表引用超出范围，拒绝读取"));
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            // A cell FreeXL cannot give is left absent; it does not fail the sheet.
            if (freexl_get_cell_value(m_handle, r, c, &value) != FREEXL_OK)
                continue;
            switch (value.type) {
            case FREEXL_CELL_INT:
                sheet->set(int(r), int(c), SheetCell::ofNumber(value.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                sheet->set(int(r), int(c), SheetCell::ofNumber(value.value.double_value));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                sheet->setText(int(r), int(c), QString::fromUtf8(value.value.text_value));
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                const QString text = QString::fromUtf8(value.value.text_value);
                const std::optional<SheetCell> date = freeXlDateCell(text, value.type);
                if (!date) {
                    // One unreadable date refuses the whole sheet, so the cells already set are
                    // dropped too.
                    sheet->clear();
                    return fail(QStringLiteral("工作表单元格 %1 的日期值 %2 不是有效的日期，拒绝读取")
                                    .arg(CellReferenceText(int(r), int(c)), text));
                }
                sheet->set(int(r), int(c), *date);
                break;
            }
            default:
                // Goes on to the next column: empty cells and other types store nothing and do not
                // widen the sheet's used range.
                continue;
            }
        }
    return true;
}

} // namespace office
