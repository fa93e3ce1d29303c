#pragma once
// CheckBox属性设置: the property dialog of a check box. Reads the box's members on opening; 应用
// refuses an empty name, caption, checked or unchecked text (in that order, nothing written) and
// otherwise writes them, every message row with an empty EXPRESSIONPAR.
//
// Object names: "1010" 控件名称, "1013" 显示标题, "1027" 控件作为, "1016" 控件隐藏, "1017" 前排保存,
// "1011" 选定字符串, "1012" 不选字符串, "1026" 默认状态, the message list "1000" with
// "1002"-"1004", 应用 "1", 退出 "2".
#include <QDialog>

class BehaviourListPanel;
class CCheckButton;
class CDlgView;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CCheckProperty : public QDialog {
    Q_OBJECT
public:
    CCheckProperty(CCheckButton *box, CDlgView *view, QWidget *parent = nullptr);

    // The property command's entry: true when the dialog closed with 应用.
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    CCheckButton *m_pBox;
    QLineEdit *m_pName;
    QLineEdit *m_pCaption;
    QComboBox *m_pRole;
    QCheckBox *m_pHidden;
    QCheckBox *m_pSaveFirst;
    QLineEdit *m_pChecked;
    QLineEdit *m_pUnchecked;
    QComboBox *m_pDefault;
    BehaviourListPanel *m_pMessages;
};
