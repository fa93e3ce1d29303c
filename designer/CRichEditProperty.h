#pragma once
// RichEdit属性设置: the property dialog of a multi-line text. Reads name, empty-value flag, role
// and hidden flag on opening and writes them on 应用, an empty name included.
//
// Object names: "name" 控件名称, "allowNull" 允许为空, "role" 控件作为, "hidden" 隐藏, 应用 "1",
// 退出 "2".
#include <QDialog>

class CDlgView;
class CRichEditCh;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CRichEditProperty : public QDialog {
    Q_OBJECT
public:
    explicit CRichEditProperty(CRichEditCh *edit, QWidget *parent = nullptr);

    // The property command's entry: true when the dialog closed with 应用.
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    CRichEditCh *m_pEdit;
    QLineEdit *m_pName;
    QCheckBox *m_pAllowNull;
    QComboBox *m_pRole;
    QCheckBox *m_pHidden;
};
