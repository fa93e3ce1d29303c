#pragma once
// One node button of the module tree: an icon by the node's type above its name. A press tells
// the navigation view (WM_ISPRESSED), which expands the path and opens the node; a right press
// opens the editing menu (menu 133), whose items are enabled by the node's type, its parent's
// and the design right.
#include <QFont>
#include <QPixmap>
#include <QPushButton>

class QMenu;

class CStaticBtn : public QPushButton {
    Q_OBJECT
public:
    explicit CStaticBtn(QWidget *parent = nullptr);

    // Creates the window (visible when style has WS_VISIBLE) with the caption font: "宋体" 12 for
    // a node, "黑体" 16 for the root, whose width then fits its caption + 10.
    bool Create(const QString &caption, unsigned style, const QRect &rect, QWidget *parent, int id);
    // NodeType with the icons of its type.
    void SetNodeType(int nodeType);

    // Commands of the editing menu.
    static constexpr int ID_INSERT_CHILD = 32775;
    static constexpr int ID_COPY_NODE = 32939;
    static constexpr int ID_PASTE_NODE = 32940;
    static constexpr int ID_DELETE_NODE = 32796;
    static constexpr int ID_RENAME = 32851;
    static constexpr int ID_DESIGN_WINDOW = 32784;
    static constexpr int ID_DESIGN_REPORT = 32840;

    // The editing menu with its items enabled as the node allows (asks the view for the
    // parent's type first when the node is plain and does not know it yet); the caller owns it.
    QMenu *BuildContextMenu();
    // Shows the editing menu at the cursor and runs the chosen command.
    void OnRButtonDown();
    // Runs a command of the editing menu.
    void OnCommand(int id);
    // Insert, delete, copy and paste are posted to the view (wParam the button, lParam NodeId).
    void OnInsertChild();
    void OnDeleteNode();
    void OnCopyNode();
    void OnPasteNode();
    // Asks for a new name and renames the node.
    void OnRename();
    // Opens the window designer on the node (through the installed opener), which offers the
    // window types by the node's and its parent's types.
    void OnDesignWindow();
    void OnDesignReport();

    QFont CaptionFont;
    int NodeId = 0;
    int ParentId = 0;
    int Level = 0;
    int NodeType = 0;
    int ParentNodeType = -1;
    QPixmap ClosedIcon;
    QPixmap OpenIcon;

protected:
    // ParentNodeType from the view, when the button does not know it yet.
    void learnParentNodeType();
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
