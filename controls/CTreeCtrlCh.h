#pragma once
// The data-bound tree of designed windows (control kind 21): the records of one self-referencing
// table under a fixed root node, loaded one level at a time as nodes expand; selecting a node
// sends the window a list of messages; a context menu adds a child record, edits a record or
// deletes a record with everything below it, through designed pop-up windows.
#include "controls/DataReplyDocument.h"
#include "platform/WinTypes.h"

#include <QIcon>
#include <QVariant>
#include <QList>
#include <QString>
#include <QTreeWidget>

#include <functional>

class CGetData;
class CSendData;
struct RecordRow;
class QMenu;

class CTreeCtrlCh : public QTreeWidget {
    Q_OBJECT
public:
    // Context menu commands.
    enum { ID_DATATREE_ADD_CHILD = 32890, ID_DATATREE_DELETE = 32891, ID_DATATREE_EDIT = 32893 };

    explicit CTreeCtrlCh(QWidget *parent = nullptr);
    ~CTreeCtrlCh() override;

    // Creates the tree in parent at rect, inserts the root and loads the first level (also when
    // loading fails). False only when there is no parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);
    // 0: the window is created without loading its first level (a design shown without data).
    int LoadOnCreate = 1;
    // Designer only: creates the window shown even when the hidden flag is set.
    bool CreateVisible(QWidget *parent, const QRect &rect);

    // Deletes every item and inserts the root node (number 0); empties the node and column tables.
    QTreeWidgetItem *InsertRootNode();
    // Loads the children of item with the condition (empty: the item's own level condition).
    void LoadChildNodes(QTreeWidgetItem *item, const QString &condition = QString());
    // The level condition of an item's children: parent-ID field = the item's ID value, the value
    // an SQL literal (the root: '' for a text parent-ID field, else 0).
    QString ChildCondition(QTreeWidgetItem *item) const;
    // The value of a field in the record of a node; empty when there is none.
    QString NodeFieldValue(const QTreeWidgetItem *item, const QString &field) const;
    // The key-value list of a node's values (text values quoted, apostrophes doubled).
    QString NodeKeyValueList(const QList<DataReplyCell> &nodeData) const;
    // Rebuilds the tree with condition as the first level's condition.
    void RebuildTree(const QString &condition);
    // The context menu commands; the selected node is the one they act on.
    void OnAddChild();
    void OnDeleteNode();
    void OnEditNode();
    // The context menu with its items greyed by the rights; null when all three are denied.
    // The caller owns the menu.
    QMenu *BuildContextMenu();

    // The node number an item carries (0 the root, -1 the "..." placeholder).
    static int NodeNumber(const QTreeWidgetItem *item);
    QTreeWidgetItem *RootItem() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }

    // Opens a designed window modally on a model id, with *record as its result text; answers
    // IDOK when it was confirmed, with its result in *record. Set by the window builder.
    std::function<int(QWidget *owner, int modelId, QString *record)> OpenWindow;

    // Design values, loaded by the window builder before CreateCtrl.
    QString Name;                 // Str1
    QString DataCommand;          // Str2: statement with a filter macro for the level condition
    QString DataListName;         // Str3: table written by add, edit and delete
    QString RootNodeName;         // Str4
    QString AutoIDField;          // Str5: the ID field
    QString ParentIDField;        // Str6
    QString NodeNameField;        // Str7
    QString KeyFields;            // Str8: joined by ";"
    QString AddDlgName;           // Str9: window name, "-", model id
    QString EditDlgName;          // Str10
    QString MessageQueue;         // Str11: sent when a node is selected
    QString AutoField;            // Str12
    QString AutoFieldRegulation;  // Str13
    int AutoIDFieldType = 0;      // Int5: ADO type of the ID field
    int ParentIDFieldType = 0;    // Int6
    int Hidden = 0;               // Ext1
    int ROnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    // The rights of the window's module, beside the tree's own: its window sets them when it opens
    // and again when the user's rights change while it is open.
    bool WindowReadOnly = false;
    bool WindowNoAdd = false;
    bool WindowNoDelete = false;
    int WindowId = -1;            // the model id of the window holding the tree
    int m_nControlId = 0;

    const QList<DataReplyColumn> &Columns() const { return m_Columns; }

protected:
    bool event(QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    void onSocketReturn(int tag, const CGetData *reply);
    void onSelectionChanged(QTreeWidgetItem *current);
    void onExpanding(QTreeWidgetItem *item);
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &text,
                             QList<DataReplyCell> &&record = {});
    // A reply row's values of the column table's columns, and its node text.
    QList<DataReplyCell> nodeDataFromCells(const QList<DataReplyCell> &cells, QString *text) const;
    // The same, taking the row's cells when they are the column table's in its order.
    QList<DataReplyCell> nodeDataFromCells(QList<DataReplyCell> &&cells, QString *text) const;
    int columnType(const QString &name) const;
    // The CONTENTS document of a record's values, one ITEM per column of the column table it
    // has; with a parent value, first the parent-ID field's ITEM (the column itself is skipped).
    // The record document of the window's values for the tree's columns; with stored, only the
    // values that differ from it.
    QString recordContents(const QList<DataReplyCell> &values, const QString *parentValue,
                           const QList<DataReplyCell> *stored = nullptr) const;
    // Sends an add or update and reads the stored record of the reply; false when the request
    // failed, did not succeed or its document does not parse.
    bool sendRecordRequest(CSendData &request, QList<RecordRow> *rows);
    int selectedNode() const;
    // The record a node carries; null for an item that is not a node of this tree.
    static QList<DataReplyCell> *nodeRecord(QTreeWidgetItem *item);
    static const QList<DataReplyCell> *nodeRecord(const QTreeWidgetItem *item);
    void refuse(const QString &text);
    // False, after saying why, when a right or the tree's read-only state forbids adding or
    // deleting a node; a tree a right hid or disabled refuses without a word.
    bool mayWrite(bool refused, const QString &refusal);
    // A read-only tree's record requests go out marked, for the data service to refuse.
    void markReadOnly(CSendData &request) const;

    QVariant m_NodeIcon; // every node's picture
    QList<DataReplyColumn> m_Columns;
    int m_nNodeCounter = 0;
};
