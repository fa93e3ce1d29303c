#pragma once
// SelectBox属性设置: the property dialog of a drop-down list. Reads the list's members on opening
// and writes them on 应用; the look of the live list does not change. The message list is written
// without EXPRESSIONPAR.
//
// Object names: "source" item source, "name" 控件名称, "style" 控件风格, "defaultItem" 默认选项,
// "role" 控件作为, "hidden" 控件隐藏, "saveFirst" 前排保存, "allowNull" 允许为空,
// "sendOnAssign" 赋值发消息, the message list "1000" with "1002"-"1004", 应用 "1", 退出 "2".
#include <QDialog>

class BehaviourListPanel;
class CDlgView;
class CListBoxCh;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CSelectProperty : public QDialog {
    Q_OBJECT
public:
    CSelectProperty(CListBoxCh *list, CDlgView *view, QWidget *parent = nullptr);

    // The property command's entry: true when the dialog closed with 应用.
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    CListBoxCh *m_pList;
    QPlainTextEdit *m_pSource;
    QLineEdit *m_pName;
    QComboBox *m_pStyle;
    QLineEdit *m_pDefault;
    QComboBox *m_pRole;
    QCheckBox *m_pHidden;
    QCheckBox *m_pSaveFirst;
    QCheckBox *m_pAllowNull;
    QCheckBox *m_pSendOnAssign;
    BehaviourListPanel *m_pMessages;
};
