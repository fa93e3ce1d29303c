#pragma once
// 采集表格属性设置: the property dialog of a data-collection list (kind 22). Name, the three
// restrictions and the message list sent when the selected row changes are written on "确定";
// the column buttons act on the live control at once (its column table and its column
// document), mark the design modified and stay when the dialog is cancelled.
// Object names: the dialog "351"; "name"; the column list "fields" with "addColumn",
// "editColumn", "deleteColumn"; "readOnly", "noAdd", "noDelete"; the message list "messages"
// with "addMessage", "editMessage", "deleteMessage"; "确定" "1", "取消" "2".
#include "controls/CSelfListCtrl.h"

#include <QDialog>
#include <QList>

class BehaviourListPanel;
class CDlgView;
class QCheckBox;
class QLineEdit;
class QListWidget;

// The column document of a column table: root Data, one COL per column with FieldText,
// FieldWidth, ColType and SelStr; no columns give an empty Data.
QString SelfListColumnDocument(const QList<SelfListColumn> &columns);

class CListCtrlProperty : public QDialog {
    Q_OBJECT
public:
    CListCtrlProperty(CSelfListCtrl *list, CDlgView *view, QWidget *parent = nullptr);

    // The property command's entry: true when closed with OK.
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    void OnAddColumn();
    void OnEditColumn();
    void OnDeleteColumn();
    void OnOK();

    BehaviourListPanel *Messages() const { return m_pMessages; }

private:
    void listColumns();
    // After a column change: the control's column document follows its table at once.
    void columnsChanged();
    int selectedColumn() const;

    CSelfListCtrl *m_pListCtrl;
    CDlgView *m_pView;
    QLineEdit *m_pName;
    QListWidget *m_pFields;
    QCheckBox *m_pReadOnly;
    QCheckBox *m_pNoAdd;
    QCheckBox *m_pNoDelete;
    BehaviourListPanel *m_pMessages;
};
