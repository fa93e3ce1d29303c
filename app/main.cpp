// lumo: the client, designer and run-time in one program.
#include "app/ClientParts.h"
#include "controls/WebEnginePage.h"
#include "platform/gui/WidgetPrompt.h"
#include "res/Strings.h"
#include "shell/CClientApp.h"
#include "shell/EffectSoundPlayer.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    PrepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(res::AFX_IDS_APP_TITLE);

    // Standard buttons read 确定, 取消, 是, 否.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    platform::WidgetPrompt prompt;
    platform::setPrompt(&prompt);
    EffectSoundPlayer sounds;
    setSoundPlayer(&sounds);

    InstallClientParts();
    CClientApp theApp;
    // A cancelled login ends the program quietly.
    if (!theApp.InitInstance())
        return 0;
    const int code = app.exec();
    theApp.ExitInstance();
    return code;
}
