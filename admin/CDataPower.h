#pragma once
// 数据权限设置: the data-right conditions of one control as a tree under the control's name.
// "插入条件" adds the condition chosen in the combos (field, a comparison its type allows, a
// value) under the selected item; "删除条件" removes an item with its sub-conditions; items can be
// dragged under others. Box 1011 shows the SQL condition the tree stands for; OK hands back the
// tree as the data-right text.
#include "admin/DataRightText.h"

#include <QDialog>
#include <QHash>

class CTreeCtr;
class QComboBox;
class QMenu;
class QPlainTextEdit;
class QTreeWidgetItem;

class CDataPower : public QDialog {
    Q_OBJECT
public:
    explicit CDataPower(QWidget *parent = nullptr);

    QString CtrlName;      // input
    QString DataRight;     // input, and the result after OK
    QString FieldList;     // input: Contents of ITEM column names with their ADO TYPE

    int DoModal();
    void OnInitDialog();
    void OnFieldChange();
    void OnInsertCondition();
    void OnDeleteCondition();
    void OnTreeSelChange(QTreeWidgetItem *item);
    void OnOK();

    CTreeCtr *Tree() const { return m_pTree; }
    // The SQL of the tree as it stands (box 1011).
    QString ConditionText() const;

private:
    void loadConditions(const QList<DataRightNode> &nodes, QTreeWidgetItem *parent);
    QTreeWidgetItem *addItem(QTreeWidgetItem *parent, const DataRightNode &node);
    QList<DataRightNode> nodesOf(QTreeWidgetItem *parent) const;
    void showCondition();

    CTreeCtr *m_pTree;
    QComboBox *m_pField;
    QComboBox *m_pSymbol;
    QComboBox *m_pValue;
    QPlainTextEdit *m_pStatement;
    QMenu *m_pMenu;
    QHash<QString, int> m_fieldTypes;
    QHash<int, DataRightNode> m_conditions; // by item key; an item without one groups only
    int m_nLastKey = 0; // keys keep counting, never reused
};
