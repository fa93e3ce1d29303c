// The report designer's property dialogs on a real system database: report properties with the
// data window's grids, the report height, bands and detail groups, cells, common cell properties
// and the cell import.
#include "foundation/Session.h"
#include "foundation/XmlItems.h"
#include "report/CAllCellProperty.h"
#include "report/CBandPropertyDlg.h"
#include "report/CCellInput.h"
#include "report/CCellPropertyDlg.h"
#include "report/CPageHeightDlg.h"
#include "report/CPrintPreviewDlg.h"
#include "report/CReportFrm.h"
#include "report/CReportPropertyDlg.h"
#include "report/CReportView.h"
#include "report/DesignDialogParts.h"
#include "report/core/ReportCodes.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/report/designer/DesignerFixture.h"

#include "controls/COwnerButton.h"
#include "report/CPreviewCanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace reportfixture;

namespace {

// Empty entries are kept, so the expected lists can show the blank first item that stands for no
// choice.
QStringList itemTexts(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

QStringList itemTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Sets the check state on the item itself, which makes the list emit itemChanged as a click on the
// box would. A text that is not in the list is passed over silently, and the test then fails at a
// later check.
void checkItem(QListWidget *list, const QString &text)
{
    for (QListWidgetItem *item : list->findItems(text, Qt::MatchExactly))
        item->setCheckState(Qt::Checked);
}

// Returns the first band of the kind, or null when the page has none. Tests use the null to prove
// that a band is gone, and otherwise count on the default kinds 1, 2, 3 and 6 being there.
CReportBand *bandOf(CReportPage &page, int kind)
{
    for (const auto &band : page.Bands)
        if (band->Kind == kind)
            return band.get();
    return nullptr;
}

// The band is appended at the end whatever its kind, and each one gets the same rectangle. Such
// bands overlap until a dialog stacks them again, so a position in this state says nothing about
// the order.
CReportBand *addBand(CReportPage &page, int kind, const QString &rows = QString())
{
    auto band = std::make_unique<CReportBand>();
    band->Kind = kind;
    // The height is in millimetres and the rectangle in hundredths of them, so 8 goes with the 800
    // between -2000 and -2800.
    band->Height = 8;
    band->Rect = {2000, -2000, 19000, -2800};
    band->RowCtrl = rows;
    page.Bands.push_back(std::move(band));
    return page.Bands.back().get();
}

// The cell starts at the same place each time and is owned by the band. The returned pointer
// remains valid while the band keeps the cell.
CReportCell *addCell(CReportBand &band, int type)
{
    auto cell = std::make_unique<CReportCell>();
    cell->Type = type;
    cell->Rect = {100, -100, 2100, -900};
    band.Cells.push_back(std::move(cell));
    return band.Cells.back().get();
}

} // namespace

// The tests share one database, so what one of them stores is there for the later ones. Frames and
// pages are opened anew in each test and are not written back unless a dialog does so.
class TestReportDialogs : public QObject {
    Q_OBJECT
    std::unique_ptr<DesignDatabase> db;
    // Takes the place of the user: it hands out the queued answers, fonts, colours and file names
    // in order and keeps the message boxes shown. A queued function is run with the dialog that is
    // being opened.
    std::unique_ptr<ScriptedPrompt> prompt;

    std::unique_ptr<CReportFrm> open(int node)
    {
        auto frame = std::make_unique<CReportFrm>();
        // The unique_ptr deletes the frame, so Qt must not do it on closing as well.
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        LoadReportDesign(kWindowNode, frame->View(), node);
        return frame;
    }

private slots:
    void initTestCase()
    {
        db = std::make_unique<DesignDatabase>();
        QVERIFY(Prepare(*db));
        prompt = std::make_unique<ScriptedPrompt>();
        // Set once for the whole run; init() does not touch it.
        g_nMayDesign = 1;
    }

    // Runs before each test and each data row. The queues for fonts, colours and file names are
    // not emptied here, so a test has to use up what it puts into them.
    void init()
    {
        prompt->boxes.clear();
        prompt->answers.clear();
        prompt->dialogs.clear();
    }

    void reportPropertiesListTheWindowsGrids()
    {
        auto frame = open(kNewReport);
        CReportView *view = frame->View();
        CReportPage &page = *view->DesignPage;
        // The stored names are out of list order, and the last one matches no grid of the window.
        // On OK the value is written again from the checked items, which gives G2;G4 without the
        // unknown name.
        page.DetailCtrls = QStringLiteral("G4;G2;Gone");
        QStringList masters, details;
        int masterIndex = -2;
        QString reportId;
        // The function runs inside OnCommand while the dialog is open. What the checks need is
        // copied into local variables, because the dialog is no longer at hand after the command
        // returns.
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *dialog = static_cast<CReportPropertyDlg *>(object);
            masters = itemTexts(dialog->MasterList());
            details = itemTexts(dialog->DetailList());
            masterIndex = dialog->MasterList()->currentIndex();
            reportId = dialog->findChild<QLineEdit *>(QStringLiteral("1019"))->text();
            dialog->findChild<QLineEdit *>(QStringLiteral("1014"))->setText(QStringLiteral("25"));
            dialog->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("200"));
            // Index 3 of the master list is G3: the blank entry, the window's own statement and G1
            // come before it.
            dialog->MasterList()->setCurrentIndex(3);
            dialog->findChild<QComboBox *>(QStringLiteral("1030"))->setCurrentIndex(1);
            dialog->findChild<QLineEdit *>(QStringLiteral("1031"))->setText(QStringLiteral("/dev/ttyUSB0"));
            dialog->AddActionRow(1, 3, QStringLiteral("?NAME"));
            dialog->AddActionRow(2, 0, QString());
            // Child widgets are found by their control number as object name, and 1 is the OK
            // button. The click leaves the result that is passed back as the outcome of the
            // dialog.
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return dialog->result();
        });
        view->OnCommand(ID_REPORT_PROPERTIES);
        // The window's own statement and its master grids, tab pages included, not group boxes.
        QCOMPARE(masters, (QStringList{QString(), QStringLiteral("订单"), QStringLiteral("G1"),
                                       QStringLiteral("G3")}));
        QCOMPARE(details, (QStringList{QStringLiteral("G2"), QStringLiteral("G4")}));
        // The page had no master grid, so the blank entry is chosen. The starting value of -2
        // would remain if the dialog had not been opened.
        QCOMPARE(masterIndex, 0);
        QCOMPARE(reportId, QString::number(kNewReport));
        QCOMPARE(page.MasterCtrl, QStringLiteral("G3"));
        QCOMPARE(page.DetailCtrls, QStringLiteral("G2;G4"));
        QCOMPARE(page.TopMargin, 25);
        QCOMPARE(page.PageWidth, 200);
        // The top margin of 25 puts the first band at -2500 with its height of 1600 kept. The page
        // width of 200 less the right margin of 20 moves the right edge from 19000 to 18000.
        QCOMPARE(page.Bands[0]->Rect, (RECT{2000, -2500, 18000, -4100}));
        // The last band moves down by the same 500 as the first, from -5200 to -5700, since all of
        // them are stacked from the top margin.
        QCOMPARE(page.Bands[3]->Rect, (RECT{2000, -5700, 18000, -6500}));
        QCOMPARE(view->ScrollSize(), QSize(22000, 31000));
        QCOMPARE(view->IsModified, 1);
        QCOMPARE(page.PrintType, 1);
        QCOMPARE(page.PrintPort, QStringLiteral("/dev/ttyUSB0"));
        // The action rows are stored in the page as one XML string, with the action and font
        // numbers as attributes and the expression as the item's text.
        QList<XmlItem> items;
        QVERIFY(ReadXmlItems(page.ActionStr, &items));
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].intAttribute(QStringLiteral("ACTION")), 1);
        QCOMPARE(items[0].intAttribute(QStringLiteral("FONT")), 3);
        QCOMPARE(items[0].text, QStringLiteral("?NAME"));
        QCOMPARE(items[1].intAttribute(QStringLiteral("ACTION")), 2);

        // The stored actions come back into the list; Cancel changes nothing.
        int rows = 0;
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *dialog = static_cast<CReportPropertyDlg *>(object);
            rows = dialog->ActionTable()->rowCount();
            dialog->findChild<QLineEdit *>(QStringLiteral("1014"))->setText(QStringLiteral("40"));
            // The margin was typed in but the dialog is left with Cancel, so the page must still
            // hold the 25 of the first round.
            return int(QDialog::Rejected);
        });
        view->IsModified = 0;
        view->OnCommand(ID_REPORT_PROPERTIES);
        QCOMPARE(rows, 2);
        QCOMPARE(page.TopMargin, 25);
        QCOMPARE(view->IsModified, 0);
    }

    void aNodeThatIsNoWindowOffersNoGrids()
    {
        // The dialog is driven through OnInitDialog and OnOK without being shown, so no queued
        // function is needed. Its parent node is a report here, not a window.
        CReportPropertyDlg dialog;
        dialog.ParentNodeId = kStoredReport;
        dialog.MasterName = QStringLiteral("G1");
        dialog.OnInitDialog();
        QCOMPARE(itemTexts(dialog.MasterList()), QStringList{QString()});
        QCOMPARE(dialog.DetailList()->count(), 0);
        // The stored name is kept unless another item is chosen.
        dialog.OnOK();
        QCOMPARE(dialog.MasterName, QStringLiteral("G1"));
    }

    void reportHeight()
    {
        CPageHeightDlg dialog;
        dialog.ReportNodeId = kStoredReport;
        // Both heights start equal, as when the user has entered nothing new. OK then asks for a
        // new height and stores nothing.
        dialog.CurrentHeight = dialog.NewHeight = 150;
        dialog.OnInitDialog();
        QVERIFY(dialog.OkButton()->toolTip().startsWith(QStringLiteral("报表高度是系统计算换页打印的依据")));
        dialog.OnOK();
        QCOMPARE(prompt->texts().last(), QStringLiteral("请输入新的报表高度"));
        // The result is still Rejected because OK did not finish the dialog, so the same dialog
        // can be used for the next two attempts.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        auto *entry = dialog.findChild<QLineEdit *>(QStringLiteral("1011"));
        // Zero differs from the current 150 and so passes the first check, but it is refused as a
        // height.
        entry->setText(QStringLiteral("0"));
        dialog.OnOK();
        QCOMPARE(prompt->texts().last(), QStringLiteral("报表高度设置失败"));
        entry->setText(QStringLiteral("250"));
        dialog.OnOK();
        QCOMPARE(prompt->texts().last(), QStringLiteral("报表高度设置成功,请重新打开报表进行打印"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Read back through a newly opened frame, to show that the height reached the database.
        // The temporary frame lives until the comparison is done. The node keeps 250 for the tests
        // that follow.
        QCOMPARE(open(kStoredReport)->View()->DesignPage->PageHeight, 250);

        // A node without a stored template cannot take a height.
        CPageHeightDlg other;
        other.ReportNodeId = kNewReport;
        other.OnInitDialog();
        other.findChild<QLineEdit *>(QStringLiteral("1011"))->setText(QStringLiteral("100"));
        other.OnOK();
        QCOMPARE(prompt->texts().last(), QStringLiteral("报表高度设置失败"));
    }

    void previewOpensTheHeightDialog()
    {
        CPrintPreviewDlg preview;
        CSendData request;
        // The request's Param carries the report's node number, which the preview has to pass on
        // to the height dialog.
        request.Param = kStoredReport;
        preview.SetRequest(request);
        QString opened;
        // The start value tells the failures apart: -1 means that no height dialog was opened, -2
        // that it was opened for another node.
        int current = -1;
        prompt->dialogs.enqueue([&](QObject *object) {
            opened = QString::fromLatin1(object->metaObject()->className());
            if (auto *dialog = qobject_cast<CPageHeightDlg *>(object))
                current = dialog->ReportNodeId == kStoredReport ? dialog->CurrentHeight : -2;
            return int(QDialog::Rejected);
        });
        preview.OnCommand(ID_REPORT_HEIGHT);
        QCOMPARE(opened, QStringLiteral("CPageHeightDlg"));
        QCOMPARE(current, preview.Canvas()->PaperHeight());
    }

    void bandsAndDetailGroups()
    {
        auto frame = open(kNewReport);
        CReportView *view = frame->View();
        CReportPage &page = *view->DesignPage;
        // The dialog works on the view's own page, not on a copy, so each step can be checked in
        // the page at once without pressing OK.
        CBandPropertyDlg dialog(view, &page);
        dialog.OnInitDialog();
        // All kinds of the first group are listed although the page holds only 1, 2, 3 and 6. The
        // check mark, not the presence in the list, tells whether a band exists.
        QCOMPARE(dialog.Codes(), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
        dialog.OnAddGroup();
        // A new group adds three codes, its number followed by 2, 3 and 4. They go after the first
        // group's footer 4 and before 5 and 6. No band is created yet.
        QCOMPARE(dialog.Codes(), (QList<int>{0, 1, 2, 3, 4, 12, 13, 14, 5, 6}));
        QCOMPARE(dialog.BandList()->item(6)->text(), QStringLiteral("明细1"));
        // Checking 明细1 creates its band and re-stacks the checked kinds in list order.
        QVERIFY(dialog.CheckCode(13, true));
        QVERIFY(bandOf(page, 13));
        // The new band is 1600 high and takes the place after the first detail band, which ends at
        // -5200. The page footer is pushed down from there to -6800.
        QCOMPARE(bandOf(page, 13)->Rect, (RECT{2000, -5200, 19000, -6800}));
        QCOMPARE(bandOf(page, 6)->Rect.top, -6800);
        // Structural changes count as edits also when the dialog is then cancelled.
        QCOMPARE(view->IsModified, 1);

        // Applying a height re-stacks the bands below.
        QVERIFY(dialog.SelectCode(2));
        // The height is entered in millimetres: 12 becomes 1200, so the band runs from -3600 to
        // -4800 and the next one starts there.
        dialog.findChild<QLineEdit *>(QStringLiteral("1016"))->setText(QStringLiteral("12"));
        dialog.OnApply();
        QCOMPARE(bandOf(page, 2)->Rect, (RECT{2000, -3600, 19000, -4800}));
        QCOMPARE(bandOf(page, 3)->Rect.top, -4800);

        // Unchecking asks; No checks the item again, Yes deletes the band and its cells.
        CReportCell *cell = addCell(*bandOf(page, 3), CELL_TEXT);
        // The view is made to point at the band and its cell in all three ways it has. Deleting
        // the band must clear each of them, or the view would keep pointers to freed objects.
        view->CurBand = bandOf(page, 3);
        view->CurCell = cell;
        view->SelectedCells = {cell};
        prompt->answers.enqueue(platform::IDNO);
        dialog.CheckCode(3, false);
        QCOMPARE(prompt->boxes.last().text, QStringLiteral("要删除该区吗?"));
        QVERIFY(bandOf(page, 3));
        // With No the box has to be checked again by the dialog, since the list had already taken
        // the mark away when the question came up.
        QCOMPARE(dialog.BandList()->item(3)->checkState(), Qt::Checked);
        prompt->answers.enqueue(platform::IDYES);
        dialog.CheckCode(3, false);
        QVERIFY(!bandOf(page, 3));
        QVERIFY(!view->CurCell && !view->CurBand && view->SelectedCells.isEmpty());

        // The first detail group cannot be deleted.
        QVERIFY(dialog.SelectCode(4));
        // Code 4 belongs to the group without a number, which each report keeps. The dialog only
        // shows the message.
        dialog.OnDeleteGroup();
        QCOMPARE(prompt->texts().last(), QStringLiteral("原明细组不能删除!"));
    }

    void deletedGroupNumberIsGivenAgain()
    {
        auto frame = open(kNewReport);
        CReportPage &page = *frame->View()->DesignPage;
        // One band is enough for a group to be listed with all three of its codes: 13 brings 12,
        // 13 and 14, and 23 brings 22, 23 and 24.
        addBand(page, 13);
        addBand(page, 23);
        addBand(page, 122); // group 12 is not reached from group 2, so it is not listed
        CBandPropertyDlg dialog(frame->View(), &page);
        dialog.OnInitDialog();
        QCOMPARE(dialog.Codes(), (QList<int>{0, 1, 2, 3, 4, 12, 13, 14, 22, 23, 24, 5, 6}));
        // Any code of the group will do to choose it. Code 12 has no band of its own here, yet
        // deleting the group removes band 13.
        QVERIFY(dialog.SelectCode(12));
        dialog.OnDeleteGroup();
        QCOMPARE(dialog.Codes(), (QList<int>{0, 1, 2, 3, 4, 22, 23, 24, 5, 6}));
        QVERIFY(!bandOf(page, 13));
        // A band that is not listed is not stacked either, so it keeps the rectangle it was given
        // by addBand.
        QCOMPARE(bandOf(page, 122)->Rect.top, -2000);
        dialog.OnAddGroup();
        QCOMPARE(dialog.Codes(), (QList<int>{0, 1, 2, 3, 4, 22, 23, 24, 22, 23, 24, 5, 6}));
    }

    void bandGridLists_data()
    {
        QTest::addColumn<int>("reportType");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("attachedOn");
        QTest::addColumn<QStringList>("attached");
        const QString g1 = QStringLiteral("G1"), g2 = QStringLiteral("G2"), g4 = QStringLiteral("G4");
        // In a list report a detail band may repeat over the master or a detail grid. The grids
        // that can be attached are the detail grids less the one chosen for the rows, so of G2 and
        // G4 only G4 remains.
        QTest::newRow("list detail") << 0 << 3 << QStringList{QString(), g1, g2, g4} << true
                                     << QStringList{g4}; // its row grid G2 is not offered
        // A header in a list report can take only the master grid for its rows. No detail grid is
        // used up by that, so both can be attached.
        QTest::newRow("list header") << 0 << 1 << QStringList{QString(), g1} << true
                                     << QStringList{g2, g4};
        // In a master-detail report the detail band is offered the detail grids but not the master
        // G1, and attaching is switched off with an empty list.
        QTest::newRow("master-detail detail") << 1 << 3 << QStringList{QString(), g2, g4} << false
                                              << QStringList{};
        QTest::newRow("master-detail footer") << 1 << 6 << QStringList{QString()} << false
                                              << QStringList{};
    }
    void bandGridLists()
    {
        QFETCH(int, reportType);
        QFETCH(int, code);
        QFETCH(QStringList, rows);
        QFETCH(bool, attachedOn);
        QFETCH(QStringList, attached);
        auto frame = open(kNewReport);
        CReportPage &page = *frame->View()->DesignPage;
        page.ReportType = reportType;
        page.MasterCtrl = QStringLiteral("G1");
        page.DetailCtrls = QStringLiteral("G2;G4");
        // Set before the dialog is built, so that the grid is already the band's row grid when the
        // lists are filled.
        bandOf(page, 3)->RowCtrl = QStringLiteral("G2");
        CBandPropertyDlg dialog(frame->View(), &page);
        dialog.OnInitDialog();
        // Selecting the band is what fills both lists for its kind, so they can be read only after
        // this call.
        QVERIFY(dialog.SelectCode(code));
        QCOMPARE(itemTexts(dialog.RowList()), rows);
        QCOMPARE(dialog.AttachList()->isEnabled(), attachedOn);
        QCOMPARE(itemTexts(dialog.AttachList()), attached);
    }

    void cellTypesOfferedByTheBand()
    {
        QVERIFY(!CCellPropertyDlg::OfferedTypes(BAND_PAGE_FOOTER).contains(CELL_FIELD));
        QVERIFY(CCellPropertyDlg::OfferedTypes(BAND_PAGE_HEADER).contains(CELL_PAGE_SUM));
        // The offered types depend on the part of the group and not on its number: footer 14 of
        // group 1 gets the same list as footer 4.
        QCOMPARE(CCellPropertyDlg::OfferedTypes(14), CCellPropertyDlg::OfferedTypes(4));
        QVERIFY(!CCellPropertyDlg::OfferedTypes(13).contains(CELL_BARCODE));

        // A type the band does not offer is kept on OK.
        auto frame = open(kNewReport);
        CReportPage &page = *frame->View()->DesignPage;
        for (const auto &[kind, type] : {std::pair{6, int(CELL_FIELD)}, {3, int(CELL_BARCODE)}}) {
            CReportBand *band = bandOf(page, kind);
            CReportCell *cell = addCell(*band, type);
            cell->Field = QStringLiteral("NAME");
            CCellPropertyDlg dialog(&page, band, cell, kWindowNode);
            dialog.OnInitDialog();
            // The stored type is not in the list, so nothing is chosen. OK must take -1 as no
            // change, or opening and closing the dialog would alter the cell.
            QCOMPARE(dialog.TypeList()->currentIndex(), -1);
            dialog.OnOK();
            QCOMPARE(cell->Type, type);
            QCOMPARE(cell->Field, QStringLiteral("NAME"));
        }
    }

    // A 总合计 or 总平均 in a list report's 表尾 reads the master grid's focus row: the cell
    // dialog says where the list's totals go while such a type is chosen there, and only there.
    void listTotalsSayWhereTheyGo_data()
    {
        QTest::addColumn<int>("reportType");
        QTest::addColumn<int>("bandKind");
        QTest::addColumn<int>("cellType");
        QTest::addColumn<bool>("told");
        // The notice needs three things together: a list report, the report footer and a total or
        // average type. Each row with false below changes just one of them.
        QTest::newRow("list, footer, total") << int(REPORT_LIST) << int(BAND_REPORT_FOOTER) << int(CELL_TOTAL_SUM) << true;
        QTest::newRow("list, footer, average") << int(REPORT_LIST) << int(BAND_REPORT_FOOTER) << int(CELL_TOTAL_AVG) << true;
        QTest::newRow("list, footer, text") << int(REPORT_LIST) << int(BAND_REPORT_FOOTER) << int(CELL_TEXT) << false;
        QTest::newRow("list, detail footer, total")
            << int(REPORT_LIST) << int(BAND_DETAIL_FOOTER) << int(CELL_TOTAL_SUM) << false;
        QTest::newRow("master-detail, footer, total")
            << int(REPORT_MASTER_DETAIL) << int(BAND_REPORT_FOOTER) << int(CELL_TOTAL_SUM) << false;
    }
    void listTotalsSayWhereTheyGo()
    {
        QFETCH(int, reportType);
        QFETCH(int, bandKind);
        QFETCH(int, cellType);
        QFETCH(bool, told);
        auto frame = open(kNewReport);
        CReportPage &page = *frame->View()->DesignPage;
        page.ReportType = reportType;
        CReportBand *band = addBand(page, bandKind);
        CReportCell *cell = addCell(*band, CELL_TEXT);
        CCellPropertyDlg dialog(&page, band, cell, kWindowNode);
        dialog.OnInitDialog();
        // The cell starts as text, so there is nothing to tell yet. isHidden is asked because the
        // dialog is not shown, and isVisible would be false for all its children.
        QVERIFY(dialog.TotalNotice()->isHidden());
        dialog.ChooseType(cellType);
        QCOMPARE(!dialog.TotalNotice()->isHidden(), told);
        // The text is there in every row, also while the label is hidden; only its visibility
        // changes with the type.
        QCOMPARE(dialog.TotalNotice()->text(), CCellPropertyDlg::ListFooterTotalText());
        // Shown as the designer sees it, for the documentation.
        const QString pictures = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
        // Runs only when the environment variable names a directory, and for one row of the table,
        // so that an ordinary run opens no window and writes no file.
        if (told && cellType == CELL_TOTAL_SUM && !pictures.isEmpty()) {
            dialog.show();
            // Waits until the window is really on the screen, so the picture is not taken of a
            // dialog that has yet to be laid out.
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QVERIFY(dialog.grab().save(pictures + QStringLiteral("/report-list-total.png")));
        }
    }

    void cellFieldsAndFormats()
    {
        auto frame = open(kNewReport);
        CReportPage &page = *frame->View()->DesignPage;
        CReportBand *detail = bandOf(page, 3);
        detail->RowCtrl = QStringLiteral("G1");
        CReportCell *cell = addCell(*detail, CELL_FIELD);
        cell->DisplayRule = QStringLiteral("?Name+'x'");
        CCellPropertyDlg dialog(&page, detail, cell, kWindowNode);
        dialog.OnInitDialog();
        // The band's only grid is preselected; its fields come from the window's statement.
        QCOMPARE(dialog.SourceList()->currentText(), QStringLiteral("G1"));
        QCOMPARE(dialog.findChild<QPlainTextEdit *>(QStringLiteral("1026"))->toPlainText(),
                 QStringLiteral("?Name+'x'"));
        // The source is chosen by name, after which the field list holds a blank entry and the
        // columns of the grid's statement.
        dialog.ChooseSource(QStringLiteral("G1"));
        QCOMPARE(itemTexts(dialog.FieldList()),
                 (QStringList{QString(), QStringLiteral("ID"), QStringLiteral("NAME"),
                              QStringLiteral("MADE"), QStringLiteral("AMOUNT")}));
        dialog.ChooseField(QStringLiteral("NAME"));
        // A text column has no formats to choose from, so the list is switched off and its label
        // is empty.
        QVERIFY(!dialog.FormatList()->isEnabled());
        QVERIFY(dialog.FormatLabel()->text().isEmpty());
        // A new type empties the rule and offers its formats.
        dialog.ChooseType(CELL_QUERY);
        QVERIFY(dialog.findChild<QPlainTextEdit *>(QStringLiteral("1026"))->toPlainText().isEmpty());
        QCOMPARE(dialog.FormatLabel()->text(), QStringLiteral("请选择日期时间格式:"));
        QCOMPARE(dialog.FormatList()->count(), 3);
        // Going back to the field type starts over: source and field have to be chosen again after
        // a change of type.
        dialog.ChooseType(CELL_FIELD);
        dialog.ChooseSource(QStringLiteral("G1"));
        dialog.ChooseField(QStringLiteral("AMOUNT"));
        dialog.FormatList()->setCurrentIndex(-1);
        // Edit 1021 is the cell's top, entered as a positive distance and stored as -300.
        dialog.findChild<QLineEdit *>(QStringLiteral("1021"))->setText(QStringLiteral("300"));
        dialog.OnOK();
        QCOMPARE(cell->Type, int(CELL_FIELD));
        QCOMPARE(cell->SourceCtrl, QStringLiteral("G1"));
        QCOMPARE(cell->Field, QStringLiteral("AMOUNT"));
        QCOMPARE(cell->Rect.top, -300);
        // The rule the cell came with was emptied by the change of type and is not brought back by
        // returning to the first type, so OK stores it empty.
        QVERIFY(cell->DisplayRule.isEmpty());
    }

    void totalsOfferTheRelatedGrids()
    {
        auto frame = open(kNewReport);
        CReportPage &page = *frame->View()->DesignPage;
        bandOf(page, 3)->RowCtrl = QStringLiteral("G1");
        CReportBand *footer = addBand(page, 4, QStringLiteral("G2"));
        CReportBand *groupFooter = addBand(page, 14, QStringLiteral("G4"));
        addBand(page, 13, QStringLiteral("G3"));
        // Footer 4 offers its own grid first and then G1 of the detail band 3. Footer 14 offers
        // only its own G4, although band 13 of the same group has G3.
        for (const auto &[band, expected] :
             {std::pair{footer, QStringList{QStringLiteral("G2"), QStringLiteral("G1")}},
              {groupFooter, QStringList{QStringLiteral("G4")}}}) {
            CReportCell *cell = addCell(*band, CELL_TEXT);
            CCellPropertyDlg dialog(&page, band, cell, kWindowNode);
            dialog.OnInitDialog();
            dialog.ChooseType(CELL_TOTAL_SUM);
            QCOMPARE(itemTexts(dialog.SourceList()), expected);
        }
    }

    void fontHeights_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("height");
        QTest::newRow("8") << 8 << -263;
        QTest::newRow("10") << 10 << -328;
        QTest::newRow("12") << 12 << -394;
        QTest::newRow("36") << 36 << -1185;
    }
    void fontHeights()
    {
        QFETCH(int, points);
        QFETCH(int, height);
        // The function takes tenths of a point, so 8 points are passed as 80. The result is
        // negative, which in a LOGFONT means the height of the characters and not of the whole
        // line cell.
        QCOMPARE(ReportFontHeight(points * 10), height);
        // The font button of the cell dialog writes it into the cell at once.
        CReportPage page;
        CReportBand band;
        band.Kind = 3;
        CReportCell cell;
        QFont chosen(QStringLiteral("黑体"));
        chosen.setPointSize(points);
        chosen.setBold(true);
        prompt->fonts.enqueue(chosen);
        // Page, band and cell are plain local objects, and -1 stands in place of a window node:
        // the font button needs no database.
        CCellPropertyDlg dialog(&page, &band, &cell, -1);
        dialog.findChild<QPushButton *>(QStringLiteral("1005"))->click();
        // Checked without OnOK, because the button writes to the cell directly.
        QCOMPARE(cell.Font.GetLogFont().lfHeight, height);
        QCOMPARE(cell.Font.GetLogFont().FaceName(), QStringLiteral("黑体"));
        QCOMPARE(cell.Font.GetLogFont().lfWeight, 700);
        // Records that the cell was altered before OK, which the dialog's result alone would not
        // tell.
        QCOMPARE(dialog.ChangedAtOnce, 1);
    }

    void commonCellProperties()
    {
        CReportCell a, b;
        a.Font.SetHeight(-500);
        CAllCellProperty untouched;
        untouched.OnOK();
        // Nothing was chosen in this dialog, so the cell keeps its font height of -500 instead of
        // being given a default font.
        untouched.ApplyTo(a);
        QCOMPARE((QList<int>{a.HAlign, a.VAlign, a.LeftLine, a.TopLine, a.RightLine, a.BottomLine}),
                 (QList<int>{0, 0, 0, 0, 0, 0}));
        QCOMPARE(a.Font.GetLogFont().lfHeight, -500);

        CAllCellProperty chosen;
        QFont font(QStringLiteral("黑体"));
        font.setPointSize(12);
        font.setItalic(true);
        // Font and colour wait in separate queues, so the order of the two button clicks below
        // does not matter.
        prompt->fonts.enqueue(font);
        prompt->colours.enqueue(QColor(0, 0, 255));
        chosen.findChild<QPushButton *>(QStringLiteral("1005"))->click();
        chosen.findChild<QPushButton *>(QStringLiteral("1001"))->click();
        chosen.findChild<QCheckBox *>(QStringLiteral("1041"))->setChecked(true);
        chosen.findChild<QAbstractButton *>(QStringLiteral("1015"))->setChecked(true);
        chosen.OnOK();
        chosen.ApplyTo(b);
        QCOMPARE(b.HAlign, 2);
        QCOMPARE(b.TopLine, 1);
        QCOMPARE(b.LeftLine, 0);
        // The stored colour has red in the lowest byte and blue in the highest, so pure blue is
        // 0xFF0000.
        QCOMPARE(b.BackColor, 0xFF0000);
        // The same 12 points give -394 in the fontHeights table, so both dialogs convert in the
        // same way.
        QCOMPARE(b.Font.GetLogFont().lfHeight, -394);
        // The chosen font was italic, but that attribute is not carried over to the cell.
        QCOMPARE(b.Font.GetLogFont().lfItalic, 0);
    }

    void picturesAreTakenAtOnce()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("p.bmp"));
        const QString empty = dir.filePath(QStringLiteral("e.jpg"));
        QImage image(4, 2, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(picture));
        // Opened for writing and closed again, which leaves a file of no bytes. It serves below as
        // a picture that exists but has no content.
        QFile file(empty);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        CReportPage page;
        CReportBand band;
        band.Kind = 3;
        CReportCell cell;
        CCellPropertyDlg dialog(&page, &band, &cell, -1);
        dialog.OnInitDialog();
        prompt->fileNames.enqueue(picture);
        dialog.findChild<QPushButton *>(QStringLiteral("1006"))->click();
        // Choosing a picture turns the cell into an image cell and moves the type list along with
        // it, without OK.
        QCOMPARE(cell.Type, int(CELL_IMAGE));
        QCOMPARE(dialog.TypeList()->currentText(), QStringLiteral("图像"));
        QVERIFY(!cell.Picture.isEmpty());
        QCOMPARE(dialog.ChangedAtOnce, 1);

        CAllCellProperty common;
        prompt->fileNames.enqueue(empty);
        common.findChild<QPushButton *>(QStringLiteral("1006"))->click();
        // The flag tells that a file was picked, even an empty one. Without it ApplyTo could not
        // tell an empty picture from none chosen.
        QCOMPARE(common.PictureChosen, 1);
        common.OnOK();
        common.ApplyTo(cell);
        // The cell still held the bitmap from the first half of the test. The empty choice
        // replaces it, while the type remains image.
        QVERIFY(cell.Picture.isEmpty());
        QCOMPARE(cell.Type, int(CELL_IMAGE));
    }

    void importingFieldsWithTitles()
    {
        auto frame = open(kNewReport);
        CReportView *view = frame->View();
        CReportPage &page = *view->DesignPage;
        CReportBand *detail = bandOf(page, 3);
        detail->RowCtrl = QStringLiteral("G1");
        CCellInput dialog(view, &page, kWindowNode);
        dialog.OnInitDialog();
        // The targets are the page's bands by label, in page order, so index 2 below is the detail
        // band.
        QCOMPARE(itemTexts(dialog.TargetBands()),
                 (QStringList{QStringLiteral("表头"), QStringLiteral("明细头"), QStringLiteral("明细"),
                              QStringLiteral("页尾")}));
        // No import type is chosen yet. OK only warns, and the dialog can be used further.
        dialog.OnOK();
        QCOMPARE(prompt->texts().last(), QStringLiteral("请选择导入类型"));
        QCOMPARE(prompt->boxes.last().caption, QStringLiteral("警告"));
        // The source band decides which grids are offered, and the grid chosen next decides the
        // fields, so the calls must come in this order.
        dialog.ChooseSourceBand(2);
        QCOMPARE(itemTexts(dialog.Sources()), QStringList{QStringLiteral("G1")});
        dialog.ChooseSource(0);
        for (const QString &field : {QStringLiteral("NAME"), QStringLiteral("MADE"), QStringLiteral("AMOUNT")})
            checkItem(dialog.Fields(), field);
        dialog.ImportTypes()->setCurrentIndex(1);
        dialog.TargetBands()->setCurrentIndex(2);
        // With titles each checked field gives two cells, so three fields make the six counted
        // below.
        dialog.TitleCheck()->setChecked(true);
        dialog.OnOK();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(detail->Cells.size(), size_t(6));
        for (int i = 0; i < 6; ++i) {
            const CReportCell &cell = *detail->Cells[i];
            // The band is 19000 - 2000 = 17000 wide, and a sixth of it is 2833 in whole numbers.
            // The last cell therefore ends at 16998, two short of the band's edge.
            QCOMPARE(cell.Rect, (RECT{i * 2833, 0, (i + 1) * 2833, -800}));
            // Title and field alternate: even places hold the text cell with the field's name, odd
            // places the field cell bound to G1.
            QCOMPARE(cell.Type, i % 2 ? int(CELL_FIELD) : int(CELL_TEXT));
        }
        QCOMPARE(detail->Cells[0]->Name, QStringLiteral("NAME"));
        QCOMPARE(detail->Cells[1]->Field, QStringLiteral("NAME"));
        QCOMPARE(detail->Cells[1]->SourceCtrl, QStringLiteral("G1"));
        QCOMPARE(detail->Cells[5]->Field, QStringLiteral("AMOUNT"));
    }
};

// Creates the QApplication that the dialogs need and runs the slots. The Q_OBJECT class stands in
// a .cpp file, so its .moc has to be included after it.
QTEST_MAIN(TestReportDialogs)
#include "tst_reportdialogs.moc"
