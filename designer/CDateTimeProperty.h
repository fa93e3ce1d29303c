#pragma once
// DateTime属性设置: the property dialog of a date-time picker. Reads the picker's members on
// opening; 应用 refuses an empty name and otherwise writes them, every message row with an empty
// EXPRESSIONPAR.
//
// Object names: "1010" 控件名称, "1026" 显示格式, "1012" 控件作为, "1016" 初始值允许为空,
// "1039" 控件隐藏, "1040" 前排保存, the message list "1000" with "1002"-"1004", 应用 "1", 退出 "2".
#include <QDialog>

class BehaviourListPanel;
class CDateTimeCtrlCh;
class CDlgView;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CDateTimeProperty : public QDialog {
    Q_OBJECT
public:
    CDateTimeProperty(CDateTimeCtrlCh *picker, CDlgView *view, QWidget *parent = nullptr);

    // The property command's entry: true when the dialog closed with 应用.
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    CDateTimeCtrlCh *m_pPicker;
    QLineEdit *m_pName;
    QComboBox *m_pFormat;
    QComboBox *m_pRole;
    QCheckBox *m_pStartNull;
    QCheckBox *m_pHidden;
    QCheckBox *m_pSaveFirst;
    BehaviourListPanel *m_pMessages;
};
