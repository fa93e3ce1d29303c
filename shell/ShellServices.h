#pragma once
// The help viewer and the data-link dialog.
#include <QString>
#include <QUrl>

// The help page: "\HELP.html" of the program folder, at the topic's anchor when one is given.
QUrl HelpTopicUrl(const QString &topic);
// Opens the help page with the desktop's browser.
void ShowHelpTopic(const QString &topic);
// The connection string chosen in our connection dialog; empty when cancelled.
QString PromptDataLink();
