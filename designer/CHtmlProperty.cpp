/*
 * Lets the user edit one HTML control in a modal dialog and writes the result back in a single
 * step. Run checks the control's class, DoModal loads the widgets through OnInitDialog and then
 * shows them, and OnOK stores them. OnBrowse changes only the file edit, passing the picked path
 * through PageTextFor, so the control itself stays untouched until OnOK. The message list travels
 * as one text: the panel loads it from MessageQueue and gives it back through Text.
 */
#include "designer/CHtmlProperty.h"

#include "controls/CObjectHtml.h"
#include "designer/BehaviourEditors.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CDlgView.h"
#include "foundation/ProcessFacts.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CHtmlProperty::CHtmlProperty(CObjectHtml *html, CDlgView *view, QWidget *parent)
    : QDialog(parent), m_pHtml(html), m_pView(view)
{
    setObjectName(QStringLiteral("407"));
    setWindowTitle(QStringLiteral("HTML属性"));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QString::fromLatin1(NameId));
    m_pFile = new QLineEdit(this);
    m_pFile->setObjectName(QString::fromLatin1(FileId));
    auto *browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QString::fromLatin1(BrowseId));
    connect(browse, &QPushButton::clicked, this, &CHtmlProperty::OnBrowse);
    m_pScrollBars = new QCheckBox(QStringLiteral("滚动条"), this);
    m_pScrollBars->setObjectName(QString::fromLatin1(ScrollBarsId));
    m_pHidden = new QCheckBox(QStringLiteral("隐藏"), this);
    m_pHidden->setObjectName(QString::fromLatin1(HiddenId));
    m_pMessages = new BehaviourListPanel(
        BehaviourKind::MsgQueue, QString::fromLatin1(MessagesId),
        {QString::fromLatin1(AddId), QStringLiteral("增加")},
        {QString::fromLatin1(EditId), QStringLiteral("编辑")},
        {QString::fromLatin1(DeleteId), QStringLiteral("删除")}, this, true);
    AttachEntryEditor(m_pMessages, m_pView);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_pFile);
    fileRow->addWidget(browse);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("控件名称:"), m_pName);
    form->addRow(QStringLiteral("默认HTML文件:"), fileRow);
    auto *flags = new QHBoxLayout;
    flags->addWidget(m_pScrollBars);
    flags->addWidget(m_pHidden);
    flags->addStretch();
    auto *help = new QLabel(
        QStringLiteral("1.默认HTML文件可以是网址、程序安装目录下的文件或绝对路径的文件。\n"
                       "2.网页中的脚本可通过内置函数window.external.Exec执行本窗口的消息,"
                       "如\"1@a=1;b=2\":\"@\"前的数字是上面列表中消息的行号,\"@\"后为消息参数的值;"
                       "\"1@,\"执行第一条消息,不带参数。"),
        this);
    help->setWordWrap(true);
    auto *help2 = new QLabel(QStringLiteral("3.外部控件可通过给该控件发送消息来调用html文件中的js函数。"
                                            "此函数在函数列表中有详细说明"),
                             this);
    help2->setWordWrap(true);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &CHtmlProperty::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(flags);
    layout->addWidget(m_pMessages);
    layout->addWidget(help);
    layout->addWidget(help2);
    layout->addLayout(buttons.layout);
}

bool CHtmlProperty::Run(QWidget *control, CDlgView *view)
{
    auto *html = qobject_cast<CObjectHtml *>(control);
    // The cast gives null for a missing control as well as for one of another class, so the
    // command simply reports false without opening a dialog.
    if (!html)
        return false;
    CHtmlProperty dialog(html, view, view);
    return dialog.DoModal() == 1;
}

QString CHtmlProperty::PageTextFor(const QString &path, const QString &programDir)
{
    // Only a file inside the program folder becomes relative, not any path that merely contains
    // the folder's text.
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString folder = QDir::cleanPath(QFileInfo(programDir).absoluteFilePath());
    // The added slash makes the match stop at a folder boundary. With the program in C:/App,
    // C:/App/web/a.html matches and the part after the folder becomes \web\a.html, while
    // C:/App2/a.html does not match and is returned as chosen. Both paths were cleaned first, so a
    // path that climbs out of the folder with ".." does not count as inside.
    if (programDir.isEmpty() || !file.startsWith(folder + u'/'))
        return path;
    // Cutting at the folder's length, without the slash, keeps the leading separator that marks
    // the text as relative to the program folder.
    QString relative = file.mid(folder.size());
    relative.replace(u'/', u'\\');
    return relative;
}

int CHtmlProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CHtmlProperty::OnInitDialog()
{
    if (!m_pHtml)
        return;
    m_pName->setText(m_pHtml->Name);
    m_pFile->setText(m_pHtml->HtmlFile);
    // Just the value 1 ticks a box; any other stored number shows as unticked and becomes 0 when
    // OnOK writes.
    m_pScrollBars->setChecked(m_pHtml->ScrollBars == 1);
    m_pHidden->setChecked(m_pHtml->Hidden == 1);
    m_pMessages->Load(m_pHtml->MessageQueue);
}

void CHtmlProperty::OnBrowse()
{
    const QString path = platform::prompt().openFileName(
        this, QString(), g_process.ProgramDir,
        QStringLiteral("Html Files (*.html);;HTM Files (*.htm);;All Files (*)"));
    // An empty path means no file was picked, so the text already in the edit stays.
    if (path.isEmpty())
        return;
    m_pFile->setText(PageTextFor(path, g_process.ProgramDir));
}

void CHtmlProperty::OnOK()
{
    if (m_pHtml) {
        m_pHtml->Name = m_pName->text();
        // The text is stored exactly as it stands in the edit, since it may be a web address as
        // well as a file and no check for an existing file is made.
        m_pHtml->HtmlFile = m_pFile->text();
        m_pHtml->ScrollBars = m_pScrollBars->isChecked() ? 1 : 0;
        m_pHtml->Hidden = m_pHidden->isChecked() ? 1 : 0;
        m_pHtml->MessageQueue = m_pMessages->Text();
    }
    accept();
}
