// lumo: the client, designer and run-time in one program.
#include "platform/gui/WidgetPrompt.h"
#include "res/Strings.h"
#include "shell/core/Session.h"
#include "shell/core/Settings.h"

#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QStatusBar>
#include <QTranslator>

int main(int argc, char *argv[])
{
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

    LoadBaseSettings();

    QMainWindow frame;
    frame.setWindowTitle(res::AFX_IDS_APP_TITLE);
    frame.setCentralWidget(new QLabel(QStringLiteral("导航视图"), &frame));
    frame.statusBar()->showMessage(QStringLiteral("就绪"));
    frame.resize(1024, 720);
    frame.show();
    g_hMainWnd = &frame;
    return app.exec();
}
