#include "designer/CDebugDlg.h"

#include "data/CDbConnection.h"
#include "designer/DesignChecker.h"
#include "platform/Prompt.h"
#include "platform/TextConvert.h"
#include "foundation/Session.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDebugDlg::CDebugDlg(QWidget *parent, std::optional<SharedConnection> connection)
    : QDialog(parent), m_connection(std::move(connection))
{
    setObjectName(QStringLiteral("319"));
    setWindowTitle(QStringLiteral("程序调试"));
    setModal(false);
    m_pPane = new QPlainTextEdit(this);
    m_pPane->setObjectName(QStringLiteral("1000"));
    auto button = [this](const char *id, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(id));
        // Without this, QDialog would make the buttons auto-default and Enter could trigger one of
        // them.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *clear = button("1001", QStringLiteral("清空数据"));
    QPushButton *save = button("1002", QStringLiteral("保存信息"));
    QPushButton *check = button("1003", QStringLiteral("系统监测"));
    connect(check, &QPushButton::clicked, this, &CDebugDlg::OnCheck);
    connect(clear, &QPushButton::clicked, this, &CDebugDlg::OnClear);
    connect(save, &QPushButton::clicked, this, &CDebugDlg::OnSave);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(clear);
    buttons->addWidget(save);
    buttons->addWidget(check);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pPane);
    layout->addLayout(buttons);
    resize(520, 420);
    hide();
}

void CDebugDlg::AppendMessage(const QString &text)
{
    // The separator goes in front of each text, so a non-empty collection begins with a blank
    // line, in the saved file too.
    m_strText += QStringLiteral("\r\n\r\n") + text;
    refresh();
}

void CDebugDlg::ShowPane()
{
    show();
    raise();
}

void CDebugDlg::refresh()
{
    m_pPane->setPlainText(m_strText);
}

void CDebugDlg::OnClear()
{
    m_strText.clear();
    refresh();
}

void CDebugDlg::OnSave()
{
    QString path = platform::prompt().saveFileName(this, QString(), QString(),
                                                   QStringLiteral("Txt Files (*.txt);;All Files (*)"));
    // An empty path means the file dialog was cancelled; nothing is written.
    if (path.isEmpty())
        return;
    if (!path.contains(QLatin1Char('.')))
        path += QStringLiteral(".txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        platform::prompt().messageBox(this, QStringLiteral("创建文件失败!"), QString(), platform::MB_OK);
        return;
    }
    file.write(toGbk(m_strText));
}

void CDebugDlg::OnCheck()
{
    // The checker takes the connection for each statement it runs, never across its questions.
    if (m_connection) {
        DesignChecker(*m_connection, this).Run();
        return;
    }
    // Without a connection of its own the program has no local database to check.
    CDbConnection closed;
    ConnectionLock lock;
    DesignChecker(SharedConnection(closed, lock), this).Run();
}

void CDebugDlg::closeEvent(QCloseEvent *event)
{
    m_strText.clear();
    refresh();
    // Senders test this flag elsewhere, so it goes off together with the emptied collection.
    g_bDebugMessages = 0;
    hide();
    // Ignoring the event leaves the hidden dialog alive, so ShowPane can bring the same object
    // back.
    event->ignore();
}

void CDebugDlg::reject()
{
    // QDialog::reject would merely hide the window. Going through close() makes Escape run
    // closeEvent, which empties the texts and clears the flag. closeEvent does not call the base
    // version, which could call reject() again.
    close();
}
