#pragma once
// The server connection settings: stand-alone on a database of our own connection string, or a
// network client of an application server at an address and port. Written to BaseSet of
// system.ini and, for the stand-alone setting, to connect.udl; they apply at the next start. With
// a probe, OK first tries the address typed and says whether the server answered; the restart is
// asked for only when the settings differ from those the program runs with.
#include "data/ServerProbe.h"

#include <QDialog>

#include <functional>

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
    // How OK tries a network address (hosts: the server and the second server); without one it
    // does not try.
    using Probe = std::function<ServerProbe(const QStringList &hosts, int port)>;
    void SetProbe(Probe probe) { m_probe = std::move(probe); }
    // The caller applies the settings and tests the connection itself as soon as OK returns (the
    // login's retry): OK neither tries the address nor asks for a restart.
    void SetAppliedByCaller(bool applied) { m_appliedByCaller = applied; }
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
    // Whether the settings of the network setting differ from those the program runs with.
    bool networkChanged() const;
    void writeNetwork();
    // Closes with OK, telling the restart when one is needed.
    void finish(bool restart);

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
    Probe m_probe;
    bool m_appliedByCaller = false;
};
