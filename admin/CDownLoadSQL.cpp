/*
 * Offers a database engine installer in two ways: run from the program folder, downloaded first if
 * absent, or fetched by the user in a browser. Both ways take the address from the same setting,
 * read at the moment of the click. Only the automatic way closes the dialog as accepted; the
 * manual one leaves it open.
 */
#include "admin/CDownLoadSQL.h"

#include "admin/HttpDownload.h"
#include "controls/CStaText.h"
#include "platform/Prompt.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QUrl downloadAddress()
{
    return QUrl(ReadSetting(kBaseSet, CDownLoadSQL::kAddressKey));
}

} // namespace

CDownLoadSQL::CDownLoadSQL(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("382"));
    setWindowTitle(QStringLiteral("SQL Server数据库引擎下载安装-----Lumo软件"));
    auto *layout = new QVBoxLayout(this);
    auto line = [this, layout](const QString &text) {
        auto *label = new QLabel(text, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    };
    line(QStringLiteral("Lumo软件发现你的电脑上未安装SQL Server数据库，不安装数据库无法运行此类管理系统"));
    line(QStringLiteral("您可以通过以下三种方式下载并安装SQL Server数据库引擎："));
    line(QStringLiteral("一. 自动安装:点击以下按钮自动下载并安装(需要安全软件不要阻止)"));
    auto *automatic = new QPushButton(QStringLiteral("一键下载并安装SQL Server数据库引擎"), this);
    automatic->setObjectName(QStringLiteral("1001"));
    layout->addWidget(automatic);
    line(QStringLiteral("二. 手动安装:通过点击下面链接来下载并安装(自动安装失败时可使用此手动安装方式)"));
    auto *manual = new QPushButton(QStringLiteral("点击手动下载SQL Server数据库引擎"), this);
    manual->setObjectName(QStringLiteral("1002"));
    layout->addWidget(manual);
    // The last line sits on the bottom of its strip and fits its height to the text.
    auto *strip = new QWidget(this);
    // Reserves three text lines, leaving the long last sentence room to wrap.
    strip->setMinimumHeight(3 * strip->fontMetrics().height());
    layout->addWidget(strip);
    auto *last = new CStaText(strip);
    last->setObjectName(QStringLiteral("1003"));
    last->setText(QStringLiteral("三. 本机的数据库引擎是PostgreSQL:请用系统的软件包管理器安装postgresql软件包,"
                                 "然后重新启动本系统。"));
    last->setGeometry(strip->rect());
    // The strip has no layout of its own, so the label's size has to follow it through this
    // filter.
    strip->installEventFilter(this);
    connect(automatic, &QPushButton::clicked, this, &CDownLoadSQL::OnDownloadInstall);
    connect(manual, &QPushButton::clicked, this, &CDownLoadSQL::OnManualDownload);
}

// Acts on resizes alone and passes the event on to the base class, so the strip still handles it
// as usual.
bool CDownLoadSQL::eventFilter(QObject *watched, QEvent *event)
{
    // The last line keeps the strip's width; its own painting keeps it on the bottom.
    if (event->type() == QEvent::Resize)
        if (auto *last = watched->findChild<CStaText *>(QStringLiteral("1003")))
            last->setGeometry(0, 0, static_cast<QWidget *>(watched)->width(), static_cast<QWidget *>(watched)->height());
    return QDialog::eventFilter(watched, event);
}

int CDownLoadSQL::DoModal()
{
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

QString CDownLoadSQL::InstallerPath()
{
    return ProgramPath(QStringLiteral("\\Assist\\Korvex\\Korvex.msi"));
}

void CDownLoadSQL::OnDownloadInstall()
{
    const QString installer = InstallerPath();
    // The download is attempted only when no file exists at the path. If it fails, the dialog
    // stays open so that the button can be tried again or the manual way used.
    if (!QFileInfo(installer).isFile() && !DownloadToFile(downloadAddress(), installer, this)) {
        platform::prompt().messageBox(
            this, QStringLiteral("下载失败！如果下载多次失败,请关闭安全软件或使用下面的手动下载安装方式"),
            QString(), platform::MB_OK);
        return;
    }
    // Hands the file to the desktop's default handler without waiting for the installation, so the
    // message below appears while the installer may still be running.
    QDesktopServices::openUrl(QUrl::fromLocalFile(installer));
    platform::prompt().messageBox(this, QStringLiteral("安装成功后,请重新启动本系统"), QStringLiteral("提示"),
                                  platform::MB_OK);
    accept();
}

void CDownLoadSQL::OnManualDownload()
{
    const QUrl address = downloadAddress();
    // With no address configured the click does nothing.
    if (!address.isEmpty())
        QDesktopServices::openUrl(address);
}
