// The client's road to a report: the program starts on a seeded "Access" system database, the
// administrator logs in, a node of the module tree opens a sales order window with a grid of its
// lines, and the window's "打印预览" and "打印" buttons offer the report under the window's node;
// the window and its grid describe their data and the frame's data service generates the pages;
// the preview shows them and printing writes them to a PDF file through the print dialog.
#include "app/ClientParts.h"
#include "controls/CWBButton.h"
#include "controls/ControlContract.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "grid/CGridCtrl.h"
#include "platform/Messages.h"
#include "foundation/WindowMessages.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "panel/CMyLog.h"
#include "report/CPreviewCanvas.h"
#include "report/CPrintPreviewDlg.h"
#include "report/ReportWorker.h"
#include "report/core/CReportPage.h"
#include "report/core/ReportCodes.h"
#include "report/core/ReportTemplateStore.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "foundation/MessageType.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/report/print/PrintToPdf.h"

#include <QAction>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
const QString kWindow = QStringLiteral("销售单");
const QString kLines = QStringLiteral("明细");
const QString kCustomers = QStringLiteral("客户");

// The order O'Brien with a grid of its lines (query mode: the designed SQL and its relation to
// the window's record), and the buttons "打印预览" and "打印" that send the window its preview
// and print commands.
std::unique_ptr<CDlgFile1> salesWindow()
{
    auto root = design::Window(kWindow, 480, 320);
    root->Str3 = QStringLiteral("select * from SaleOrder where No='O''Brien'");
    root->Str4 = QStringLiteral("SaleOrder");
    root->Str5 = QStringLiteral("No");
    auto grid = design::Grid(kLines, 1, QRect(10, 10, 440, 160));
    grid->Str2 = QStringLiteral("select * from SaleLine where OrderNo=?OrderNo order by ID");
    grid->Str3 = QStringLiteral("SaleLine");
    grid->Str4 = QStringLiteral("ID");
    grid->Str9 = QStringLiteral("No=OrderNo");
    root->Children.push_back(std::move(grid));
    const auto button = [&](const QString &caption, int command, int left) {
        auto b = design::Control(12, caption, QRect(left, 200, 90, 28));
        b->Str2 = caption;
        design::ListItem message;
        message.attributes = {{QStringLiteral("ACCEPT"), kWindow},
                              {QStringLiteral("SENDCON"), QStringLiteral("0")},
                              {QStringLiteral("MESSAGETYPE"), QString::number(command)}};
        b->Str8 = design::BehaviourList({message});
        root->Children.push_back(std::move(b));
    };
    button(QStringLiteral("打印预览"), MT_PREVIEW, 20);
    button(QStringLiteral("打印"), MT_PRINT, 120);
    // An edit and a grid whose statement takes its value (not in query mode: it hands on the
    // statement of its last page with the value beside it).
    root->Children.push_back(design::Control(3, QStringLiteral("Who"), QRect(220, 200, 100, 22)));
    auto customers = design::Grid(kCustomers, 0, QRect(10, 240, 440, 70));
    customers->Str2 = QStringLiteral("select No, Customer || ?Who as Label from SaleOrder order by No");
    customers->Str3 = QStringLiteral("SaleOrder");
    customers->Str4 = QStringLiteral("No");
    root->Children.push_back(std::move(customers));
    return root;
}

std::unique_ptr<CReportCell> cell(int type, const QString &field, const QString &source, int left)
{
    auto c = std::make_unique<CReportCell>();
    c->Type = type;
    c->Field = field;
    c->SourceCtrl = source;
    c->Rect = {left, 0, left + 3000, -800};
    return c;
}

// The order's lines: page number and count, the order from the window's record, one band a line
// of the grid and the total quantity.
std::unique_ptr<CDlgFile1> orderReport()
{
    CReportPage page;
    page.MasterCtrl = kWindow;
    page.DetailCtrls = kLines;
    auto add = [&](int kind, const QString &rowCtrl) -> CReportBand & {
        auto band = std::make_unique<CReportBand>();
        band->Kind = kind;
        band->Height = 8;
        band->RowCtrl = rowCtrl;
        page.Bands.push_back(std::move(band));
        return *page.Bands.back();
    };
    CReportBand &pageHeader = add(BAND_PAGE_HEADER, QString());
    pageHeader.Cells.push_back(cell(CELL_PAGE_NO, QString(), QString(), 0));
    pageHeader.Cells.push_back(cell(CELL_PAGE_COUNT, QString(), QString(), 3000));
    CReportBand &header = add(BAND_REPORT_HEADER, kWindow);
    header.Cells.push_back(cell(CELL_FIELD, QStringLiteral("No"), kWindow, 0));
    header.Cells.push_back(cell(CELL_FIELD, QStringLiteral("Customer"), kWindow, 3000));
    CReportBand &detail = add(BAND_DETAIL, kLines);
    detail.Cells.push_back(cell(CELL_FIELD, QStringLiteral("Item"), kLines, 0));
    detail.Cells.push_back(cell(CELL_FIELD, QStringLiteral("Qty"), kLines, 3000));
    auto price = cell(CELL_FIELD, QStringLiteral("Price"), kLines, 6000);
    price->Precision = 2;
    detail.Cells.push_back(std::move(price));
    CReportBand &footer = add(BAND_DETAIL_FOOTER, kLines);
    auto total = cell(CELL_TOTAL_SUM, QStringLiteral("Qty"), kLines, 3000);
    total->Precision = 0;
    footer.Cells.push_back(std::move(total));
    return DesignFromPage(page);
}

// A list of the customers grid's rows: one band a row, its label.
std::unique_ptr<CDlgFile1> customerReport()
{
    CReportPage page;
    page.MasterCtrl = kCustomers;
    auto band = std::make_unique<CReportBand>();
    band->Kind = BAND_DETAIL;
    band->Height = 8;
    band->RowCtrl = kCustomers;
    band->Cells.push_back(cell(CELL_FIELD, QStringLiteral("Label"), kCustomers, 0));
    page.Bands.push_back(std::move(band));
    return DesignFromPage(page);
}

CWBButton *findButton(PanelEngine &panel, const QString &caption)
{
    for (const CtrlEntry &entry : panel.AllControls)
        if (auto *button = qobject_cast<CWBButton *>(entry.control.data()); button && entry.name == caption)
            return button;
    return nullptr;
}

} // namespace

class TestReportRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        const QString seeded = clientroad::SeedDatabase(kConnection, {
            .statements = {
                "create table SaleOrder(No varchar(20) primary key, Customer varchar(50))",
                "insert into SaleOrder values('A1','甲'),('O''Brien','乙')",
                "create table SaleLine(ID int primary key, OrderNo varchar(20), Item varchar(50), Qty int, Price float)",
                "insert into SaleLine values(1,'O''Brien','螺丝',3,1.5),(2,'A1','螺母',4,2),(3,'O''Brien','垫片',5,null),"
                "(4,'O''Brien','垫圈',null,2)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'销售',0,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'销售单',2,1)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,2,'销售单打印',4,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(4,0,'客户清单',4,0)",
            },
            .granted = {1, 2},
            .designs = {{2, salesWindow()}, {3, orderReport()}, {4, customerReport()}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));

        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    // Preview and print of the window's report: the menu lists it, the pages hold the order from
    // the window's record (a key with a quote) and the lines of its grid, an empty quantity or
    // price empty (the total skips it).
    void windowButtonsRunItsReport()
    {
        CLumoView *view = clientroad::OpenFolderNode(frame, 1, 2);
        QVERIFY(view);

        int previewPages = -1;
        QStringList firstPage;
        QString previewParent;
        printtopdf::PrintResult printed;
        const QString pdf = home.file(QStringLiteral("order.pdf"));
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            CWBButton *preview = findButton(window->Panel(), QStringLiteral("打印预览"));
            CWBButton *print = findButton(window->Panel(), QStringLiteral("打印"));
            if (!preview || !print)
                return 0;
            prompt->menuChoices.enqueue(QStringLiteral("销售单打印"));
            prompt->dialogs.enqueue([&](QObject *shown) {
                auto *pages = qobject_cast<CPrintPreviewDlg *>(shown);
                if (!pages)
                    return 0;
                previewParent = QString::fromLatin1(pages->parent()->metaObject()->className());
                pages->show();
                if (!QTest::qWaitForWindowExposed(pages)
                    || !QTest::qWaitFor([pages] { return pages->Canvas()->IsReady(); }, 30000))
                    return 0;
                QCoreApplication::sendPostedEvents(pages); // the worker's page count
                previewPages = pages->PageCount();
                if (const CReportBand *page = pages->Canvas()->LoadedPage())
                    for (const auto &cell : page->Cells)
                        firstPage << cell->Picture;
                pages->Command(ID_FIT_HEIGHT)->trigger(); // the whole page in the picture
                clientroad::SaveScreenshot(pages, QStringLiteral("report-preview.png"));
                return int(QDialog::Rejected);
            });
            QTest::mouseClick(preview, Qt::LeftButton);

            // Printing runs the worker; its progress dialog asks for the printer: a PDF file.
            prompt->menuChoices.enqueue(QStringLiteral("销售单打印"));
            printtopdf::QueuePdfPrint(*prompt, pdf, &printed);
            QTest::mouseClick(print, Qt::LeftButton);
            WaitForReportWorkers(60000);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(2), Qt::LeftButton);
        QCOMPARE(prompt->menus.size(), 2);
        QCOMPARE(prompt->menus.first(), QStringList{QStringLiteral("销售单打印")});
        QCOMPARE(previewPages, 1);
        QCOMPARE(previewParent, QStringLiteral("CMyLog"));
        QCOMPARE(firstPage, (QStringList{"第1页", "共1页", "O'Brien", "乙", "螺丝", "3", "1.50", "垫片", "5", "",
                                         "垫圈", "", "2.00", "8"}));
        QCOMPARE(printed.pages, QList<int>{1});
        const QString text = printtopdf::PdfText(pdf);
        for (const char *expected : {"第1页", "共1页", "O'Brien", "螺丝", "垫片", "垫圈", "1.50", "2.00"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // No value the database does not hold.
        const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QVERIFY2(!words.contains(QStringLiteral("0")) && !words.contains(QStringLiteral("0.00")), qPrintable(text));
    }

    // A report over a grid whose statement takes a window's value: the grid hands on its
    // statement as designed with the value beside it, and the report shows what the engine
    // answered for the value as typed; a value holding SQL changes nothing.
    void gridMasterReportTakesValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("leading zeros") << QStringLiteral("00012");
        QTest::newRow("exponent") << QStringLiteral("1e3");
        QTest::newRow("a quote and a statement") << QStringLiteral("x'); delete from SaleOrder; --");
        QTest::newRow("a built-in") << QStringLiteral("CurUser()");
    }
    void gridMasterReportTakesValues()
    {
        QFETCH(QString, value);
        CLumoView *view = clientroad::OpenFolderNode(frame, 1, 2);
        QVERIFY(view);
        QStringList cells;
        QString step = QStringLiteral("no window");
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            step = QStringLiteral("no grid or edit");
            CGridCtrl *grid = nullptr;
            QLineEdit *who = nullptr;
            for (const CtrlEntry &entry : window->Panel().AllControls) {
                if (entry.name == kCustomers)
                    grid = qobject_cast<CGridCtrl *>(entry.control.data());
                else if (entry.name == QLatin1String("Who"))
                    who = qobject_cast<QLineEdit *>(entry.control.data());
            }
            if (!grid || !who)
                return 0;
            step = QStringLiteral("no page asked");
            who->setText(value);
            grid->RequestPending = 1;
            grid->RequestData();
            if (!QTest::qWaitFor([&] { return grid->GetRowCount() > 2 && grid->LastPageRequest()
                                               && grid->LastPageRequest()->Contents.contains(value.toHtmlEscaped()); },
                                 30000))
                return 0;
            step = QStringLiteral("no preview");
            prompt->dialogs.enqueue([&](QObject *shown) {
                auto *pages = qobject_cast<CPrintPreviewDlg *>(shown);
                if (!pages)
                    return 0;
                step = QStringLiteral("no pages");
                pages->show();
                if (!QTest::qWaitForWindowExposed(pages)
                    || !QTest::qWaitFor([pages] { return pages->Canvas()->IsReady(); }, 30000))
                    return 0;
                QCoreApplication::sendPostedEvents(pages);
                step = QStringLiteral("pages %1").arg(pages->PageCount());
                if (const CReportBand *page = pages->Canvas()->LoadedPage())
                    for (const auto &cell : page->Cells)
                        cells << cell->Picture;
                return int(QDialog::Rejected);
            });
            MessageArgs args;
            args.Target = kWindow;
            args.Value = QStringLiteral("4");
            SendMessage(window, WM_SENDTOWND, MT_PREVIEW, LPARAM(&args));
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(2), Qt::LeftButton);
        QVERIFY2(!cells.isEmpty(), qPrintable(step + u'|' + prompt->texts().join(u'|')));
        QCOMPARE(cells, (QStringList{QStringLiteral("甲") + value, QStringLiteral("乙") + value}));
        CDbConnection &db = frame->DataGateway().DataService().Connection();
        CADORecordset rs(&db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select count(*) from SaleOrder")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 1), QStringLiteral("2"));
    }

    // A report over a grid a right hid or disabled: one box says so, and no preview or printing
    // of empty pages follows.
    void barredGridReportIsRefused_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("command");
        QTest::newRow("hidden, preview") << int(kHiddenByRight) << int(MT_PREVIEW);
        QTest::newRow("disabled, preview") << int(kDisabledByRight) << int(MT_PREVIEW);
        QTest::newRow("hidden, print") << int(kHiddenByRight) << int(MT_PRINT);
    }
    void barredGridReportIsRefused()
    {
        QFETCH(int, right);
        QFETCH(int, command);
        CLumoView *view = clientroad::OpenFolderNode(frame, 1, 2);
        QVERIFY(view);
        prompt->boxes.clear();
        bool sent = false;
        QStringList shown;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            for (const CtrlEntry &entry : window->Panel().AllControls)
                if (entry.name == kCustomers)
                    ImposeControlRight(entry.control, right);
            // Anything else the report would open (its preview, the printer's dialog).
            prompt->dialogs.enqueue([&](QObject *other) {
                shown << QString::fromLatin1(other->metaObject()->className());
                return int(QDialog::Rejected);
            });
            MessageArgs args;
            args.Target = kWindow;
            args.Value = QStringLiteral("4");
            SendMessage(window, WM_SENDTOWND, WPARAM(command), LPARAM(&args));
            WaitForReportWorkers(60000);
            sent = true;
            if (right == kHiddenByRight && command == MT_PREVIEW && prompt->boxes.size() == 1)
                clientroad::SaveWindowWithBox(window, prompt->boxes.last().caption, prompt->texts().last(),
                                              QStringLiteral("report-grid-barred.png"));
            prompt->dialogs.clear();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(2), Qt::LeftButton);
        QVERIFY(sent);
        QCOMPARE(shown, QStringList());
        QCOMPARE(prompt->texts(),
                 QStringList{QStringLiteral("报表的数据来自表格客户,您的权限隐藏或禁用了这个表格,不能打印或预览这个报表")});
    }

    void exits()
    {
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        app.ExitInstance();
        QVERIFY(!app.MainFrame());
    }
};

QTEST_MAIN(TestReportRoad)
#include "tst_reportroad.moc"
