#pragma once
// The navigation view, the navigation pane of the main window. Its first update runs the login;
// then it shows the module tree (one node button per row of table model, joined by connector
// lines) or the department's navigation panel over a background picture. Dragging the background
// pans the tree; twenty clicks with Ctrl held ask the main window for the model conversion.
#include "foundation/UserFunctionNode.h"
#include "platform/WinTypes.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class CDlgFile1;
class CMainFrame;
class QLabel;
struct StoredPanel;
class CStaticBtn;
class QScrollBar;
class CTransStatic;

class CLumoView : public QWidget {
    Q_OBJECT
public:
    static constexpr int ID_CONVERT_MODEL = 32908;
    static constexpr unsigned kRootStyle = 0x40000002;
    static constexpr unsigned kNodeStyle = 0x50800100;
    static constexpr unsigned kConnectorStyle = 0x5000000D;
    static constexpr int kChildPitch = 80;   // horizontal distance of two children
    static constexpr int kChildWidth = 60;
    static constexpr int kRowGap = 20;       // from a parent's bottom to its children's top

    // frame: the main frame holding the rights tree and the navigation-panel name; may be null.
    explicit CLumoView(CMainFrame *frame = nullptr, QWidget *parent = nullptr);
    ~CLumoView() override;

    // The first update: runs the login modally. False when it did not end with OK; the caller
    // then ends the program with exit code 0 before showing anything. On success posts the
    // start message, loads the background and records the main window in g_hMainWnd.
    bool OnInitialUpdate();
    // The start message: the module tree, then the main frame's start step.
    LRESULT OnStartView(WPARAM wParam, LPARAM lParam);
    LRESULT OnRefreshView(WPARAM wParam, LPARAM lParam);
    LRESULT OnIsPressed(WPARAM wParam, LPARAM lParam);

    void ClearView();
    void LoadModuleTree();
    // The department's navigation panel (the frame's panel name, else the first panel), read
    // through the program's database connection: the start page, the every-page items and the
    // buttons; other pages are made when they are first shown.
    void LoadNavigatePanel();
    // Shows the items of CurrentPage and the every-page items, hides the others; loads the page's
    // items when none of them exists yet.
    void ShowPageItems();
    void LoadNavigatePage();
    // A page button's click (lParam the page).
    LRESULT OnRefreshTransparentWindow(WPARAM wParam, LPARAM lParam);
    // Command 32778 after the picture was replaced: the background read again and repainted.
    void ReloadBackground();
    // The scrollable size (MM_TEXT); scroll bars appear where the view is smaller.
    void SetScrollSizes(const QSize &total);
    QSize ScrollSize() const { return m_scrollSize; }
    QPoint ScrollPosition() const;
    // The view-switch command: the module tree when the panel is shown, else the panel.
    void ToggleView();
    // What the view says in place of a panel it cannot show (the step that is missing); empty
    // while it says nothing.
    QString HintText() const;
    void LayoutChildren(CStaticBtn *node);
    void DrawConnectors(CStaticBtn *node);
    void DrawPathConnectors(CStaticBtn *node);
    void ShowPath(CStaticBtn *node);
    // Destroys the connector windows, last first; all of them, or all but the root's.
    void RemoveConnectors(bool all);
    void PanTree(int dx, int dy);
    bool LoadBackground();
    // The node button of a model id (not the root), or null.
    CStaticBtn *FindNodeButton(int nodeId) const;
    // A node took a new type (a design saved or pasted onto it): its button's icons and the
    // type of its entry in the user's rights tree, so that it opens by the new type at once.
    // The button, or null when the view has none of that id.
    CStaticBtn *NodeTypeChanged(int nodeId, int type);

    // Tree editing, posted by the node buttons' menu (wParam the button, lParam its NodeId).
    LRESULT OnInsertNode(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeleteNode(WPARAM wParam, LPARAM lParam);
    LRESULT OnCopyNode(WPARAM wParam, LPARAM lParam);
    LRESULT OnPasteNode(WPARAM wParam, LPARAM lParam);
    // wParam a node id, lParam a QString * that takes the node's NodeType (root included).
    LRESULT OnGetParentNodeType(WPARAM wParam, LPARAM lParam);
    // After an edit whose reply was lost (it may be stored or not): the tree reads its nodes again,
    // so that it shows what is stored, opened down to the children of the node (the root when the
    // tree no longer has it).
    void ReadTreeAgain(int openedNode);
    // The ids of the node's subtree, children's subtrees first and the node last, joined by
    // ";"; every node of it is marked NodeType -2 (its type before goes to *previousTypes).
    QString CollectSubtreeIds(CStaticBtn *node, QList<QPair<CStaticBtn *, int>> *previousTypes);

    int CtrlHeld = 0;
    int CtrlClickCount = 0;
    int ViewMode = 1;
    QList<QWidget *> PanelItems;
    QList<CTransStatic *> Connectors;
    QList<CStaticBtn *> NodeButtons;
    int CurrentPage = 0;
    QImage Background;
    int BackgroundLoaded = 0;
    QRect BackgroundRect;
    int Dragging = 0;
    QPoint DragPoint;
    int CopiedNodeId = 0;

    // The number of the view's private start message.
    static UINT StartViewMessage();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The logged-in user's rights tree (the frame's; empty without a frame).
    const UserFunctionTree &rightsTree() const;
    void drawOwnConnector(CStaticBtn *node);
    CStaticBtn *parentButton(const CStaticBtn *node) const;
    // The node and its parents upwards, nearest first, while keep(button) holds; it ends at a
    // missing parent or where the chain comes back to a button already in it (a ParentID cycle).
    QList<CStaticBtn *> pathUp(CStaticBtn *node,
                               const std::function<bool(const CStaticBtn *)> &keep) const;
    // LayoutChildren with the ids of the nodes above: a node is not laid out below itself.
    void layoutChildren(CStaticBtn *node, QSet<int> &path);

    // The panel's offset that centres it in the view (0 where it is larger).
    QPoint panelOffset(const CDlgFile1 &root) const;
    // The department's panel through the program's connection; null without one.
    StoredPanel readStoredPanel() const;
    std::unique_ptr<CDlgFile1> readPanel() const;
    void showHint(const QString &text);
    void placeHint();
    // Makes the wanted items of the panel; returns the extent of all its items in the view.
    QSize createPanelItems(const CDlgFile1 &root,
                           const std::function<bool(const CDlgFile1 &)> &wanted);
    // Scroll sizes and background rectangle of a panel extent (the item edges, at least 100).
    void applyPanelExtent(const QSize &extent);
    int navigatePage() const;
    void setNavigatePage(int page);
    void updateScrollBars();
    void scrollTo(const QPoint &position);

    CMainFrame *m_pFrame;
    QSize m_scrollSize{100, 100};
    QPoint m_scrollPos;
    QScrollBar *m_pHorz = nullptr;
    QScrollBar *m_pVert = nullptr;
    int m_nOwnPage = 0; // the page kept when there is no frame
    QLabel *m_pHint = nullptr;
    int m_nPagePanelId = -1; // the panel whose page the frame keeps
};
