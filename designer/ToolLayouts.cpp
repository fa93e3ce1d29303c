/*
 * Plans the controls that composite tools place, without creating any widget. Each plan function
 * starts at a given point and returns a list of entries holding kind, rectangle, name and a
 * function that fills the control's record. Small builders for labels and the page list are shared
 * between the plans, and SingleMessageList writes the message XML stored with buttons and page
 * lists. FieldImportPlan also uses FieldControlKind to choose a control for each field type.
 */
#include "designer/ToolLayouts.h"

#include "controls/CListBoxCh.h"
#include "data/CDlgFile1.h"
#include "foundation/ControlKinds.h"
#include "foundation/MessageType.h"
#include "shell/ResourceIcons.h"

#include <QBuffer>
#include <QImage>
#include <QXmlStreamWriter>

namespace {

constexpr int kSunken = 1;

PlannedControl label(const QRect &rect, const QString &caption, bool sunken = false,
                     const QString &name = QString())
{
    // The caption is captured by value because the function outlives this call. A label that is
    // not sunken leaves Int6 untouched.
    return {CK_STATIC, rect, name, [caption, sunken](CDlgFile1 &r) {
                r.Str2 = caption;
                if (sunken)
                    r.Int6 = kSunken;
            }};
}

// The list is named after names.currentPage and passes that same name as the message parameter, so
// the two have to stay equal for the grid to be told the right control.
PlannedControl pageList(const QRect &rect, const GridRecordNames &names)
{
    const QString messages = SingleMessageList(names.grid, MT_GOTO_PAGE, names.currentPage);
    return {CK_LISTBOX, rect, names.currentPage, [messages](CDlgFile1 &r) {
                r.Int6 = CListBoxCh::DropList;
                r.Str3 = messages;
            }};
}

// The .ico bytes of one of the program's own icons at 32 x 32.
QByteArray iconBytes(int id)
{
    const QPixmap pixmap = ResourcePixmap(id, 32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open before the image is written to it. A missing icon or a failed ICO
    // write gives empty bytes, and the plan goes on with those.
    if (pixmap.isNull() || !buffer.open(QIODevice::WriteOnly)
        || !pixmap.toImage().save(&buffer, "ICO"))
        return QByteArray();
    return bytes;
}

} // namespace

// Writes a Contents element with one ITEM and no XML declaration. The stream writer escapes quotes
// and ampersands in the receiver and the parameter, so both can be passed as they are.
QString SingleMessageList(const QString &accept, int messageType, const QString &parameter)
{
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("Contents"));
    w.writeStartElement(QStringLiteral("ITEM"));
    w.writeAttribute(QStringLiteral("ACCEPT"), accept);
    w.writeAttribute(QStringLiteral("SENDCON"), QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("MESSAGETYPE"), QString::number(messageType));
    w.writeAttribute(QStringLiteral("MESSAGEPAR"), parameter);
    w.writeEndElement();
    w.writeEndElement();
    return text;
}

QList<PlannedControl> OkCancelPlan(const QPoint &at, const QString &windowName)
{
    // Capturing by reference is fine here because the lambda is used only within this call; the
    // inner function is returned and therefore holds copies.
    auto button = [&](int dx, const char *name, const QString &caption, int message) {
        const QString messages = SingleMessageList(windowName, message);
        return PlannedControl{CK_BUTTON, QRect(at + QPoint(dx, 0), QSize(100, 20)),
                              QString::fromLatin1(name), [caption, messages](CDlgFile1 &r) {
                                  r.Str2 = caption;
                                  r.Str8 = messages;
                              }};
    };
    // The offset of 100 equals the button width, so the two buttons touch: from x 10, OK starts at
    // 10 and cancel at 110.
    return {button(0, "IDOK", QStringLiteral("确定"), MT_OK),
            button(100, "IDCANCEL", QStringLiteral("取消"), MT_CANCEL)};
}

QList<PlannedControl> RecordCountPlan(const QPoint &at, const GridRecordNames &names)
{
    QList<PlannedControl> plan;
    int x = at.x();
    // Hands out the next rectangle of the row and moves x past it, so the order of the calls below
    // is the order on screen. The page list, after widths 70, 30, 30, 30 and 70, starts 230 to the
    // right of the start point.
    auto next = [&](int width) {
        const QRect rect(x, at.y(), width, 20);
        x += width;
        return rect;
    };
    plan << label(next(70), QStringLiteral("共有记录数:"));
    plan << label(next(30), QString(), true, names.recordCount);
    plan << label(next(30), QStringLiteral("分为"));
    plan << label(next(30), QString(), true, names.pageCount);
    plan << label(next(70), QStringLiteral("页,当前为第"));
    plan << pageList(next(60), names);
    plan << label(next(20), QStringLiteral("页"));
    return plan;
}

QList<PlannedControl> PageButtonPlan(const QPoint &at, const GridRecordNames &names)
{
    struct PageButton {
        int dx;
        const char *tip;
        int icon;
        int message;
    };
    // The offsets leave room for the page list: the second button ends at 38 + 35 = 73, the list
    // covers 80 to 140 and the third button starts at 145.
    const PageButton buttons[] = {
        {0, "首页", 422, MT_FIRST_PAGE},
        {38, "向前", 423, MT_PAGE_UP},
        {145, "向后", 418, MT_PAGE_DOWN},
        {183, "尾页", 419, MT_LAST_PAGE},
    };
    QList<PlannedControl> plan;
    for (const PageButton &b : buttons) {
        const QString tip = QString::fromUtf8(b.tip);
        const QString messages = SingleMessageList(names.grid, b.message, names.currentPage);
        const QByteArray icon = iconBytes(b.icon);
        plan << PlannedControl{CK_BUTTON, QRect(at + QPoint(b.dx, 0), QSize(35, 25)), QString(),
                               [tip, messages, icon](CDlgFile1 &r) {
                                   r.Str2.clear();
                                   r.Int6 = 0; // icon on the left
                                   r.Int7 = 1; // tiled
                                   r.Str9 = tip;
                                   r.Str8 = messages;
                                   r.Blob1 = icon;
                               }};
        // Puts the page list into the plan right after the second button, which is recognised by
        // its offset; a change of that offset in the table has to be made here too.
        if (b.dx == 38)
            plan << pageList(QRect(at + QPoint(80, 5), QSize(60, 25)), names);
    }
    return plan;
}

// Lays out sums and then averages in one row, each item as a caption followed by a sunken field
// that carries the item's name. With price-2;qty the names are price and qty: price takes 13 * 5 =
// 65 for its caption and 50 for its field, so qty starts 115 further right.
QList<PlannedControl> SumAveragePlan(const QPoint &at, const SumAverageLists &lists)
{
    QList<PlannedControl> plan;
    int x = at.x();
    for (const QString &list : {lists.sums, lists.averages})
        for (const QString &item : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Keeps the part before the first hyphen; an item that begins with a hyphen has no
            // name and takes up no space.
            const QString name = item.section(QLatin1Char('-'), 0, 0);
            if (name.isEmpty())
                continue;
            const int width = 13 * int(name.size());
            plan << label(QRect(x, at.y(), width, 20), name);
            plan << label(QRect(x + width, at.y(), 50, 20), QString(), true, name);
            x += width + 50;
        }
    return plan;
}

int FieldControlKind(int adoType)
{
    if ((adoType >= 2 && adoType <= 6) || (adoType >= 16 && adoType <= 21)
        || (adoType >= 129 && adoType <= 131) || (adoType >= 200 && adoType <= 203))
        return CK_EDIT;
    if (adoType == 7 || (adoType >= 133 && adoType <= 135))
        return CK_DATETIME;
    if (adoType == 11)
        return CK_CHECK;
    if (adoType == 128 || adoType == 204 || adoType == 205)
        return CK_PICTURE;
    // A type outside the ranges above comes back unchanged, and the caller reads that number as a
    // control kind.
    return adoType;
}

QList<PlannedControl> FieldImportPlan(const QPoint &at, const FieldImport &import)
{
    QList<PlannedControl> plan;
    // At least one column, since the wrapping below divides by this number.
    const int columns = qMax(import.columns, 1);
    const int rowStep = import.controlSize.height() + import.verticalGap;
    // One cell: an optional caption label, then the control; returns the next cell's left.
    auto cell = [&](int x, int y, const QString &caption, int kind, const QString &name) {
        if (import.captions) {
            plan << label(QRect(QPoint(x, y), import.captionSize), caption);
            x += import.captionSize.width() + import.horizontalGap;
        }
        const QRect rect(QPoint(x, y), import.controlSize);
        // A static field shows its name as text and gets no control name. Kinds other than these
        // four add no control, yet the cell still takes up its width, so the following cells stay
        // aligned.
        if (kind == CK_STATIC)
            plan << label(rect, name);
        else if (kind == CK_EDIT || kind == CK_CHECK || kind == CK_DATETIME)
            plan << PlannedControl{kind, rect, name, {}};
        // With captions 60 wide, controls 100 wide and a gap of 5, a cell at x 10 has its control
        // at 75 and the next cell at 180.
        return x + import.controlSize.width() + import.horizontalGap;
    };
    // Leads 0 and 1 both place one cell per imported field; lead 2 ignores the fields and draws an
    // empty grid; other values give an empty plan.
    if (import.lead == 0 || import.lead == 1) {
        int x = at.x();
        int y = at.y();
        for (qsizetype i = 0; i < import.fields.size(); ++i) {
            // Starts a new row after each full set of columns: with 3 columns, fields 3 and 6 go
            // back to the left edge. The test for i > 0 keeps the first field on the first row.
            if (i > 0 && i % columns == 0) {
                x = at.x();
                y += rowStep;
            }
            const FieldImport::Field &field = import.fields[i];
            x = cell(x, y, field.name, FieldControlKind(field.type), field.name);
        }
    } else if (import.lead == 2) {
        // Adds rows times columns unnamed edits, with a fixed caption text where captions are
        // wanted; a row count of 0 or less adds nothing.
        for (int row = 0; row < import.rows; ++row) {
            int x = at.x();
            for (int column = 0; column < columns; ++column)
                x = cell(x, at.y() + row * rowStep, QStringLiteral("静态框"), CK_EDIT, QString());
        }
    }
    return plan;
}
