#include "platform/office/XlsReader.h"

#include "platform/office/CompoundFile.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

namespace office {

XlsReader::~XlsReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

bool XlsReader::open(const QString &path)
{
    if (QFileInfo(path).size() > kMaxXlsBytes) {
        m_error = QStringLiteral("文件过大，拒绝读取: %1").arg(path);
        return false;
    }
    if (freexl_open(QFile::encodeName(path).constData(), &m_handle) != FREEXL_OK) {
        m_handle = nullptr;
        m_error = QStringLiteral("不是可读取的Excel文件: %1").arg(path);
        return false;
    }
    unsigned int count = 0;
    freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name);
        m_sheetNames.append(QString::fromUtf8(name ? name : ""));
    }
    QFile file(path);
    CompoundFile container;
    QByteArray workbook;
    if (file.open(QIODevice::ReadOnly) && container.open(file.readAll())
        && container.readStream(QStringLiteral("Workbook"), &workbook))
        m_formulas = ReadBiffFormulaResults(workbook);
    return true;
}

bool XlsReader::readSheet(int index, SheetData *sheet)
{
    sheet->clear();
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (!m_handle || index < 0 || index >= m_sheetNames.size()
        || freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
        m_error = QStringLiteral("工作簿中没有第%1个工作表").arg(index + 1);
        return false;
    }
    if (rows > unsigned(kMaxSheetRows) || columns > kMaxSheetColumns) {
        m_error = QStringLiteral("工作表引用超出范围，拒绝读取");
        return false;
    }
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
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
                const bool timeOnly = value.type == FREEXL_CELL_TIME;
                sheet->set(int(r), int(c),
                           timeOnly ? SheetCell::ofDate(QDate(1899, 12, 30),
                                                        QTime::fromString(text, QStringLiteral("HH:mm:ss")), true)
                           : value.type == FREEXL_CELL_DATE
                           ? SheetCell::ofDate(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0), false)
                           : SheetCell::ofDate(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")),
                                               QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")), false));
                break;
            }
            default:
                continue;
            }
        }
    for (const FormulaCell &formula : m_formulas.value(m_sheetNames.at(index)))
        if (!sheet->cell(formula.row, formula.col)) {
            if (formula.cell.kind() == SheetCell::Text || formula.cell.kind() == SheetCell::Error)
                sheet->setText(formula.row, formula.col, formula.text, formula.cell.kind());
            else
                sheet->set(formula.row, formula.col, formula.cell);
        }
    return true;
}

} // namespace office
