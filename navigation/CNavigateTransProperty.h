#pragma once
// 面板图片控件设置: a picture item's caption, font, page, picture, the window it opens (only
// windows of NodeType 2, listed as "name-id") and its tooltip.
#include <QDialog>

class CTransparentStatic;
class CTransView;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CNavigateTransProperty : public QDialog {
    Q_OBJECT
public:
    CNavigateTransProperty(CTransparentStatic *item, CTransView *view, QWidget *parent = nullptr);

    int DoModal();
    void OnInitDialog();
    void OnFont();
    void OnPicture();
    void OnOK();

private:
    CTransparentStatic *m_pItem;
    CTransView *m_pView;
    QLineEdit *m_pCaption;
    QComboBox *m_pPages;
    QComboBox *m_pNodes;
    QPlainTextEdit *m_pTip;
};
