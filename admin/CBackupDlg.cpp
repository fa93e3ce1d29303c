/*
 * Lists the backup files of the program's folder and runs backups, restores and deletions from a
 * row of buttons. OnInitDialog must run before the commands, because it finds out the database
 * kind, which decides the file extension and the routines used by backUp and restore. The button
 * handlers only determine a file and ask where data would be lost; the work goes through those two
 * methods. A restore that succeeds ends by calling m_restored, so the program can load its data
 * again.
 */
#include "admin/CBackupDlg.h"

#include "admin/ReportList.h"
#include "data/CDbConnection.h"
#include "platform/Prompt.h"
#include "shell/DatabaseBackup.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QPushButton>
#include <QTreeWidget>

namespace {

struct BackupButton {
    const char *id;
    const char16_t *caption;
    const char16_t *tip;
};

// The order is tied to the handlers array in the constructor, which is read with the same index; a
// button added or moved here needs the same change there.
const BackupButton kButtons[] = {
    {"7", u"备份当前数据",
     u"备份当前就是把当前系统连接的数据库备份到当前软件安装目录下的BackUp文件夹下。此功能仅在单机版下有效"},
    {"6", u"恢复选定备份",
     u"恢复选定备份就是把上表中选中的数据备份恢复到当前系统连接的数据库中。此功能仅在单机版下有效"},
    {"5", u"清除选定备份", u"删除选定备份就是把上表中选中的数据备份从当前安装目录下的Backup文件夹中删除。"},
    {"4", u"备份至目录", u"备份到目录就是将当前系统的数据库备份到指定的目录下"},
    {"3", u"从目录恢复备份", u"就是从指定的目录下找到到相应的数据备份，然后恢复到当前系统连接的数据库中"},
    {"2", u"关闭", nullptr},
};

// A restore or a deletion cannot be undone: each asks first, naming the file.
bool confirmed(QObject *owner, const QString &text)
{
    return platform::prompt().messageBox(owner, text, QStringLiteral("系统提示"),
                                         platform::MB_YESNO | platform::MB_ICONQUESTION)
        == platform::IDYES;
}

bool confirmRestore(QObject *owner, const QString &file)
{
    return confirmed(owner, QStringLiteral("恢复备份\"%1\"将用备份中的数据替换当前数据库中的全部数据,"
                                           "备份之后录入的数据都会丢失。确定要恢复吗?")
                                .arg(QDir::toNativeSeparators(file)));
}

} // namespace

CBackupDlg::CBackupDlg(SharedConnection connection, DatabaseReconnect reconnect,
                       RestoredHandler restored, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_reconnect(std::move(reconnect)),
      m_restored(std::move(restored))
{
    setObjectName(QStringLiteral("309"));
    setWindowTitle(QStringLiteral("备份恢复"));
    m_pList = CreateReportList(this, QStringLiteral("1000"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_pList, 0, 0, 1, 3);
    void (CBackupDlg::*const handlers[])() = {
        &CBackupDlg::OnBackupCurrent, &CBackupDlg::OnRestoreSelected,   &CBackupDlg::OnDeleteSelected,
        &CBackupDlg::OnBackupToFolder, &CBackupDlg::OnRestoreFromFolder, nullptr,
    };
    int index = 0;
    for (const BackupButton &entry : kButtons) {
        auto *button = new QPushButton(QString::fromUtf16(entry.caption), this);
        button->setObjectName(QString::fromLatin1(entry.id));
        // Enter would otherwise press a button in the dialog, possibly one that restores or
        // deletes.
        button->setAutoDefault(false);
        if (entry.tip)
            button->setToolTip(QString::fromUtf16(entry.tip));
        // The null handler belongs to the last button, which just closes the dialog.
        if (auto handler = handlers[index])
            connect(button, &QPushButton::clicked, this, handler);
        else
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
        // Row 0 holds the list across three columns, and the buttons follow three to a row: index
        // 4 goes to row 2, column 1.
        layout->addWidget(button, 1 + index / 3, index % 3);
        ++index;
    }
    resize(560, 380);
}

int CBackupDlg::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CBackupDlg::OnInitDialog()
{
    SetReportColumns(m_pList, {QStringLiteral("备份文件"), QStringLiteral("占用空间(字节)")}, {150, 200});
    RefreshList();
    // Read once per opening; until then the kind is 0, which stands for Access.
    m_nDbKind = IsAccessConnection(connectionString()) ? 0 : 1;
}

QString CBackupDlg::connectionString() const
{
    return m_connection.Use()->GetConnectionString();
}

void CBackupDlg::RefreshList()
{
    m_pList->clear();
    // The SQL Server dumps first, then the Access copies; sizes in full.
    const QDir folder(BackupFolder());
    // One listing per pattern keeps the two kinds apart; a single listing sorted by name would mix
    // them. Each new item adds itself to the list, which owns it.
    for (const QString &pattern : {QStringLiteral("*.bak"), QStringLiteral("*.dbf")})
        for (const QFileInfo &file : folder.entryInfoList({pattern}, QDir::Files, QDir::Name))
            new QTreeWidgetItem(m_pList, {file.fileName(), QString::number(file.size())});
}

QString CBackupDlg::extension() const
{
    return m_nDbKind == 0 ? QStringLiteral("dbf") : QStringLiteral("bak");
}

QString CBackupDlg::selectedName() const
{
    const QList<QTreeWidgetItem *> selected = m_pList->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

void CBackupDlg::backUp(const QString &target)
{
    // An empty target comes from OnBackupCurrent, which names no file of its own.
    if (m_nDbKind == 0)
        BackupAccessDatabase(connectionString(), target);
    else
        BackupSqlServerDatabase(connectionString(), target);
}

void CBackupDlg::restore(const QString &file)
{
    const bool restored = m_nDbKind == 0 ? RestoreAccessDatabase(m_connection, file, m_reconnect)
                                         : RestoreSqlServerDatabase(m_connection, file, m_reconnect);
    // The handler may be empty, and calling an empty std::function throws.
    if (restored && m_restored)
        m_restored();
}

void CBackupDlg::OnBackupCurrent()
{
    backUp(QString());
    RefreshList();
}

void CBackupDlg::OnRestoreSelected()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    // The list shows both kinds of backup, so the chosen one must fit the connected database. The
    // comparison ignores case: "Data.BAK" gives "bak" and passes for SQL Server, while a "dbf"
    // file is refused there before any question.
    if (name.right(3).toLower() != extension()) {
        platform::prompt().messageBox(this, QStringLiteral("当前文件不是数据库的备份文件"), QString(),
                                      platform::MB_OK);
        return;
    }
    const QString path = BackupFolder() + QLatin1Char('/') + name;
    if (confirmRestore(this, path))
        restore(path);
}

void CBackupDlg::OnDeleteSelected()
{
    const QList<QTreeWidgetItem *> selected = m_pList->selectedItems();
    if (selected.isEmpty())
        return;
    // The name is copied first, because deleting the item removes it from the list and ends its
    // text. Files of either kind can be deleted, whatever database is connected.
    const QString name = selected.first()->text(0);
    if (!confirmed(this, QStringLiteral("确定要删除备份文件\"%1\"吗?删除后无法恢复。").arg(name)))
        return;
    delete selected.first();
    QFile::remove(BackupFolder() + QLatin1Char('/') + name);
}

void CBackupDlg::OnBackupToFolder()
{
    // Proposes a name made from today's date in the backup folder; the user may choose another
    // place.
    const QString initial = BackupFolder() + QLatin1Char('/') + BackupFileName(QDate::currentDate(), extension());
    // Both marks in the filter are replaced by the one argument, giving "*.bak (*.bak)" for SQL
    // Server. An empty answer means no file was chosen, and nothing is done.
    const QString target = platform::prompt().saveFileName(
        this, QString(), initial, QStringLiteral("*.%1 (*.%1)").arg(extension()));
    if (!target.isEmpty())
        backUp(target);
}

void CBackupDlg::OnRestoreFromFolder()
{
    const QString file = platform::prompt().openFileName(
        this, QString(), BackupFolder(), QStringLiteral("*.%1 (*.%1)").arg(extension()));
    if (!file.isEmpty() && confirmRestore(this, file))
        restore(file);
}
