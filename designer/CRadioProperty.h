#pragma once
// Radio属性设置: the property dialog of a radio button. Reads the button's members on opening and
// writes them on 应用 (the caption on the canvas is not refreshed); every written message row
// carries an empty EXPRESSIONPAR.
//
// Object names: "name" 控件名称, "caption" 显示标题, "defaultState" 默认, the message list "1000"
// with "1002"-"1004", 应用 "1", 退出 "2".
#include <QDialog>

class BehaviourListPanel;
class CDlgView;
class CRadioBtn;
class QComboBox;
class QLineEdit;

class CRadioProperty : public QDialog {
    Q_OBJECT
public:
    CRadioProperty(CRadioBtn *button, CDlgView *view, QWidget *parent = nullptr);

    // The property command's entry: true when the dialog closed with 应用.
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    CRadioBtn *m_pButton;
    QLineEdit *m_pName;
    QLineEdit *m_pCaption;
    QComboBox *m_pDefault;
    BehaviourListPanel *m_pMessages;
};
