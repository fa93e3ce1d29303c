/*
 * Opens the help page in the desktop's browser and asks for a database connection through a modal
 * dialog.
 */
#include "shell/ShellServices.h"

#include "platform/InterfaceThread.h"
#include "platform/Prompt.h"
#include "shell/DataLinkDialog.h"
#include "foundation/Session.h"

#include <QDesktopServices>

QUrl HelpTopicUrl(const QString &topic)
{
    QUrl url = QUrl::fromLocalFile(ProgramPath(QStringLiteral("\\HELP.html")));
    // Topic stock gives HELP.html#stock; an empty topic leaves the address without a fragment.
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
    // Filled in by the lambda on acceptance only, so cancelling returns an empty string.
    QString chosen;
    // Asked from the login's worker at start-up: the dialog lives on the interface thread.
    platform::CallOnInterfaceThread([&] {
        DataLinkDialog dialog;
        if (platform::prompt().execDialog(&dialog) == QDialog::Accepted)
            chosen = dialog.ConnectionString();
    });
    return chosen;
}
