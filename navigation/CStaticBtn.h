#pragma once
// One node button of the module tree: an icon by the node's type above its name. A press tells
// the navigation view (WM_ISPRESSED), which expands the path and opens the node.
#include <QFont>
#include <QPixmap>
#include <QPushButton>

class CStaticBtn : public QPushButton {
    Q_OBJECT
public:
    explicit CStaticBtn(QWidget *parent = nullptr);

    // Creates the window (visible when style has WS_VISIBLE) with the caption font: "宋体" 12 for
    // a node, "黑体" 16 for the root, whose width then fits its caption + 10.
    bool Create(const QString &caption, unsigned style, const QRect &rect, QWidget *parent, int id);
    // NodeType with the icons of its type.
    void SetNodeType(int nodeType);

    QFont CaptionFont;
    int NodeId = 0;
    int ParentId = 0;
    int Level = 0;
    int NodeType = 0;
    int ParentNodeType = -1;
    QPixmap ClosedIcon;
    QPixmap OpenIcon;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
