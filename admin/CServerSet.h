#pragma once
// The server connection settings: stand-alone on a database of our own connection string, or a
// network client of an application server at an address and port. Written to BaseSet of
// system.ini and, for the stand-alone setting, to connect.udl; they apply at the next start.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

class CServerSet : public QDialog {
    Q_OBJECT
public:
    explicit CServerSet(QWidget *parent = nullptr);

    // Before DoModal.
    void SetTitle(const QString &title) { m_strTitle = title; }
    void SetServer(const QString &text);
    void SetSecondServer(const QString &text);
    void SetPort(const QString &text);
    // After OK.
    QString Server() const { return m_strServer; }
    QString SecondServer() const { return m_strSecondServer; }
    QString Port() const { return m_strPort; }
    QString NewConnectionString() const { return m_strNewConnection; }

    // OnInitDialog, then runs modally through the prompt; 1 (IDOK) after OK, else 0.
    int DoModal();
    void OnInitDialog();
    void ShowStandAlone();
    void ShowNetwork();
    void OnDatabaseLink();
    void OnOK();

private:
    void takeTexts();
    void showBox(const QString &text);

    QString m_strTitle;
    QString m_strServer;
    QString m_strPort;
    QString m_strSecondServer;
    QString m_strNewConnection;
    QRadioButton *m_pStandAlone;
    QRadioButton *m_pNetwork;
    QLineEdit *m_pServer;
    QLineEdit *m_pSecondServer;
    QLineEdit *m_pPort;
    QPushButton *m_pLink;
    QPushButton *m_pOk;
};
