/*
 * Turns what the user enters into an ADO-style connection string and accepts it after a trial
 * open. The setters fill members before DoModal, whose OnInitDialog copies server and database
 * into the boxes; takeTexts copies all four texts back whenever a string is built. OnTest and OnOK
 * share BuildConnectionString and opens, but OnOK alone stores the string. StoredConnectionString
 * then derives the form to save from that stored string, so it is meant to be called after OK.
 */
#include "admin/CDataLink.h"

#include "data/CDbConnection.h"
#include "platform/Prompt.h"
#include "platform/db/ConnectionString.h"
#include "res/Strings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Leaves a value bare when a parser would read it back unchanged, else wraps it. For example, db1
// stays db1, a;b becomes "a;b", and a;"b is wrapped in single quotes because it already holds a
// double quote. An empty value counts as plain and stays empty.
QString ConnectionStringValue(const QString &value)
{
    // Surrounding spaces force quotes as well, since a bare value could lose them when the string
    // is parsed.
    const bool plain = !value.contains(QLatin1Char(';')) && value.trimmed() == value
        && !value.startsWith(QLatin1Char('"')) && !value.startsWith(QLatin1Char('\''));
    if (plain)
        return value;
    if (!value.contains(QLatin1Char('"')))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

CDataLink::CDataLink(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("410"));
    setWindowTitle(QStringLiteral("数据链接向导"));
    auto edit = [this](const char *id) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(id));
        return box;
    };
    m_pEngine = new QComboBox(this);
    m_pEngine->setObjectName(QStringLiteral("1016"));
    // The rows must stay in the order of the Engine enum, because the combo's index is cast
    // straight to an Engine below and SetEngine casts the other way.
    m_pEngine->addItem(QStringLiteral("数据库服务器 (PostgreSQL)"));
    m_pEngine->addItem(QStringLiteral("数据库文件 (SQLite)"));
    m_pServer = edit("1010");
    m_pIntegrated = new QRadioButton(QStringLiteral("使用Windows NT集成安全设置(W)"), this);
    m_pIntegrated->setObjectName(QStringLiteral("1012"));
    m_pLogin = new QRadioButton(QStringLiteral("使用指定的用户名和密码(U)"), this);
    m_pLogin->setObjectName(QStringLiteral("1013"));
    m_pUser = edit("1011");
    m_pPassword = edit("1014");
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pDatabase = edit("1015");

    auto *grid = new QGridLayout;
    // A label that shares its row with a box uses row as it is; the last widget of the row
    // advances it.
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("本机SQL Server需要密码,你可以在下面进行链接设置"), this),
                    row++, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("数据库类型:"), this), row, 0);
    grid->addWidget(m_pEngine, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("1.请输入服务器名称:"), this), row, 0);
    grid->addWidget(m_pServer, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("2.输入登陆服务器的信息:"), this), row++, 0, 1, 2);
    grid->addWidget(m_pIntegrated, row++, 0, 1, 2);
    grid->addWidget(m_pLogin, row++, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("用户名称(N):"), this), row, 0);
    grid->addWidget(m_pUser, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("密码(P):"), this), row, 0);
    grid->addWidget(m_pPassword, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("3.输入数据库名称"), this), row, 0);
    grid->addWidget(m_pDatabase, row++, 1);

    auto button = [this](const char *id, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(id));
        return b;
    };
    QPushButton *test = button("1001", QStringLiteral("测试连接"));
    QPushButton *ok = button("1", QStringLiteral("确定"));
    QPushButton *cancel = button("2", QStringLiteral("取消"));
    ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(test);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("技术支持: 请联系本系统的管理员"), this));
    layout->addWidget(new QLabel(QStringLiteral("数据库文件: 请在服务器名称处填写文件路径"), this));
    layout->addWidget(new QLabel(QStringLiteral("数据库服务器: 主机名[,端口]"), this));

    // The clicked signal comes from the user and not from setChecked, so ApplyLoginMode has to set
    // the enabled state of the boxes itself.
    connect(m_pIntegrated, &QRadioButton::clicked, this, [this] {
        m_nLoginMode = 0;
        m_pUser->setEnabled(false);
        m_pPassword->setEnabled(false);
    });
    connect(m_pLogin, &QRadioButton::clicked, this, [this] {
        m_nLoginMode = 1;
        m_pUser->setEnabled(true);
        m_pPassword->setEnabled(true);
    });
    // Unlike clicked, this signal also fires when code changes the index, so SetEngine can arrive
    // here too.
    connect(m_pEngine, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_engine = Engine(index);
        updateEngine();
    });
    connect(test, &QPushButton::clicked, this, &CDataLink::OnTest);
    connect(ok, &QPushButton::clicked, this, &CDataLink::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Sets the member directly because selecting the row that is already current emits no signal.
// OnInitDialog brings the boxes in line later.
void CDataLink::SetEngine(Engine engine)
{
    m_engine = engine;
    m_pEngine->setCurrentIndex(int(engine));
}

void CDataLink::SetEngineFromConnection(const QString &connectionString)
{
    const adodb::ConnectionParams params = adodb::ParseConnectionString(connectionString);
    // The embedded file engine unless a server string is stored.
    SetEngine(params.engine == adodb::Engine::Postgres ? EngineServer : EngineFile);
    // A file string also supplies the path shown in the server box. From a server string just the
    // engine is taken; host and database have to come through SetServer and SetDatabase.
    if (params.engine == adodb::Engine::Sqlite)
        m_strServer = params.file;
}

int CDataLink::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CDataLink::OnInitDialog()
{
    ApplyLoginMode();
    m_pDatabase->setEnabled(m_nDatabaseLock == 0);
    m_pServer->setText(m_strServer);
    m_pDatabase->setText(m_strDatabase);
    // Must come last: the steps above enable boxes by login mode and database lock alone, and this
    // call disables them again for a file engine.
    updateEngine();
}

// Resets the credentials at each opening: mode 1 starts with the user sa and an empty password,
// mode 0 with both empty. The mode itself survives from one opening to the next.
void CDataLink::ApplyLoginMode()
{
    m_pIntegrated->setChecked(m_nLoginMode == 0);
    m_pLogin->setChecked(m_nLoginMode == 1);
    m_pUser->setEnabled(m_nLoginMode == 1);
    m_pPassword->setEnabled(m_nLoginMode == 1);
    m_strUserName = m_nLoginMode == 1 ? QStringLiteral("sa") : QString();
    m_strPassword.clear();
    m_pUser->setText(m_strUserName);
    m_pPassword->setText(m_strPassword);
}

void CDataLink::updateEngine()
{
    // A database file has no login and no catalogue.
    const bool server = m_engine == EngineServer;
    m_pIntegrated->setEnabled(server);
    m_pLogin->setEnabled(server);
    // Both conditions are needed, so switching back from file to server does not open the login
    // boxes while integrated login is selected.
    m_pUser->setEnabled(server && m_nLoginMode == 1);
    m_pPassword->setEnabled(server && m_nLoginMode == 1);
    m_pDatabase->setEnabled(server && m_nDatabaseLock == 0);
}

// Runs for Test as well as OK, so the user, password and database getters reflect the last attempt
// even if the dialog is then cancelled.
void CDataLink::takeTexts()
{
    m_strServer = m_pServer->text();
    m_strUserName = m_pUser->text();
    m_strPassword = m_pPassword->text();
    m_strDatabase = m_pDatabase->text();
}

// Picks one of three forms: file, server with login, or server with integrated security. The
// server forms name master as catalogue, so a trial open does not check the name in the database
// box.
QString CDataLink::BuildConnectionString()
{
    takeTexts();
    if (m_engine == EngineFile)
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1")
            .arg(ConnectionStringValue(m_strServer));
    // One arg call with three values fills the markers in a single pass. With chained calls, a
    // password containing %2 would itself be taken for a marker.
    if (m_nLoginMode == 1)
        return QStringLiteral("Provider=SQLOLEDB.1;Password=%1;Persist Security Info=True;"
                              "User ID=%2;Initial Catalog=master;Data Source=%3")
            .arg(ConnectionStringValue(m_strPassword), ConnectionStringValue(m_strUserName),
                 ConnectionStringValue(m_strServer));
    return QStringLiteral("Provider=SQLOLEDB;Integrated Security=SSPI;Persist Security Info=False;"
                          "Initial Catalog=master;Data Source=%1")
        .arg(ConnectionStringValue(m_strServer));
}

// Returns the accepted string unchanged for a file, for a blank database name, or when nothing was
// accepted. Otherwise a database named Sales turns Initial Catalog=master into Initial
// Catalog=Sales.
QString CDataLink::StoredConnectionString() const
{
    if (m_engine == EngineFile || m_strConnection.isEmpty() || m_strDatabase.trimmed().isEmpty())
        return m_strConnection;
    QString text = m_strConnection;
    const QString database = ConnectionStringValue(m_strDatabase.trimmed());
    // The searched text must match BuildConnectionString letter for letter, or the catalogue would
    // silently stay master.
    text.replace(QStringLiteral("Initial Catalog=master"),
                 QStringLiteral("Initial Catalog=") + database);
    return text;
}

// Uses a connection of its own and closes it whatever the result; the time-out has to be set
// before Open to apply to it.
bool CDataLink::opens(const QString &connectionString) const
{
    CDbConnection connection;
    connection.SetConnectionTimeout(kTimeoutSeconds);
    const bool ok = connection.Open(connectionString);
    connection.Close();
    return ok;
}

void CDataLink::showBox(const QString &text)
{
    platform::prompt().messageBox(this, text, res::AFX_IDS_APP_TITLE, platform::MB_OK);
}

void CDataLink::OnTest()
{
    showBox(opens(BuildConnectionString()) ? QStringLiteral("测试连接成功")
                                           : QStringLiteral("测试连接失败"));
}

void CDataLink::OnOK()
{
    m_strConnection = BuildConnectionString();
    if (!opens(m_strConnection)) {
        // Clearing drops a string that failed, so ConnectionString returns empty, and the dialog
        // stays open for another try.
        m_strConnection.clear();
        showBox(QStringLiteral("连接失败"));
        return;
    }
    accept();
}
