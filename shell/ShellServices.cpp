#include "shell/ShellServices.h"

#include "platform/Prompt.h"
#include "shell/DataLinkDialog.h"
#include "shell/core/Session.h"

#include <QDesktopServices>

QUrl HelpTopicUrl(const QString &topic)
{
    QUrl url = QUrl::fromLocalFile(ProgramPath(QStringLiteral("\\HELP.html")));
    if (!topic.isEmpty())
        url.setFragment(topic);
    return url;
}

void ShowHelpTopic(const QString &topic)
{
    QDesktopServices::openUrl(HelpTopicUrl(topic));
}

QString PromptDataLink()
{
    DataLinkDialog dialog;
    if (platform::prompt().execDialog(&dialog) != QDialog::Accepted)
        return {};
    return dialog.ConnectionString();
}
