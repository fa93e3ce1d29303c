// The help file of the running client: the build lays it out in the program folder (with the
// default settings file), the toolbar's "查看帮助文件", the "帮助" menu command and a window's
// MT_HELP hand it to the desktop at the topic asked for, and every topic the page offers is an
// anchor of the page.
#include "controls/WebEnginePage.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"
#include "panel/CMyLog.h"
#include "platform/Messages.h"
#include "platform/ProfileFile.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/ShellServices.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QDesktopServices>
#include <QFile>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// What the desktop was asked to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

QString helpText(const QString &folder)
{
    QFile file(folder + QStringLiteral("/HELP.html"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const QStringList kTopics = {
    QStringLiteral("start"),    QStringLiteral("login"),      QStringLiteral("tree"),
    QStringLiteral("design"),   QStringLiteral("grids"),      QStringLiteral("run"),
    QStringLiteral("reports"),  QStringLiteral("office"),     QStringLiteral("rights"),
    QStringLiteral("backup"),   QStringLiteral("navigation"), QStringLiteral("reminders"),
    QStringLiteral("sms"),      QStringLiteral("network"),    QStringLiteral("engine"),
    QStringLiteral("settings"),
};

} // namespace

class TestHelpRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    QUrl helpUrl(const QString &topic) const
    {
        QUrl url = QUrl::fromLocalFile(home.file(QStringLiteral("HELP.html")));
        if (!topic.isEmpty())
            url.setFragment(topic);
        return url;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        // The program folder the build lays out holds the help file beside the program.
        const QString laidOut = qEnvironmentVariable("LUMO_BIN_DIR");
        QVERIFY(QFile::copy(laidOut + QStringLiteral("/HELP.html"), home.file(QStringLiteral("HELP.html"))));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    // The build's program folder: the help file, and settings that name the system and show
    // two decimals.
    void programFolderHoldsHelpAndSettings()
    {
        const QString laidOut = qEnvironmentVariable("LUMO_BIN_DIR");
        QVERIFY(helpText(laidOut).contains(QStringLiteral("<title>Lumo 帮助</title>")));
        const QString settings = laidOut + QStringLiteral("/system.ini");
        QVERIFY(QFile::exists(settings));
        QVERIFY(!GetPrivateProfileString(kBaseSet, QStringLiteral("MainWndCaption"), QString(), 100, settings).isEmpty());
        QVERIFY(!GetPrivateProfileString(kBaseSet, QStringLiteral("SoftPrecision"), QString(), 100, settings).isEmpty());
    }

    // Every topic the page lists, and each the program opens, is an anchor of the page.
    void everyTopicIsAnAnchor()
    {
        const QString text = helpText(home.path());
        QSet<QString> anchors;
        for (const QRegularExpressionMatch &m :
             QRegularExpression(QStringLiteral("id=\"([a-z]+)\"")).globalMatch(text))
            anchors.insert(m.captured(1));
        for (const QString &topic : kTopics)
            QVERIFY2(anchors.contains(topic), qPrintable(topic));
        for (const QRegularExpressionMatch &m :
             QRegularExpression(QStringLiteral("href=\"#([a-z]+)\"")).globalMatch(text))
            QVERIFY2(anchors.contains(m.captured(1)), qPrintable(m.captured(1)));
    }

    // The three roads to the help file; an empty topic opens the start page.
    void commandsOpenTheHelpFile_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("topic");
        QTest::newRow("toolbar 查看帮助文件") << QStringLiteral("toolbar") << QString();
        QTest::newRow("menu 帮助") << QStringLiteral("menu") << QString();
        QTest::newRow("MT_HELP with a topic") << QStringLiteral("message") << QStringLiteral("backup");
        QTest::newRow("MT_HELP without a topic") << QStringLiteral("message") << QString();
    }
    void commandsOpenTheHelpFile()
    {
        QFETCH(QString, road);
        QFETCH(QString, topic);
        OpenedUrls opened;
        if (road == QLatin1String("toolbar")) {
            QVERIFY(clientroad::PressToolbarButton(frame, CMainFrame::ID_HELP_FINDER));
        } else if (road == QLatin1String("menu")) {
            // The user's menu, built from a rights tree with one module, ends with 帮助.
            UserFunctionNode module;
            module.ID = 10;
            module.NodeType = 2;
            module.NodeName = QStringLiteral("销售");
            module.NodeShow = 1;
            frame->RightsTree() = {module};
            frame->BuildMainMenu();
            QAction *command = nullptr;
            for (QAction *action : frame->menuBar()->findChildren<QAction *>())
                if (action->data().toInt() == CMainFrame::ID_HELP_TOPICS
                    && action->text() == QStringLiteral("帮助"))
                    command = action;
            QVERIFY(command);
            command->trigger();
        } else {
            CMyLog window;
            window.Panel().WindowName = QStringLiteral("Dlg0");
            MessageArgs args;
            args.Target = QStringLiteral("Dlg0");
            args.Value = topic;
            QCOMPARE(int(SendMessage(&window, WM_SENDTOWND, MT_HELP, LPARAM(&args))), 1);
        }
        QTRY_COMPARE(opened.urls, QList<QUrl>{helpUrl(topic)});
        QVERIFY(QFile::exists(opened.urls.first().toLocalFile()));
        if (!topic.isEmpty())
            QVERIFY(helpText(home.path()).contains(QStringLiteral("id=\"%1\"").arg(topic)));
    }

    // The start page the program opens loads in the program's own web view (the documentation's
    // picture of it is taken here when pictures are asked for).
    void startPageLoadsInTheProgramsView()
    {
        QWidget holder;
        holder.resize(960, 720);
        std::unique_ptr<HostedPage> page = CreateWebEnginePage(&holder, HostedPageOptions{true, false, false});
        page->View()->setGeometry(holder.rect());
        bool loaded = false;
        page->LoadFinished = [&loaded](bool ok) { loaded = ok; };
        page->Navigate(HelpTopicUrl(QString()));
        holder.show();
        QTRY_VERIFY_WITH_TIMEOUT(loaded, 30000);
        QVERIFY(clientroad::SaveScreenshot(&holder, QStringLiteral("help.png"), 500));
    }
};

int main(int argc, char *argv[])
{
    PrepareWebEngine();
    QApplication application(argc, argv);
    TestHelpRoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helproad.moc"
