#pragma once
// One tile of the icon table: an owner-drawn button showing a reply row's icon with its title
// beneath. It keeps the row's values for its click messages, its right-click menu and their
// conditions; in the table's design mode it is dragged to a new place with the mouse.
#include "controls/COwnerButton.h"
#include "foundation/SafeLiteral.h"
#include "data/CSerialFont.h"
#include "platform/WinTypes.h"

#include <QPoint>
#include <QString>
#include <QStringList>

class CIconView;

class CImgButton : public COwnerButton {
    Q_OBJECT
public:
    explicit CImgButton(CIconView *view);

    // Creates the tile in its view's canvas at rect, or at the stored position ("x|y"; a text
    // without "|" gives x 0 and y the whole text). False only without a view.
    virtual bool CreateCtrl(const QRect &rect, QWidget *canvas);

    // The tile's value of a field: from its row, else asked from the panel; empty otherwise.
    QString GetFieldValue(const QString &name) const;
    // Runs each ITEM of a message list with the tile's values in its parameters and conditions.
    void RunMessageList(const QString &list);
    // Sends one message to the panel by its send condition (0 always, 1 when the condition holds,
    // 2 when it does not); the result of the send, 1 when a condition held it back.
    LRESULT RunMessage(const QString &receiver, int type, int sendCondition,
                       const QString &parameter, const QString &condition);
    // The right-click menu of the view's menu list, items greyed by their ShowCon; null without
    // items. The caller owns it; each action's data is its item number.
    QMenu *BuildMenu();
    // Runs the menu item numbered k.
    void RunMenuItem(int k);

    CSerialFont m_Font;
    QStringList m_Fields;   // "name=value" per column of the row
    QString m_strCaption;
    QString m_strPosition;  // "x|y" or empty
    int m_nDrag = 0;
    int m_nPressed = 0;
    QPoint m_ptLast;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    // The tile's values (GetFieldValue) for the "?name" references of its texts.
    ReferenceLookup fieldValues() const;
    QWidget *panel() const;

    CIconView *m_pView;
};
