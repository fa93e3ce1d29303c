// The picture and attached-document controls in a real panel over a real SQLite system database
// and the in-process file store: a value downloads into a new Temporary copy named after its
// file's own name and shows; uploads answer "name:stored"; the menus through the prompt; zoom,
// save as, opening copies (executables only after asking); and a page scanned with SANE's test
// backend uploaded as "MyScanPic.jpeg".
#include "controls/COleContainer.h"
#include "controls/CPictureCh.h"
#include "foundation/ProcessFacts.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/TempHome.h"
#include "tests/panel/HostedPanel.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <sane/sane.h>

namespace {

std::unique_ptr<CDlgFile1> attachmentWindow()
{
    auto root = design::Window(QStringLiteral("W"));
    auto picture = design::Control(9, QStringLiteral("Pic"), QRect(10, 10, 120, 90));
    picture->Ext2 = 1;
    root->Children.push_back(std::move(picture));
    root->Children.push_back(design::Control(10, QStringLiteral("Doc"), QRect(140, 10, 120, 40)));
    return root;
}

// The upload's time and 128 random bits, then the extension.
const QRegularExpression kStoredName(QStringLiteral("^\\d{14}[0-9a-f]{32}\\.(png|jpeg|txt)$"));

} // namespace

class TestAttachments : public QObject, public PanelCase {
    Q_OBJECT

    QTemporaryDir saneConfig;
    std::unique_ptr<TempHome> home;
    std::unique_ptr<HostedPanel> panel;
    CPictureCh *picture = nullptr;
    COleContainer *document = nullptr;
    QStringList opened;

    QString writePicture(const QString &path, QSize size = QSize(40, 20))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return image.save(path, "PNG") ? path : QString();
    }
    QStringList temporaryFiles() const
    {
        return QDir(home->file(QStringLiteral("Temporary"))).entryList(QDir::Files, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        // SANE reads its configuration folder once per process: the test backend only.
        QVERIFY(saneConfig.isValid());
        QFile conf(saneConfig.filePath(QStringLiteral("dll.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("test\n");
        conf.close();
        qputenv("SANE_CONFIG_DIR", saneConfig.path().toUtf8());
        // SANE unloads the backend at each sane_exit; held loaded here, what the backend keeps
        // still names its library in a leak check (where it is suppressed as not ours).
        Dl_info sane{};
        QVERIFY(dladdr(reinterpret_cast<void *>(&sane_init), &sane) && sane.dli_fname);
        const QString backend = QFileInfo(QString::fromLocal8Bit(sane.dli_fname)).absolutePath()
            + QStringLiteral("/sane/libsane-test.so.1");
        dlopen(QFile::encodeName(backend).constData(), RTLD_NOW);
    }

    void init()
    {
        home = std::make_unique<TempHome>();
        g_process.ProgramDir = home->path();
        for (const char *folder : {"Temporary", "UserData"})
            QVERIFY(QDir(home->path()).mkpath(QString::fromLatin1(folder)));
        QVERIFY(startCase());
        panel = std::make_unique<HostedPanel>(*db, HostedPanel::Sheet, *attachmentWindow());
        QVERIFY(panel->isValid());
        picture = panel->control<CPictureCh>(QStringLiteral("Pic"));
        document = panel->control<COleContainer>(QStringLiteral("Doc"));
        QVERIFY(picture && document);
        opened.clear();
        const FileOpener recordOpen = [this](const QString &path) {
            opened << path;
            return true;
        };
        picture->OpenFile = recordOpen;
        document->OpenFile = recordOpen;
    }

    void cleanup()
    {
        panel.reset();
        finishCase();
        home.reset();
    }

    // The copy is a new file named after the base name only; a file of that name already in
    // Temporary is left alone, and the copy is deleted once the picture is loaded.
    void valueDownloadsIntoANewTemporaryCopyAndShows()
    {
        QVERIFY(!writePicture(home->file(QStringLiteral("UserData/20261214.png")), QSize(64, 32)).isEmpty());
        QVERIFY(!writePicture(home->file(QStringLiteral("Temporary/photo.png")), QSize(5, 5)).isEmpty());
        const QString value = QStringLiteral("..\\..\\photo.png:20261214.png");
        QCOMPARE(panel->send(MT_SET_VALUE, QStringLiteral("Pic"), value), 1);
        QCOMPARE(picture->Picture().Width(), 64);
        QCOMPARE(picture->Picture().Height(), 32);
        QCOMPARE(panel->value(QStringLiteral("Pic")), value);
        QCOMPARE(temporaryFiles(), QStringList{"photo.png"});
        QCOMPARE(QImage(home->file(QStringLiteral("Temporary/photo.png"))).width(), 5);
        QVERIFY(!QFileInfo::exists(QFileInfo(home->path()).dir().filePath(QStringLiteral("photo.png"))));

        // An empty value (a new record, one without a picture) empties the control; so does the
        // delete command.
        QCOMPARE(panel->send(MT_SET_VALUE, QStringLiteral("Pic"), QString()), 1);
        QVERIFY(picture->Picture().IsEmpty());
        QCOMPARE(panel->value(QStringLiteral("Pic")), QString());
        QCOMPARE(panel->send(MT_DELETE_PICTURE, QStringLiteral("Pic")), 0);
        QVERIFY(picture->Picture().IsEmpty());
        QCOMPARE(panel->value(QStringLiteral("Pic")), QString());

        // A value without a stored name asks for nothing and reads empty.
        QCOMPARE(panel->send(MT_SET_VALUE, QStringLiteral("Pic"), QStringLiteral("only.png")), 1);
        QCOMPARE(picture->FileName(), QStringLiteral("only.png"));
        QCOMPARE(panel->value(QStringLiteral("Pic")), QString());
        QVERIFY(prompt->boxes.isEmpty());
    }

    // A file name may hold ":" (a stored name never does): the value is split at its last one,
    // the stored file shows, and the value reads back whole.
    void fileNameWithColonsShows()
    {
        QVERIFY(!writePicture(home->file(QStringLiteral("UserData/20261215.png")), QSize(48, 16)).isEmpty());
        const QString value = QStringLiteral("会议:记录 10:30.png:20261215.png");
        QCOMPARE(panel->send(MT_SET_VALUE, QStringLiteral("Pic"), value), 1);
        QCOMPARE(picture->Picture().Width(), 48);
        QCOMPARE(picture->FileName(), QStringLiteral("会议:记录 10:30.png"));
        QCOMPARE(panel->value(QStringLiteral("Pic")), value);
    }

    // A stored file that is missing leaves the control empty and no reserved copy behind.
    void missingStoredFileLeavesNothingBehind()
    {
        QCOMPARE(panel->send(MT_SET_VALUE, QStringLiteral("Pic"), QStringLiteral("a.png:404.png")), 1);
        QVERIFY(picture->Picture().IsEmpty());
        QCOMPARE(temporaryFiles(), QStringList());
    }

    void uploadsAnswerNameAndStoredName()
    {
        QTemporaryDir local;
        const QString source = writePicture(local.filePath(QStringLiteral("shot.png")));
        QVERIFY(!source.isEmpty());

        // The menu through the prompt: 插入图像 with the chosen file.
        prompt->menuChoices.enqueue(QStringLiteral("插入图像"));
        prompt->fileNames.enqueue(source);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), picture->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(picture, &menuEvent);
        QCOMPARE(prompt->menus.size(), 1);
        const QString value = panel->value(QStringLiteral("Pic"));
        QVERIFY2(value.startsWith(QLatin1String("shot.png:")), qPrintable(value));
        const QString stored = value.mid(9);
        QVERIFY2(kStoredName.match(stored).hasMatch(), qPrintable(stored));
        QVERIFY(QFileInfo::exists(home->file(QStringLiteral("Temporary/") + stored)));
        QCOMPARE(picture->Picture().Width(), 40);
        QVERIFY(QFileInfo::exists(source));

        // The window's file transfer uploads into the document control under the given name.
        QFile text(local.filePath(QStringLiteral("notes.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("notes");
        text.close();
        QCOMPARE(panel->send(MT_FILE_TRANSFER, QStringLiteral("Doc"), text.fileName(), nullptr,
                             QStringLiteral("说明.txt")),
                 0);
        const QString docValue = panel->value(QStringLiteral("Doc"));
        QVERIFY2(docValue.startsWith(QStringLiteral("说明.txt:")), qPrintable(docValue));
        QCOMPARE(document->text(), QStringLiteral("说明.txt"));
        QVERIFY(prompt->boxes.isEmpty());
    }

    void zoomAndSaveAs()
    {
        QCOMPARE(panel->send(MT_SAVE_PICTURE_AS, QStringLiteral("Pic")), 0);
        QCOMPARE(prompt->texts(), QStringList{"没有图片可以保存!"});

        QVERIFY(!writePicture(home->file(QStringLiteral("UserData/1.png"))).isEmpty());
        panel->setValue(QStringLiteral("Pic"), QStringLiteral("p.png:1.png"));
        QVERIFY(!picture->Picture().IsEmpty());
        for (int i = 0; i < 5; ++i)
            panel->send(MT_ZOOM_IN, QStringLiteral("Pic"));
        QCOMPARE(picture->Zoom(), 50);
        // 120 wide: zoom out stops once the width and twice the zoom fall below 70.
        for (int i = 0; i < 20; ++i)
            panel->send(MT_ZOOM_OUT, QStringLiteral("Pic"));
        QCOMPARE(picture->Zoom(), -30);

        QTemporaryDir local;
        const QString target = local.filePath(QStringLiteral("saved.bmp"));
        prompt->fileNames.enqueue(target);
        panel->send(MT_SAVE_PICTURE_AS, QStringLiteral("Pic"));
        QCOMPARE(prompt->texts().last(), QStringLiteral("图片已经保存到%1").arg(target));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QFile original(home->file(QStringLiteral("UserData/1.png")));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), original.readAll());
    }

    // Opening keeps its copy in Temporary; a program is opened only when the user agrees.
    void openingCopiesAskFirstForPrograms()
    {
        QFile stored(home->file(QStringLiteral("UserData/7.sh")));
        QVERIFY(stored.open(QIODevice::WriteOnly));
        stored.write("echo hi\n");
        stored.close();
        QVERIFY(QFile::copy(stored.fileName(), home->file(QStringLiteral("UserData/8.txt"))));

        panel->setValue(QStringLiteral("Doc"), QStringLiteral("readme.txt:8.txt"));
        QTest::mouseDClick(document, Qt::LeftButton);
        QCOMPARE(opened, QStringList{home->file(QStringLiteral("Temporary/readme.txt"))});
        QVERIFY(prompt->boxes.isEmpty());

        panel->setValue(QStringLiteral("Doc"), QStringLiteral("run.sh:7.sh"));
        prompt->answers.enqueue(platform::IDNO);
        document->OpenDocument();
        QCOMPARE(prompt->boxes.size(), 1);
        QCOMPARE(prompt->boxes.first().caption, QStringLiteral("警告"));
        QCOMPARE(opened.size(), 1);
        prompt->answers.enqueue(platform::IDYES);
        document->OpenDocument();
        QCOMPARE(opened.last(), home->file(QStringLiteral("Temporary/run(1).sh")));
        QCOMPARE(temporaryFiles(), (QStringList{"readme.txt", "run(1).sh", "run.sh"}));

        // The picture's double click opens a copy of the shown picture.
        QVERIFY(!writePicture(home->file(QStringLiteral("UserData/2.png"))).isEmpty());
        panel->setValue(QStringLiteral("Pic"), QStringLiteral("face.png:2.png"));
        QTest::mouseDClick(picture, Qt::LeftButton);
        QCOMPARE(opened.last(), home->file(QStringLiteral("Temporary/face.png")));

        // An empty value clears the document; download and open then do nothing.
        QCOMPARE(panel->send(MT_SET_VALUE, QStringLiteral("Doc"), QString()), 1);
        QCOMPARE(panel->value(QStringLiteral("Doc")), QString());
        QCOMPARE(document->text(), QString());
        const int before = opened.size();
        document->OpenDocument();
        document->OnCommand(32914);
        QCOMPARE(opened.size(), before);
        QCOMPARE(panel->send(MT_OLE_PROBE, QStringLiteral("Doc")), 1);
    }

    void scannedPageIsUploaded_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("attached document") << "Doc";
        QTest::newRow("picture") << "Pic";
    }

    void scannedPageIsUploaded()
    {
        QFETCH(QString, control);
        if (control == u"Doc") {
            prompt->menuChoices.enqueue(QStringLiteral("使用扫描仪"));
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                        document->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(document, &menuEvent);
        } else {
            picture->OnCommand(32935);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!panel->value(control).isEmpty(), 30000);
        const QString value = panel->value(control);
        QVERIFY2(value.startsWith(QLatin1String("MyScanPic.jpeg:")), qPrintable(value));
        QVERIFY(kStoredName.match(value.mid(15)).hasMatch());
        QVERIFY(!QFileInfo::exists(home->file(QStringLiteral("MyScanPic.bmp"))));
        QCOMPARE(QImageReader(home->file(QStringLiteral("Temporary/") + value.mid(15))).format(),
                 QByteArray("jpeg"));
        if (control == u"Pic")
            QVERIFY(!picture->Picture().IsEmpty());
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    // A window closed while its scan runs waits for the scanner's worker.
    void closingDuringAScanIsClean()
    {
        document->OnCommand(32934);
        panel.reset();
        QVERIFY(prompt->boxes.isEmpty());
    }
};

QTEST_MAIN(TestAttachments)
#include "tst_attachments.moc"
