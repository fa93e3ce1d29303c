#pragma once
// Our connection dialog: a database server (PostgreSQL, stored in the "SQL Server" form) with a
// login, or a database file (SQLite, stored in the "Access" form). Test opens the string with a
// 5-second time-out; OK keeps it only when it opens.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;

class CDataLink : public QDialog {
    Q_OBJECT
public:
    enum Engine { EngineServer = 0, EngineFile = 1 };
    static constexpr int kTimeoutSeconds = 5;

    explicit CDataLink(QWidget *parent = nullptr);

    // Before DoModal.
    void SetServer(const QString &server) { m_strServer = server; }
    void SetDatabase(const QString &database) { m_strDatabase = database; }
    void SetDatabaseLock(int lock) { m_nDatabaseLock = lock; }
    void SetEngine(Engine engine);
    // The server engine for a stored "SQL Server" string, else the file engine.
    void SetEngineFromConnection(const QString &connectionString);

    // After OK.
    QString ConnectionString() const { return m_strConnection; }
    QString Database() const { return m_strDatabase; }
    QString UserName() const { return m_strUserName; }
    QString Password() const { return m_strPassword; }
    // The string to store in connect.udl: the server form with the database as its catalogue
    // (master when none is entered), or the file form.
    QString StoredConnectionString() const;

    int DoModal();
    void OnInitDialog();
    void ApplyLoginMode();
    // The string from the boxes: the server form (catalogue master) or the file form.
    QString BuildConnectionString();
    void OnTest();
    void OnOK();

    int LoginMode() const { return m_nLoginMode; }

private:
    void takeTexts();
    void updateEngine();
    void showBox(const QString &text);
    bool opens(const QString &connectionString) const;

    QString m_strServer;
    QString m_strUserName;
    QString m_strPassword;
    QString m_strDatabase;
    int m_nLoginMode = 1;
    int m_nDatabaseLock = 0;
    Engine m_engine = EngineServer;
    QString m_strConnection;

    QComboBox *m_pEngine;
    QLineEdit *m_pServer;
    QRadioButton *m_pIntegrated;
    QRadioButton *m_pLogin;
    QLineEdit *m_pUser;
    QLineEdit *m_pPassword;
    QLineEdit *m_pDatabase;
};

// A connection-string value, quoted when it holds a separator or a quote.
QString ConnectionStringValue(const QString &value);
