#pragma once
// The about box (dialog 100 "关于我们"): version, rights notice, company name, web address as a
// link, telephone number and the program icon, from section BaseSet of system.ini.
#include <QDialog>

class CLinkLabel;
class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget *parent = nullptr);
    CLinkLabel *Link() const { return m_pLink; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool OnInitDialog();
    QLabel *addStatic(int id, int x, int y, int width, int height);

    QLabel *m_pVersion = nullptr;
    QLabel *m_pCopyRight = nullptr;
    QLabel *m_pCompany = nullptr;
    CLinkLabel *m_pLink = nullptr;
    QLabel *m_pTel = nullptr;
};
