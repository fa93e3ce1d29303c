#pragma once
// PictureBox属性设置: the property dialog of a picture control. Reads name, role, hidden flag and
// picture fitting on opening and writes them on 应用, an empty name included.
//
// Object names: "name" 控件名称, "role" 控件作为, "hidden" 控件隐藏, "keepAspect" 按图像比例显示,
// "fitWindow" 按窗口比例显示, 应用 "1", 退出 "2".
#include <QDialog>

class CDlgView;
class CPictureCh;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class CPictureProperty : public QDialog {
    Q_OBJECT
public:
    explicit CPictureProperty(CPictureCh *picture, QWidget *parent = nullptr);

    // The property command's entry: true when the dialog closed with 应用.
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    CPictureCh *m_pPicture;
    QLineEdit *m_pName;
    QComboBox *m_pRole;
    QCheckBox *m_pHidden;
    QRadioButton *m_pKeepAspect;
    QRadioButton *m_pFitWindow;
};
