#pragma once
// OutWord参数设置: the editor of a button's Word parameter document. A tree holds one "Grid" item
// per GRID element under the root "Word", nested as the document nests them; the item shown is
// edited in the boxes beside it: its source (a control of the window or an SQL text), template,
// master-detail pairs, the exported fields with their bookmarks, fill or split, and the focus
// row. OK writes the tree back as GRID elements with their six attributes only.
#include "designer/records/NodeDesignReader.h"

#include <QDialog>
#include <QList>
#include <QString>

class CTreeCtr;
class QCheckBox;
class QDomElement;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QXmlStreamWriter;

// One GRID of the document as the editor holds it.
struct WordGridItem {
    QString CTRL;
    QString DOT;
    QString FIELD;
    QString Related;
    int Focus = 0;
    int SPLIT = 0;
};

class COutWordPar : public QDialog {
    Q_OBJECT
public:
    // The tree's context-menu commands.
    enum Command { ID_ADD_CHILD = 32890, ID_DELETE_NODE = 32891, ID_EDIT_NODE = 32893 };

    explicit COutWordPar(QWidget *parent = nullptr);

    // The document, in and out (out only on OK).
    QString ParamText;
    // The designed window whose window and grid sources a CTRL name stands for.
    NodeDesign Window;

    int DoModal();
    void OnInitDialog();
    // The tree's selection moved to item: pending typing goes to the item shown so far, then item
    // is shown (nothing for the root).
    void OnTreeSelChanging(QTreeWidgetItem *item);
    // Lists the fields of a source (a window or grid name, or an SQL text) in the field list.
    void ListSourceFields(const QString &ctrl);
    void OnAddChild();
    void OnDeleteNode();
    void OnOK();

    CTreeCtr *Tree() const { return m_pTree; }
    QTreeWidget *FieldList() const { return m_pFields; }
    const QList<WordGridItem> &Items() const { return m_items; }
    int CurrentIndex() const { return m_nCurrent; }

private:
    void LoadGridItems(const QDomElement &parent, QTreeWidgetItem *parentItem);
    void WriteGridItems(QXmlStreamWriter &writer, const QTreeWidgetItem *parentItem) const;
    WordGridItem *current();
    // The boxes typed in and not yet taken: each stored as its focus loss would store it.
    void CommitPendingEdits();
    void OnSourceEdited();
    void OnTemplateEdited();
    void OnRelatedEdited();
    void OnBookmarkEdited();
    void OnFieldRowChanged(QTreeWidgetItem *row);
    void OnMarkClicked();
    // Rebuilds FIELD of the item shown from the marked rows of the field list.
    void BuildFieldList();

    QList<WordGridItem> m_items;
    int m_nCurrent = -1;
    bool m_bSourceChanged = false;
    bool m_bTemplateChanged = false;
    bool m_bRelatedChanged = false;
    bool m_bBookmarkChanged = false;

    CTreeCtr *m_pTree = nullptr;
    QMenu *m_pMenu = nullptr;
    QLineEdit *m_pSource = nullptr;   // 1010
    QLineEdit *m_pTemplate = nullptr; // 1011
    QLineEdit *m_pRelated = nullptr;  // 1014
    QTreeWidget *m_pFields = nullptr; // 1000
    QCheckBox *m_pMark = nullptr;     // 1017
    QLineEdit *m_pField = nullptr;    // 1019
    QLineEdit *m_pBookmark = nullptr; // 1020
    QRadioButton *m_pFill = nullptr;  // 1012
    QRadioButton *m_pSplit = nullptr; // 1013
    QCheckBox *m_pFocus = nullptr;    // 1016
};

// The one call of the message editor's "参数编辑" button for "导出Word": edits the parameter text
// over the designed window's sources. True with the edited document in *parameter on OK; false,
// *parameter unchanged, on cancel.
bool EditWordParameters(QWidget *parent, const NodeDesign &window, QString *parameter);
