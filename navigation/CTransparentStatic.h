#pragma once
// The picture item of navigation panels: a transparent window that plays its picture, shows an
// optional caption and a tooltip, and on a click asks the main window to open its target node
// (stored as the node's name, "-" and its id).
#include "controls/CAnimatedPicture.h"
#include "data/CSerialFont.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

class CTransparentStatic : public QWidget {
    Q_OBJECT
public:
    explicit CTransparentStatic(QWidget *parent = nullptr);
    ~CTransparentStatic() override;

    // A visible child of parent at rect with a new control id; applies the font and prepares
    // the picture.
    bool CreateCtrl(const QRect &rect, QWidget *parent);
    void SetTextFont(const LOGFONTW &logFont, int colour);
    void SetTooltipText(const QString &text, bool activate);
    // Cursor 3010 (the hand) over a picture that opens a node; 0 removes it. 0 when done.
    int SetHoverCursor(int cursorId, bool repaint);
    // Gives the picture bytes to the player, attached to this window with the caption.
    void PreparePicture();
    // The window text (the caption); also the text of the player's caption window.
    void SetCaption(const QString &caption);
    QString Caption() const { return m_strCaption; }

    // The node id of TargetNode: the number after its last "-", 0 when there is none.
    static int TargetNodeId(const QString &targetNode);
    // Sends WM_BTNPRESSED for TargetNode to the main window; its answer (1 when a node opened).
    long OnClicked();

    QByteArray PictureBytes;
    QString TargetNode;
    int Page = -1;
    QString PageName;
    CSerialFont TextFont;
    int HoverCursor = 0;
    CAnimatedPicture Player;
    QString TooltipText;
    int ControlId = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_strCaption;
};
