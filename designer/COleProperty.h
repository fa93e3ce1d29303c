#pragma once
// OLE属性设置: the property dialog of an attached-document control. Reads name, role and hidden
// flag on opening and writes them on 应用, an empty name included.
//
// Object names: "name" 控件名称, "role" 控件作为, "hidden" 控件隐藏, 应用 "1", 退出 "2".
#include <QDialog>

class CDlgView;
class COleContainer;
class QCheckBox;
class QComboBox;
class QLineEdit;

class COleProperty : public QDialog {
    Q_OBJECT
public:
    explicit COleProperty(COleContainer *container, QWidget *parent = nullptr);

    // The property command's entry: true when the dialog closed with 应用.
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    COleContainer *m_pContainer;
    QLineEdit *m_pName;
    QComboBox *m_pRole;
    QCheckBox *m_pHidden;
};
