/*
 * Shows a picture with an optional caption and opens a module when clicked. CreateCtrl places the
 * widget and hands the picture bytes to Player through PreparePicture; painting then lets Player
 * draw first and adds the caption itself when Player has no caption window. A left click takes the
 * node id from the end of TargetNode and sends it to the main window.
 */
#include "navigation/CTransparentStatic.h"

#include "controls/ControlContract.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"
#include "platform/Messages.h"
#include "shell/TextStyle.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

CTransparentStatic::CTransparentStatic(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CTransparentStatic"));
    setAttribute(Qt::WA_TranslucentBackground);
    LOGFONTW lf = TextFont.GetLogFont();
    lf.SetFaceName(QStringLiteral("宋体"));
    // A negative height asks for the character height, here 14, rather than the height of the
    // whole line cell.
    lf.lfHeight = -14;
    lf.lfWeight = 500;
    TextFont.SetLogFont(lf);
}

CTransparentStatic::~CTransparentStatic()
{
    // Player was attached to this widget, so it is detached while the widget still exists.
    Player.Detach();
}

bool CTransparentStatic::CreateCtrl(const QRect &rect, QWidget *parent)
{
    if (!PlaceControl(this, parent, rect, &ControlId))
        return false;
    setFont(FontFromSerialFont(TextFont));
    show();
    PreparePicture();
    return true;
}

void CTransparentStatic::SetTextFont(const LOGFONTW &logFont, int colour)
{
    TextFont.SetLogFont(logFont);
    TextFont.SetColor(colour);
    setFont(FontFromSerialFont(TextFont));
    // The caption window is a label with its own font and palette, so a change must be passed on
    // to it.
    if (QLabel *caption = Player.CaptionWindow()) {
        caption->setFont(font());
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, ColorFromColorRef(colour));
        caption->setPalette(palette);
    }
    update();
}

void CTransparentStatic::SetTooltipText(const QString &text, bool activate)
{
    TooltipText = text;
    setToolTip(activate ? text : QString());
}

int CTransparentStatic::SetHoverCursor(int cursorId, bool repaint)
{
    HoverCursor = cursorId;
    // Zero returns to the inherited cursor; any other id gives the same pointing hand.
    if (cursorId == 0)
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor); // cursor 3010
    if (repaint)
        update();
    return 0;
}

void CTransparentStatic::PreparePicture()
{
    if (PictureBytes.isEmpty() || !parentWidget())
        return;
    // Detaching first lets this run again for new bytes, a new caption or a new font.
    Player.Detach();
    Player.Attach(this, m_strCaption, font());
    Player.LoadFromBuffer(PictureBytes);
    Player.DrawMode = CAnimatedPicture::DrawDirect;
    Player.HorizontalAlign = CAnimatedPicture::AlignStart;
    Player.VerticalAlign = CAnimatedPicture::AlignStart;
    Player.Invalidate();
    update();
}

void CTransparentStatic::SetCaption(const QString &caption)
{
    m_strCaption = caption;
    setWindowTitle(caption);
    update();
}

// "A-B-12" gives 12; text without a dash or with no number after the last one gives 0. The result
// is never negative, as the part read holds no dash.
int CTransparentStatic::TargetNodeId(const QString &targetNode)
{
    // Read after the last "-": a node name may itself hold "-".
    const qsizetype dash = targetNode.lastIndexOf(QLatin1Char('-'));
    if (dash < 0)
        return 0;
    bool ok = false;
    const int id = targetNode.mid(dash + 1).trimmed().toInt(&ok);
    return ok ? id : 0;
}

long CTransparentStatic::OnClicked()
{
    // A picture without a target opens nothing; one with a target follows the module tree's rule
    // (a module the user was not granted is refused with the tree's message, or opened
    // read-only for a designer) and opens the node by its show type.
    const int nodeId = TargetNodeId(TargetNode);
    if (nodeId <= 0)
        return 0;
    // The request lives on the stack, which works because SendMessage returns only after the
    // message is handled; the receiver must not keep the pointer.
    OpenModuleRequest request{this, nodeId, true};
    return long(SendMessage(g_hMainWnd, WM_BTNPRESSED, 0, LPARAM(&request)));
}

void CTransparentStatic::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Player.Draw(painter, rect());
    // With a picture the caption is the player's caption line over the bottom.
    if (m_strCaption.isEmpty() || Player.CaptionWindow())
        return;
    painter.setFont(font());
    painter.setPen(ColorFromColorRef(TextFont.GetColor()));
    const QFontMetrics metrics(font());
    // A caption that fits the width is centred on one line; a longer one wraps from the top left.
    if (metrics.horizontalAdvance(m_strCaption) <= width())
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_strCaption);
    else
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_strCaption);
}

void CTransparentStatic::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the widget cancels the click. In the designer items let the mouse through,
    // so no module opens there.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OnClicked();
    QWidget::mouseReleaseEvent(event);
}

void CTransparentStatic::resizeEvent(QResizeEvent *event)
{
    // No layout manages the label, so it is resized by hand.
    if (QLabel *caption = Player.CaptionWindow())
        caption->setGeometry(rect());
    QWidget::resizeEvent(event);
}
