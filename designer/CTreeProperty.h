#pragma once
// 树形结构属性: the property dialog of a data-bound tree (kind 21). Fields and windows are chosen
// from lists: the columns of the data source (asked with the condition "1=2" put into its filter
// placeholder) and the data-collection windows below the designed window. Everything is written
// on "确定"; a list without a selection leaves its member as it was, and the key fields stay as
// they were while the columns of the data source could not be learned.
// Object names: the dialog "348"; "name", "rootName", "hidden", "sql", "table", "addDialog",
// "editDialog", "key1" to "key4", "idField", "parentIdField", "nodeNameField", "autoField",
// "autoRule"; the message list "messages" with "addMessage", "editMessage", "deleteMessage";
// "确定" "1", "取消" "2".
#include <QDialog>

class BehaviourListPanel;
class CDlgView;
class CTreeCtrlCh;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CTreeProperty : public QDialog {
    Q_OBJECT
public:
    CTreeProperty(CTreeCtrlCh *tree, CDlgView *view, QWidget *parent = nullptr);

    // The property command's entry: true when closed with OK.
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    // The data source text lost the focus: after a change the field lists are filled again and
    // take the tree's stored choices.
    void OnSqlLeft();
    void OnOK();

    BehaviourListPanel *Messages() const { return m_pMessages; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillFieldLists();
    void selectStoredFields();
    QString keyFields() const;

    CTreeCtrlCh *m_pTree;
    CDlgView *m_pView;
    bool m_bSqlChanged = false;
    bool m_bColumnsKnown = false;
    QLineEdit *m_pName;
    QLineEdit *m_pRootName;
    QCheckBox *m_pHidden;
    QPlainTextEdit *m_pSql;
    QLineEdit *m_pTable;
    QComboBox *m_pAddDialog;
    QComboBox *m_pEditDialog;
    QComboBox *m_pKeys[4];
    QComboBox *m_pIdField;
    QComboBox *m_pParentIdField;
    QComboBox *m_pNodeNameField;
    QComboBox *m_pAutoField;
    QPlainTextEdit *m_pAutoRule;
    BehaviourListPanel *m_pMessages;
};
