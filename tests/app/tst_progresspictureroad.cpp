// The client's road to a batch job and a record's picture and attached document: the program
// starts on a seeded "Access" system database, the administrator logs in, and a node of the
// module tree opens a data window whose record names a stored photo and document; the photo is
// downloaded and shown, and the window's button runs the batch-progress bar over 250 records to
// its end. A job whose statement takes its rows out of its own page statement's set still runs
// every row once; a row that fails is counted and its reason told at the end; a range statement
// without its COUNT column says so.
#include "app/ClientParts.h"
#include "controls/COleContainer.h"
#include "controls/CPictureCh.h"
#include "controls/CProgress.h"
#include "controls/CWBButton.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "panel/CMyLog.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/EventLoopWait.h"
#include "tests/common/SqliteHolder.h"
#include "tests/common/StatusTexts.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

#include <utility>

namespace {

// Drives one running client through its dialogs by script and then checks the labels, the message
// boxes and the stored rows. Design builders make the windows, which are seeded with their tables
// before the program starts. A test first queues a callback for the next dialog and then clicks a
// tree node; the callback plays the user inside the window and copies what it sees into locals,
// which are checked after the click returns. The tests share the program, its database and the
// opened tree folder, so they build on each other in slot order, and the last slot shuts the
// program down.
const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// The button "开始处理", which starts the bar P's job (MT_RUN_NEW).
std::unique_ptr<CDlgFile1> startButton(const QRect &rect)
{
    auto start = design::Control(12, QStringLiteral("Start"), rect);
    start->Str2 = QStringLiteral("开始处理");
    // ACCEPT holds the name of the control the message goes to. Both window builders name their
    // bar P, so the same button serves both; renaming a bar means changing this too.
    start->Str8 = design::BehaviourList(
        {{{{QStringLiteral("ACCEPT"), QStringLiteral("P")}, {QStringLiteral("SENDCON"), QStringLiteral("0")},
           {QStringLiteral("MESSAGETYPE"), QString::number(MT_RUN_NEW)}},
          QString()}});
    start->Int8 = -1;
    return start;
}

// The job window: the record of Card 1 gives PHOTO and DOC; the bar P runs over Job, its button
// starts it, its labels show the range, the count and the state.
std::unique_ptr<CDlgFile1> jobWindow()
{
    auto root = design::Window(QStringLiteral("Cards"), 520, 300, 2);
    root->Str2 = QStringLiteral("批量处理");
    // The controls PHOTO and DOC below take their values from this record's columns Photo and Doc,
    // so control names and column names have to agree apart from case.
    root->Str3 = QStringLiteral("select * from Card where ID=1");
    root->Str4 = QStringLiteral("Card");
    root->Str5 = QStringLiteral("ID");
    root->Children.push_back(design::Control(9, QStringLiteral("PHOTO"), QRect(10, 10, 200, 150)));
    root->Children.push_back(design::Control(10, QStringLiteral("DOC"), QRect(10, 170, 200, 30)));
    auto bar = design::Control(28, QStringLiteral("P"), QRect(230, 10, 270, 22));
    bar->Str2 = QStringLiteral("Range");
    bar->Str3 = QStringLiteral("select count(*) as Count from Job");
    bar->Str4 = QStringLiteral("Prog");
    bar->Str5 = QStringLiteral("正在处理 ?NAME");
    bar->Str6 = QStringLiteral("Tip");
    // The page statement has to return ID and NAME, because the row text refers to ?NAME and the
    // row statement to ?ID.
    bar->Str7 = QStringLiteral("select ID,NAME from Job order by ID");
    // Adding 1 instead of setting 1 exposes a repeated row: run twice it would hold 2 and drop out
    // of the test's count of rows with Done=1.
    bar->Str8 = QStringLiteral("update Job set Done=Done+1 where ID=?ID");
    // Counts finished jobs, not rows: after one job over 250 rows the test expects Runs to be 1.
    bar->Str11 = QStringLiteral("update Card set Runs=Runs+1 where ID=1");
    root->Children.push_back(std::move(bar));
    int y = 45;
    // The pairs are deduced as two const char pointers, so literals of different lengths still
    // form one list. The names are plain ASCII and go through fromLatin1; the captions are Chinese
    // and need fromUtf8.
    for (const auto &[name, caption] : {std::pair{"Range", "记录数"}, std::pair{"Prog", "已处理"},
                                        std::pair{"Tip", "状态"}}) {
        // The prefix keeps the caption's name apart from the value label's: CaptionRange stands
        // beside Range, and only Range is named by the bar.
        root->Children.push_back(design::Label(QStringLiteral("Caption") + QString::fromLatin1(name),
                                               QRect(230, y, 60, 22), QString::fromUtf8(caption)));
        root->Children.push_back(design::Label(QString::fromLatin1(name), QRect(300, y, 200, 22)));
        y += 30;
    }
    // The label rows start at y 45, 75 and 105, the last ending at 127, so the button at 140
    // clears them. A fourth row would run into it.
    root->Children.push_back(startButton(QRect(230, 140, 90, 26)));
    return root;
}

// A window of a job over the table whose page statement takes only the rows not done yet: the
// bar P (pages of 100 rows), its button, and its range, count, failure and state labels.
std::unique_ptr<CDlgFile1> filterJobWindow(const QString &table, const QString &rangeColumn)
{
    auto root = design::Window(table, 520, 200, 2);
    auto bar = design::Control(28, QStringLiteral("P"), QRect(10, 10, 270, 22));
    bar->Str2 = QStringLiteral("Range");
    // The alias is the point of the parameter: with COUNT the job finds its range, with another
    // name such as N it must refuse to start.
    bar->Str3 = QStringLiteral("select count(*) as %1 from %2 where DONE=0").arg(rangeColumn, table);
    bar->Str4 = QStringLiteral("Prog");
    // This text also names a row in the failure box: for ID 7 it gives "第7条", which the failing
    // case expects.
    bar->Str5 = QStringLiteral("第?ID条");
    bar->Str6 = QStringLiteral("Tip");
    // Each successful update shrinks this set. After the first 100 of 250 rows are done, rows 101
    // to 250 remain; a second page taken by skipping 100 would begin at row 201 and miss 100 rows.
    // Row 7 of Q3 stays in the set after failing, so asking again for the first rows would meet it
    // again.
    bar->Str7 = QStringLiteral("select * from %1 where DONE=0 order by ID").arg(table);
    bar->Str8 = QStringLiteral("update %1 set DONE=1 where ID=?ID").arg(table);
    bar->Str14 = QStringLiteral("Fail");
    root->Children.push_back(std::move(bar));
    int y = 45;
    for (const char *name : {"Range", "Prog", "Fail", "Tip"}) {
        root->Children.push_back(design::Label(QString::fromLatin1(name), QRect(10, y, 400, 22)));
        y += 30;
    }
    root->Children.push_back(startButton(QRect(300, 10, 90, 26)));
    return root;
}

// Our own picture for the stored photo: a gradient with a frame.
bool writePhoto(const QString &path)
{
    // The width of 320 is what the test expects of the picture shown, so change both together.
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 240);
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(230, 180, 60));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawEllipse(QPoint(160, 120), 70, 70);
    // Painting is finished before the pixels are read for saving.
    painter.end();
    return image.save(path, "PNG");
}

// Looks a control up by its exact name among the panel's entries. The first entry of that name
// decides: if it is of another class the result is null, just as for an unknown name, so callers
// test the pointer before use.
template <class Control>
Control *findControl(CMyLog *window, const QString &name)
{
    for (const CtrlEntry &entry : window->Panel().AllControls)
        if (entry.name == name)
            return qobject_cast<Control *>(entry.control.data());
    return nullptr;
}

} // namespace

// Members are destroyed in reverse order, so the program object goes before the temporary folder
// it works in. The frame pointer is only borrowed and must not be used once exits() has run.
class TestProgressPictureRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

private slots:
    // Qt runs this slot first, and a failed check here skips the tests. The folder comes first,
    // then the files and the seeded database, and only then the start, because the login and the
    // tree already need the seeded data.
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        // QImage::save and QFile::open do not create missing folders, so UserData has to exist
        // before the photo and the document are written.
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("UserData")));
        QVERIFY(writePhoto(home.file(QStringLiteral("UserData/2026121401.png"))));
        QFile document(home.file(QStringLiteral("UserData/2026121402.txt")));
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write("合同正文");
        document.close();
        // The statements depend on their order: Q3 and Q4 copy their IDs from Q2, so Q2 is filled
        // first. The recursive query yields 1 and then i+1 while i is below 250, so its last row
        // is 250. Q3's check accepts row 7 with its default DONE=0 but rejects the update to 1.
        // The keys of the designs are the node IDs in model; node 1 is the folder and has no
        // design.
        const QString seeded = clientroad::SeedDatabase(kConnection, {
            .statements = {
                "create table Card(ID int primary key, Photo varchar(60), Doc varchar(60), Runs int)",
                "insert into Card values(1,'门店.png:2026121401.png','合同.txt:2026121402.txt',0)",
                "create table Job(ID integer primary key, NAME varchar(20), Done integer default 0)",
                "with recursive n(i) as (select 1 union all select i+1 from n where i<250) "
                "insert into Job(ID,NAME) select i, '任务'||i from n",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'门店',0,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'批量处理',2,0)",
                // 250 rows not done; in Q3 row 7 cannot be marked done.
                "create table Q2(ID integer primary key, DONE integer default 0)",
                "create table Q3(ID integer primary key, DONE integer default 0, check (ID<>7 or DONE=0))",
                "create table Q4(ID integer primary key, DONE integer default 0)",
                "with recursive n(i) as (select 1 union all select i+1 from n where i<250) "
                "insert into Q2(ID) select i from n",
                "insert into Q3(ID) select ID from Q2",
                "insert into Q4(ID) select ID from Q2",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,1,'Q2',2,0),(4,1,'Q3',2,0),"
                "(5,1,'Q4',2,0)",
            },
            .granted = {1, 2, 3, 4, 5},
            .designs = {{2, jobWindow()}, {3, filterJobWindow(QStringLiteral("Q2"), QStringLiteral("COUNT"))},
                        {4, filterJobWindow(QStringLiteral("Q3"), QStringLiteral("COUNT"))},
                        {5, filterJobWindow(QStringLiteral("Q4"), QStringLiteral("N"))}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    void windowShowsThePhotoAndRunsTheJobToItsEnd()
    {
        CLumoView *view = clientroad::OpenFolderNode(frame, 1, 2);
        QVERIFY(view);

        // The starting values are ones the checks reject, so a callback that never ran or left
        // early fails the test.
        bool shown = false;
        int photoWidth = 0;
        QString photo, doc, docText, range, count, tip;
        int barValue = -1;
        bool ended = false;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            window->show();
            shown = QTest::qWaitForWindowExposed(window);
            auto *picture = findControl<CPictureCh>(window, QStringLiteral("PHOTO"));
            auto *attached = findControl<COleContainer>(window, QStringLiteral("DOC"));
            auto *bar = findControl<CProgress>(window, QStringLiteral("P"));
            auto *start = findControl<CWBButton>(window, QStringLiteral("Start"));
            if (!picture || !attached || !bar || !start)
                return 0;
            // The photo arrives after the window is shown. The wait's result is dropped because
            // the width check after the click reports a photo that did not come.
            QTest::qWaitFor([&] { return !picture->Picture().IsEmpty(); }, 10000);
            photoWidth = picture->Picture().Width();
            photo = window->Panel().GetControlValue(QStringLiteral("PHOTO"));
            doc = window->Panel().GetControlValue(QStringLiteral("DOC"));
            // The stored value is a pair "shown name:stored file". The control shows only the part
            // before the colon, while GetControlValue still returns the whole pair.
            docText = attached->text();

            QTest::mouseClick(start, Qt::LeftButton);
            // A bar that has not started also meets this condition, so ended alone does not prove
            // that the job ran; the labels and the stored rows do.
            ended = WaitInEventLoop([&] { return !bar->IsRunning(); }, 60000);
            range = window->Panel().GetControlValue(QStringLiteral("Range"));
            count = window->Panel().GetControlValue(QStringLiteral("Prog"));
            tip = window->Panel().GetControlValue(QStringLiteral("Tip"));
            barValue = bar->value();
            clientroad::SaveScreenshot(window, QStringLiteral("panel-progress-picture.png"), 50);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(2), Qt::LeftButton);
        QVERIFY(shown);
        QCOMPARE(photoWidth, 320);
        QCOMPARE(photo, QStringLiteral("门店.png:2026121401.png"));
        QCOMPARE(doc, QStringLiteral("合同.txt:2026121402.txt"));
        QCOMPARE(docText, QStringLiteral("合同.txt"));
        QVERIFY(ended);
        QCOMPARE(range, QStringLiteral("250"));
        QCOMPARE(count, QStringLiteral("250"));
        QCOMPARE(tip, QStringLiteral("进度全部完成"));
        // The bar ends at 1000 whatever the number of rows; 250 rows still fill it to 1000.
        QCOMPARE(barValue, 1000);
        // The downloaded copy of the photo is gone once shown.
        QCOMPARE(QDir(home.file(QStringLiteral("Temporary"))).entryList(QDir::Files), QStringList());
        // A connection of the test's own reads what was really stored, independent of what the
        // labels claim.
        CDbConnection db;
        QVERIFY(db.Open(kConnection));
        CADORecordset rs(&db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) as N, (select Runs from Card) as R "
                                            "from Job where Done=1")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 0), QStringLiteral("250"));
        QCOMPARE(rs.GetFieldTextAt(1, 0, 0), QStringLiteral("1"));
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    // The job's statement takes each row out of the page statement's set (pages of 100): every
    // row is run once all the same. A row that fails is counted, and its reason told once at the
    // end; a range statement without its COUNT column starts nothing and says why.
    void jobOverRowsItTakesOut_data()
    {
        // The values of each row below are streamed in the order of these columns; a new column
        // needs a value at the same place in every row.
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("done");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("failed");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("box"); // what the one box begins with, empty for none
        QTest::addColumn<QString>("reason"); // what else it says
        QTest::newRow("every row leaves the set") << 3 << QStringLiteral("Q2") << 250 << QStringLiteral("250")
                                                  << QString() << QStringLiteral("进度全部完成") << QString()
                                                  << QString();
        // Of 250 rows only row 7 fails, so the success count and the stored rows are both 249. The
        // rest of the box text is the engine's own wording, of which only the word CHECK is
        // required.
        QTest::newRow("a row fails") << 4 << QStringLiteral("Q3") << 249 << QStringLiteral("249") << QStringLiteral("1")
                                     << QStringLiteral("进度完成,249条成功,1条失败")
                                     << QStringLiteral("1条记录处理失败\r\n第7条: ") << QStringLiteral("CHECK");
        // Nothing starts, so both counters stay empty instead of showing 0, and the same sentence
        // appears in the state label and in the box.
        QTest::newRow("no COUNT column") << 5 << QStringLiteral("Q4") << 0 << QString() << QString()
                                         << QStringLiteral("计算范围的语句没有返回COUNT列,进度没有开始")
                                         << QStringLiteral("计算范围的语句没有返回COUNT列,进度没有开始")
                                         << QString();
    }
    void jobOverRowsItTakesOut()
    {
        QFETCH(int, node);
        QFETCH(QString, table);
        QFETCH(int, done);
        QFETCH(QString, count);
        QFETCH(QString, failed);
        QFETCH(QString, tip);
        QFETCH(QString, box);
        QFETCH(QString, reason);
        CLumoView *view = clientroad::NavigationView(frame);
        QVERIFY(view);
        // The button may not exist yet, so its pointer is awaited before anything is called on it.
        QTRY_VERIFY_WITH_TIMEOUT(view->FindNodeButton(node), 30000);
        // The folder opens once; a click on an open one would close it.
        if (!view->FindNodeButton(node)->isVisible())
            QTest::mouseClick(view->FindNodeButton(1), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(view->FindNodeButton(node)->isVisible(), 30000);
        bool ended = false;
        QString shownCount, shownFailed, shownTip;
        // Boxes left by an earlier data row would break the count of one box checked below.
        prompt->boxes.clear();
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            auto *bar = findControl<CProgress>(window, QStringLiteral("P"));
            auto *start = findControl<CWBButton>(window, QStringLiteral("Start"));
            if (!bar || !start)
                return 0;
            QTest::mouseClick(start, Qt::LeftButton);
            // In the case without a COUNT column the bar never runs, so this wait is met and ended
            // becomes true there as well.
            ended = WaitInEventLoop([&] { return !bar->IsRunning(); }, 60000);
            shownCount = window->Panel().GetControlValue(QStringLiteral("Prog"));
            shownFailed = window->Panel().GetControlValue(QStringLiteral("Fail"));
            shownTip = window->Panel().GetControlValue(QStringLiteral("Tip"));
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(node), Qt::LeftButton);
        QVERIFY(ended);
        QCOMPARE(shownCount, count);
        QCOMPARE(shownFailed, failed);
        QCOMPARE(shownTip, tip);
        const QStringList texts = prompt->texts();
        if (box.isEmpty()) {
            QVERIFY2(texts.isEmpty(), qPrintable(texts.join(u'|')));
        } else {
            QCOMPARE(texts.size(), 1);
            // An empty reason is contained in any text, so a case without one is checked by its
            // beginning alone.
            QVERIFY2(texts.first().startsWith(box) && texts.first().contains(reason), qPrintable(texts.first()));
        }
        CDbConnection db;
        QVERIFY(db.Open(kConnection));
        CADORecordset rs(&db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from %1 where DONE=1").arg(table)));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 0), QString::number(done));
    }

    // Closing the window while its job runs (held here at its first record by another program's
    // write) asks first: 否 keeps the window and the job; 是 closes it, stops the job and the
    // status bar says how far it came.
    void closingTheWindowMidJobAsks()
    {
        // Node 2 can be run again because its page statement does not filter on Done: the 250 rows
        // marked by the first test are still in its set, unlike those of Q2.
        CLumoView *view = clientroad::NavigationView(frame);
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->FindNodeButton(2), 30000);
        if (!view->FindNodeButton(2)->isVisible())
            QTest::mouseClick(view->FindNodeButton(1), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(view->FindNodeButton(2)->isVisible(), 30000);
        // Has to be listening before the window opens, since the stop message is looked up in what
        // it collected.
        StatusTexts status(frame);
        prompt->boxes.clear();
        // Names the last stage reached. An early return leaves it standing, so the comparison
        // after the click tells where the script stopped.
        QString step = QStringLiteral("no window");
        int keptResult = -1, closedResult = -1;
        bool runningAfterNo = false, ended = false;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            auto *bar = findControl<CProgress>(window, QStringLiteral("P"));
            auto *start = findControl<CWBButton>(window, QStringLiteral("Start"));
            if (!bar || !start)
                return 0;
            step = QStringLiteral("not held");
            SqliteHolder other(home.file(QStringLiteral("sys.dvi")));
            // "begin immediate" takes SQLite's write lock, and the update changes no value.
            // Readers still get through, so the job can fetch its range and first page but cannot
            // store a row. The lock must be held before the button is clicked, or some rows could
            // be done already.
            if (!other.run(QStringLiteral("begin immediate; update Card set Runs=Runs where ID=1;")).isEmpty())
                return 0;
            QTest::mouseClick(start, Qt::LeftButton);
            step = QStringLiteral("no range");
            // The range label reading 250 shows that the job has got past its range statement, so
            // the close below meets a job under way.
            if (!WaitInEventLoop([&] { return window->Panel().GetControlValue(QStringLiteral("Range")) == u"250"; },
                                 30000))
                return 0;
            step = QStringLiteral("not running");
            if (!bar->IsRunning())
                return 0;
            // The answer is queued first because reject() asks its question before it returns.
            prompt->answers.enqueue(platform::IDNO);
            window->reject();
            // A refused close leaves QDialog's initial result 0. The accepted close gives
            // IDCANCEL, which is how the two are told apart.
            keptResult = window->result();
            runningAfterNo = bar->IsRunning();
            if (!prompt->boxes.isEmpty())
                clientroad::SaveWindowWithBox(window, prompt->boxes.last().caption, prompt->texts().last(),
                                              QStringLiteral("job-window-close.png"),
                                              QMessageBox::Yes | QMessageBox::No);
            prompt->answers.enqueue(platform::IDYES);
            window->reject();
            closedResult = window->result();
            // The lock is released only after the window was closed. An earlier commit would let
            // rows through, and the message could no longer say 0 of 250.
            other.run(QStringLiteral("commit;"));
            // The stop completes through the event loop, so the bar is still polled after the
            // close; the window has to live until this callback returns.
            ended = WaitInEventLoop([&] { return !bar->IsRunning(); }, 60000);
            step = QStringLiteral("done");
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(2), Qt::LeftButton);
        QCOMPARE(step, QStringLiteral("done"));
        QCOMPARE(keptResult, 0);
        QVERIFY(runningAfterNo);
        QCOMPARE(closedResult, int(platform::IDCANCEL));
        QVERIFY(ended);
        // Both closes ask the same question, hence two equal texts. The extra parentheses keep the
        // comma inside the braces from splitting the macro's arguments.
        QCOMPARE(prompt->texts(), (QStringList{QStringLiteral("任务正在运行,关闭窗口将停止任务,是否关闭?"),
                                               QStringLiteral("任务正在运行,关闭窗口将停止任务,是否关闭?")}));
        const QStringList stopped = status.texts.filter(QStringLiteral("任务P已停止"));
        QCOMPARE(stopped.size(), 1);
        QVERIFY2(stopped.first() == QStringLiteral("任务P已停止(窗口已关闭):已处理0条记录,共250条"),
                 qPrintable(stopped.first()));
    }

    // Must stay the last slot, as the others need the running frame. The queued yes answers the
    // question asked on closing, and ExitInstance follows the close; afterwards the program
    // reports no main frame.
    void exits()
    {
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        app.ExitInstance();
        QVERIFY(!app.MainFrame());
    }
};

// Creates the QApplication before the test object, so the CClientApp member is constructed with Qt
// already running.
QTEST_MAIN(TestProgressPictureRoad)
#include "tst_progresspictureroad.moc"
