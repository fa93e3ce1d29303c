#pragma once
// GroupBox属性设置: the property dialog of a group frame. Reads name, caption, value kind and the
// two flags on opening and writes them on 应用, an empty name included; the frame on the canvas
// keeps its look.
//
// Object names: "name" 控件名称, "caption" 窗口标题, "valType" 取值类型, "hidden" 控件隐藏,
// "saveFirst" 前排保存, 应用 "1", 退出 "2".
#include <QDialog>

class CDlgView;
class CGroupBox;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CGroupProperty : public QDialog {
    Q_OBJECT
public:
    explicit CGroupProperty(CGroupBox *group, QWidget *parent = nullptr);

    // The property command's entry: true when the dialog closed with 应用.
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    CGroupBox *m_pGroup;
    QLineEdit *m_pName;
    QLineEdit *m_pCaption;
    QComboBox *m_pValType;
    QCheckBox *m_pHidden;
    QCheckBox *m_pSaveFirst;
};
