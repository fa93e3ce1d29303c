#include "platform/office/XlsxWriter.h"
#include "platform/office/XlsxEscapes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>

#include <cstdio>

namespace office {

QString SheetNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("工作表名称不能为空");
    if (name.size() > 31)
        return QStringLiteral("工作表名称不能超过31个字符");
    for (const QChar c : name)
        if (QStringView(u"[]:*?/\\").contains(c))
            return QStringLiteral("工作表名称不能含有 []:*?/\\ 这些字符");
    return QString();
}

XlsxWriter::XlsxWriter(const QString &path) : m_path(path)
{
    // A unique name beside the target, so the rename stays on one file system.
    QTemporaryFile part(QFileInfo(path).absolutePath() + QStringLiteral("/.xlsx-part-XXXXXX"));
    part.setAutoRemove(false);
    if (!part.open()) {
        m_error = QStringLiteral("创建文件失败!");
        return;
    }
    m_partPath = part.fileName();
    part.close();
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    m_workbook = workbook_new_opt(QFile::encodeName(m_partPath).constData(), &options);
    if (!m_workbook) {
        m_error = QStringLiteral("创建文件失败!");
        QFile::remove(m_partPath);
        return;
    }
    m_textFormat = workbook_add_format(m_workbook);
    format_set_num_format(m_textFormat, "@");
}

XlsxWriter::~XlsxWriter()
{
    if (m_workbook) {
        // Unfinished: nothing reaches the target.
        workbook_close(m_workbook);
        QFile::remove(m_partPath);
    }
}

bool XlsxWriter::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool XlsxWriter::addSheet(const QString &name)
{
    if (!m_workbook)
        return false;
    const QString problem = SheetNameProblem(name);
    if (!problem.isEmpty())
        return fail(problem);
    const QByteArray utf8 = name.toUtf8();
    if (workbook_validate_sheet_name(m_workbook, utf8.constData()) != LXW_NO_ERROR)
        return fail(QStringLiteral("工作表名称无效或重复: %1").arg(name));
    m_sheet = workbook_add_worksheet(m_workbook, utf8.constData());
    if (!m_sheet)
        return fail(QStringLiteral("无法增加工作表: %1").arg(name));
    m_sheets.push_back(m_sheet);
    m_lastColumns.push_back(-1);
    return true;
}

bool XlsxWriter::writeText(int row, int col, const QString &text)
{
    if (!m_sheet)
        return fail(QStringLiteral("没有工作表"));
    // A cell holds at most 32,767 characters; a longer text is refused by its cell, not cut.
    const qsizetype characters = std::count_if(text.cbegin(), text.cend(), [](QChar c) { return !c.isLowSurrogate(); });
    if (characters > kMaxCellCharacters)
        return fail(QStringLiteral("写入数据失败! 第%1行第%2列的文字有%3个字符，超过工作表单元格的上限%4个字符")
                        .arg(row + 1).arg(col + 1).arg(characters).arg(kMaxCellCharacters));
    const lxw_error error = worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col),
                                                   ProtectXlsxEscapes(text).toUtf8().constData(), m_textFormat);
    if (error != LXW_NO_ERROR)
        return fail(QStringLiteral("写入数据失败! 第%1行第%2列: %3")
                        .arg(row + 1).arg(col + 1).arg(QString::fromUtf8(lxw_strerror(error))));
    m_lastColumns.back() = std::max(m_lastColumns.back(), col);
    return true;
}

bool XlsxWriter::close()
{
    if (!m_workbook)
        return fail(m_error.isEmpty() ? QStringLiteral("创建文件失败!") : m_error);
    // Empty cells of the columns written take the text format too; only those, as a formatted
    // column counts in the size the sheet declares (a reader may trust it and pad every row).
    // Set last: a column format present while the rows are written slows every cell write down
    // by half.
    for (std::size_t i = 0; i < m_sheets.size(); ++i)
        if (m_lastColumns[i] >= 0)
            worksheet_set_column(m_sheets[i], 0, lxw_col_t(m_lastColumns[i]), LXW_DEF_COL_WIDTH, m_textFormat);
    const lxw_error error = workbook_close(m_workbook);
    m_workbook = nullptr;
    if (error != LXW_NO_ERROR) {
        QFile::remove(m_partPath);
        return fail(QStringLiteral("写入文件失败! %1").arg(QString::fromUtf8(lxw_strerror(error))));
    }
    if (std::rename(QFile::encodeName(m_partPath).constData(), QFile::encodeName(m_path).constData()) != 0) {
        QFile::remove(m_partPath);
        return fail(QStringLiteral("写入文件失败! %1").arg(m_path));
    }
    // The temporary file was made private; the workbook reads like any other file.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

} // namespace office
