#pragma once
// CheckListBox属性: the property dialog of a checked list. Reads name, item source, role and the
// two flags on opening; 确定 refuses an empty name and otherwise writes them.
//
// Object names: "1010" 控件名称, "1011" 列表选项, "1023" 控件作为, "1039" 控件隐藏, "1040" 前排保存,
// 确定 "1", 取消 "2".
#include <QDialog>

class CCheckListBoxCh;
class CDlgView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CCheckListBoxProperty : public QDialog {
    Q_OBJECT
public:
    explicit CCheckListBoxProperty(CCheckListBoxCh *list, QWidget *parent = nullptr);

    // The property command's entry: true when the dialog closed with 确定.
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    CCheckListBoxCh *m_pList;
    QLineEdit *m_pName;
    QPlainTextEdit *m_pSource;
    QComboBox *m_pRole;
    QCheckBox *m_pHidden;
    QCheckBox *m_pSaveFirst;
};
