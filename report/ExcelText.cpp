#include "report/ExcelText.h"

#include "foundation/NumberText.h"
#include "platform/office/XlsReader.h"
#include "platform/office/XlsxReader.h"

#include <QFile>

QString ColumnLetters(int column)
{
    QString name;
    if (column / 26 >= 1 && column / 26 <= 26)
        name += QChar(u'A' + column / 26 - 1);
    name += QChar(u'A' + column % 26);
    return name;
}

QString ColumnNumberOfLetters(const QString &letters)
{
    auto number = [](QChar c) { return c >= u'A' && c <= u'Z' ? c.unicode() - u'A' + 1 : 0; };
    if (letters.size() == 1 && number(letters.at(0)))
        return QString::number(number(letters.at(0)));
    if (letters.size() == 2 && number(letters.at(0)) && number(letters.at(1)))
        return QString::number(26 * number(letters.at(0)) + number(letters.at(1)));
    return QString();
}

QString ExcelCellText(const office::SheetCell *cell)
{
    if (!cell)
        return QString();
    switch (cell->kind) {
    case office::SheetCell::Number:
        return QString::number(cell->number, 'g', 15);
    case office::SheetCell::Date:
        if (cell->timeOnly)
            return cell->date.toString(QStringLiteral("hh:mm:ss"));
        return cell->date.toString(cell->date.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd")
                                                                   : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return cell->text;
    }
}

QString DbCellText(const office::SheetCell *cell)
{
    if (!cell)
        return QString();
    switch (cell->kind) {
    case office::SheetCell::Number:
        return FormatDecimal(cell->number, 6);
    case office::SheetCell::Date:
        return cell->date.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return cell->text;
    }
}

std::unique_ptr<office::WorkbookReader> OpenWorkbookFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件: %1").arg(path);
        return nullptr;
    }
    const QByteArray magic = file.read(4);
    file.close();
    if (magic.startsWith("PK")) {
        auto reader = std::make_unique<office::XlsxReader>();
        if (!reader->open(path)) {
            *error = reader->errorText();
            return nullptr;
        }
        return reader;
    }
    // An OLE compound file: a BIFF workbook.
    if (magic == QByteArray::fromHex("d0cf11e0")) {
        auto reader = std::make_unique<office::XlsReader>();
        if (!reader->open(path)) {
            *error = reader->errorText();
            return nullptr;
        }
        return reader;
    }
    *error = QStringLiteral("不是可读取的Excel文件: %1").arg(path);
    return nullptr;
}
