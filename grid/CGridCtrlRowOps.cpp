// Row operations of the operation column: the hover test over the icons, the tip and the run of
// an operation (pre-checks, its statement for its row, the tips and its message list).
#include "grid/CGridCtrl.h"

#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ReadOnlyWindow.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "platform/TextConvert.h"
#include "shell/CTextTipWnd.h"
#include "foundation/ActionTips.h"
#include "foundation/MessageType.h"
#include "foundation/ParamFilling.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"

#include <QCursor>
#include <QDomDocument>

QList<QRect> CGridCtrl::RowOperationIconRects(const QRect &cellRect) const
{
    // Inside the cell's one-pixel edge and its margin, each icon followed by a margin and a pixel.
    QList<QRect> icons;
    int left = cellRect.left() + 1 + m_nMargin;
    for (const GridRowOperation &op : m_RowOperations) {
        bool ok = false;
        const int image = op.IMAGENUM.toInt(&ok);
        if (!ok || !HasImage(image) || image >= m_ImageList.size()) {
            icons.append(QRect());
            continue;
        }
        icons.append(QRect(left, cellRect.top() + 1, kImageSize, kImageSize));
        left += kImageSize + m_nMargin + 1;
    }
    return icons;
}

int CGridCtrl::RowOperationAt(const QPoint &point) const
{
    const GridCellPos cell = GetCellFromPoint(point);
    QRect cellRect;
    if (!IsValid(cell) || cell.col != 0 || cell.row < 1 || !GetCellRect(cell.row, 0, &cellRect))
        return -1;
    const QList<QRect> icons = RowOperationIconRects(cellRect);
    for (qsizetype k = 0; k < icons.size(); ++k)
        if (icons.at(k).intersected(cellRect).contains(point))
            return int(k);
    return -1;
}

void CGridCtrl::OnRowOperationHover(const QPoint &point)
{
    const GridCellPos cell = GetCellFromPoint(point);
    if (cell.row == 0 && cell.col > 0) {
        viewport()->setCursor(Qt::PointingHandCursor);
        m_nHoverRow = 0;
        return;
    }
    if (!IsValid(cell) || cell.col != 0 || cell.row < 1) {
        m_nHoverOperation = -1;
        m_nHoverRow = IsValid(cell) ? cell.row : -1;
        viewport()->unsetCursor();
        return;
    }
    m_nHoverRow = cell.row;
    const int operation = RowOperationAt(point);
    if (operation < 0) {
        // Between or beside the icons nothing is hovered, so a click there runs nothing.
        if (m_nHoverOperation >= 0)
            viewport()->unsetCursor();
        m_nHoverOperation = -1;
        return;
    }
    PostMessage(this, WM_DYNSENDMESSAGE, 4, LPARAM(operation));
    viewport()->setCursor(Qt::PointingHandCursor);
    m_nHoverOperation = operation;
}

void CGridCtrl::ShowRowOperationTip(int operation)
{
    if (m_MouseMode != GMM_IDLE || operation < 0 || operation >= m_RowOperations.size())
        return;
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    const GridCellPos cell = GetCellFromPoint(point);
    QRect rect;
    if (!GetCellRect(cell.row, cell.col, &rect))
        return;
    const QRect icon = RowOperationIconRects(rect).value(operation);
    if (!icon.isEmpty())
        rect = QRect(QPoint(icon.left(), rect.top()), QPoint(icon.right(), rect.bottom()));
    const QString tip = m_RowOperations.at(operation).IMAGETIP;
    if (CTextTipWnd *window = tip.isEmpty() ? nullptr : EnsureTitleTip()) {
        window->SetFont(GetGridFont());
        window->Show(rect, tip, 0);
    }
}

void CGridCtrl::RunRowOperation(int operation)
{
    if (operation < 0 || operation >= m_RowOperations.size())
        return;
    RunRowOperationAt(operation, m_idCurrentCell.row);
}

void CGridCtrl::RunRowOperationAt(int operation, int row)
{
    const GridRowOperation op = m_RowOperations.at(operation);
    QWidget *parent = parentWidget();
    if (!RunActionTips(op.VERIFY, parent))
        return;
    bool success = true;
    if (!op.SQL.isEmpty()) {
        // The values travel beside the designer's statement; the data service puts them in for
        // its engine. Unfilled names are looked for in the designer's text: a value may hold a '?'.
        QStringList unfilled;
        const QString values = StatementValues(op.SQL, WindowValueLookup(parent), &unfilled);
        if (!unfilled.isEmpty()) {
            platform::prompt().messageBox(this, QStringLiteral("参数替换不全,命令执行退出"),
                                          QStringLiteral("警告"), platform::MB_OK);
            success = false;
        } else {
            CSendData request;
            request.Command = REQ_QUERY;
            request.Sql = op.SQL;
            request.Contents = values;
            request.PageSize = 1;
            if (ReadOnlyWindow)
                MarkFromReadOnlyWindow(request);
            CGetData reply;
            success = SendRequest(reply, request) && reply.Status == 1;
            const QString &tip = success ? op.SUCCESSTIP : op.FAILEDTIP;
            if (!tip.isEmpty())
                platform::prompt().messageBox(this, tip, QStringLiteral("提示"), platform::MB_OK);
        }
    }
    if (op.MESSAGE.isEmpty())
        return;
    QDomDocument doc;
    if (!doc.setContent(op.MESSAGE))
        return;
    QPointer<CGridCtrl> self(this);
    const ReferenceLookup rowValue = [&](const QString &name) -> std::optional<QString> {
        return self ? GetFieldValue(name, row) : QString();
    };
    for (QDomElement item = doc.documentElement().firstChildElement(QStringLiteral("ITEM")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("ITEM"))) {
        const QString receiver = item.attribute(QStringLiteral("ACCEPT"));
        const int condition = LeadingInt(item.attribute(QStringLiteral("SENDCON")));
        const int type = LeadingInt(item.attribute(QStringLiteral("MESSAGETYPE")));
        // The row's values go in in one pass over the designer's parameter, as SQL literals where
        // the receiver puts the parameter into a statement. An open-window list goes as written,
        // with the row's values beside it in Param: the window splits the list before it fills.
        const FilledText text = FillMessageParameter(item.text(), type, rowValue);
        const bool send = condition == 0 || (condition == 1 && success) || (condition == 2 && !success);
        if (!send || !self || !text.refusal.isEmpty())
            return;
        MessageArgs args;
        args.Target = receiver;
        args.Value = text.text;
        args.FromValues = text.fromValues;
        if (type == MT_OPEN_WINDOW)
            args.Param = StatementValues(text.text, [&](const QString &name) -> std::optional<QString> {
                if (!self || FindFieldColumn(name) < 0)
                    return std::nullopt;
                return GetFieldValue(name, row);
            }, nullptr);
        args.Sender = this;
        if (SendToParent(type, args) == 0)
            return;
    }
}
