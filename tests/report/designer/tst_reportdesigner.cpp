// The report designer's frame and view on a real system database: loading a node's template or
// the defaults, mouse editing, saving, the layout commands and the painting.
#include "data/KeyValueItems.h"
#include "data/ObjectArchive.h"
#include "data/RequestPath.h"
#include "report/CReportCellBar.h"
#include "report/CReportFrm.h"
#include "report/CReportView.h"
#include "report/ReportDesignPainter.h"
#include "report/core/ReportCodes.h"
#include "tests/common/DesignRightSession.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/report/designer/DesignerFixture.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QToolBar>
#include <QTest>

using namespace reportfixture;

namespace {

// A cell of the given band-relative rectangle, appended to the band.
CReportCell *addCell(CReportBand &band, RECT rect)
{
    auto cell = std::make_unique<CReportCell>();
    cell->Rect = rect;
    // Cells are held through unique_ptr, so the returned raw pointer stays valid when later calls
    // grow the vector. It dies when the cell is deleted from the band or the page goes away.
    band.Cells.push_back(std::move(cell));
    return band.Cells.back().get();
}

// Mouse positions in these tests are page coordinates, while cells are stored relative to their
// band. Y runs negative downwards: with a band at (2000, -2000), the band point (500, -500)
// becomes (2500, -2500).
QPoint absolute(const CReportBand &band, int x, int y)
{
    return QPoint(band.Rect.left + x, band.Rect.top + y);
}

// The page is turned into its stored design tree and serialised, so that two pages can be compared
// as a whole instead of field by field.
QByteArray treeBytes(const CReportPage &page)
{
    return ObjectToBytes(*DesignFromPage(page));
}

} // namespace

// One database and one prompt serve all the tests of the class. Each test opens its own frame
// through open(), so edits stay inside that frame unless the test saves them to the database.
class TestReportDesigner : public QObject {
    Q_OBJECT
    DesignRightSession administrator; // the administrator's session
    // Created in initTestCase rather than in a constructor, because a failing preparation can then
    // be reported through QVERIFY.
    std::unique_ptr<DesignDatabase> db;
    std::unique_ptr<ScriptedPrompt> prompt;

    // A designer frame on a node under the data window.
    std::unique_ptr<CReportFrm> open(int node)
    {
        auto frame = std::make_unique<CReportFrm>();
        // The unique_ptr owns the frame. If closing also deleted it, a test that calls close()
        // would end in a second deletion.
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        LoadReportDesign(kWindowNode, frame->View(), node);
        return frame;
    }

private slots:
    // QtTest runs this once before the other slots, and a failure here keeps all of them from
    // running, so the tests may use db and prompt without checking them.
    void initTestCase()
    {
        db = std::make_unique<DesignDatabase>();
        QVERIFY(Prepare(*db));
        prompt = std::make_unique<ScriptedPrompt>();
    }

    // Runs before each test function and each data row. An answer left over from a failed test
    // would otherwise be taken by the first question of the next one, and boxes.first() would show
    // an old message.
    void init()
    {
        prompt->boxes.clear();
        prompt->answers.clear();
    }

    void toolbarInOrder()
    {
        auto frame = open(kNewReport);
        QList<int> ids;
        // Each action carries its command number in data(). Separators are written as 0, so the
        // list below checks the grouping as well as the order.
        for (QAction *action : frame->DesignToolBar()->actions())
            ids << (action->isSeparator() ? 0 : action->data().toInt());
        QCOMPARE(ids, (QList<int>{32822, 32823, 32835, 0, 32824, 32825, 32826, 32827, 32809,
                                  32810, 32811, 32812, 32813, 32833, 32834, 32944, 32943, 32941,
                                  32942, 32860, 0, 32837, 32838, 32780}));
        QVERIFY(!frame->Command(ID_EXIT_SYSTEM)->isEnabled());
        QCOMPARE(frame->windowTitle(), QStringLiteral("报表设计"));
    }

    void loading_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QSize>("scroll");
        // The same four kinds are expected for a new, a damaged and a missing node: whatever
        // cannot be loaded falls back to the default bands, and only the stored template brings
        // its own list.
        const QList<int> defaults{1, 2, 3, 6};
        QTest::newRow("new node") << kNewReport << defaults << QSize(22000, 30700);
        QTest::newRow("stored") << kStoredReport << QList<int>{3} << QSize(12000, 17000);
        QTest::newRow("damaged") << kDamagedReport << defaults << QSize(22000, 30700);
        QTest::newRow("no such node") << 99 << defaults << QSize(22000, 30700);
    }
    void loading()
    {
        QFETCH(int, node);
        QFETCH(QList<int>, kinds);
        QFETCH(QSize, scroll);
        auto frame = open(node);
        CReportView *view = frame->View();
        QVERIFY(view->DesignPage);
        QList<int> loaded;
        for (const auto &band : view->DesignPage->Bands)
            loaded << band->Kind;
        QCOMPARE(loaded, kinds);
        QCOMPARE(view->ScrollSize(), scroll);
        // The node number is kept even when nothing could be loaded for it: the last row expects
        // 99 here, together with the default bands.
        QCOMPARE(view->NodeId, node);
        QCOMPARE(view->ParentNodeId, kWindowNode);
        // Filling in the default bands does not count as an edit, so a frame that was only opened
        // has nothing to save.
        QCOMPARE(view->IsModified, 0);
        if (kinds == QList<int>{1, 2, 3, 6}) {
            // Bands are stacked without gaps. The first is 1600 high, from -2000 to -3600, and the
            // fourth starts at -5200, so the two between them share the remaining 1600. All run
            // from 2000 to 19000 across.
            QCOMPARE(view->DesignPage->Bands[0]->Rect, (RECT{2000, -2000, 19000, -3600}));
            QCOMPARE(view->DesignPage->Bands[3]->Rect, (RECT{2000, -5200, 19000, -6000}));
        }
    }

    void armedClickInsertsACellThatBecomesCurrent()
    {
        auto frame = open(kNewReport);
        CReportView *view = frame->View();
        CReportBand *first = view->DesignPage->Bands[0].get();
        frame->Command(ID_INSERT_CELL)->trigger();
        // InsertArmed is 0 while an insertion is waiting for its click and -1 otherwise, so it
        // must not be read as a plain true or false value.
        QCOMPARE(view->InsertArmed, 0);
        view->OnLButtonDown(QPoint(5000, -2500), false);
        view->OnLButtonUp();
        QCOMPARE(first->Cells.size(), size_t(1));
        CReportCell *cell = first->Cells[0].get();
        // The click becomes the new cell's top-left corner, relative to the band: (5000, -2500)
        // less the band's (2000, -2000) gives (3000, -500). The cell is 2000 wide and 800 high,
        // hence 5000 and -1300.
        QCOMPARE(cell->Rect, (RECT{3000, -500, 5000, -1300}));
        QCOMPARE(view->CurCell, cell);
        QCOMPARE(view->CurBand, first);
        QCOMPARE(cell->Selected, 1);
        // A plain click marks the cell through Selected and CurCell only. SelectedCells is left to
        // clicks made with Ctrl.
        QVERIFY(view->SelectedCells.isEmpty());
        QCOMPARE(view->InsertArmed, -1);
        QCOMPARE(view->IsModified, 1);
        // The bar shows distances downwards as positive numbers, so the stored top of -500 reads
        // 500.
        QCOMPARE(frame->CellBar()->Edit(CReportCellBar::IDC_CELL_TOP)->text(), QStringLiteral("500"));

        // Armed outside every band: nothing inserted, still armed; the paper click clears all.
        view->OnCommand(ID_INSERT_CELL);
        // The point lies left of the band's edge at 2000 and above its top at -2000, so no band is
        // hit.
        view->OnLButtonDown(QPoint(500, -500), false);
        QCOMPARE(view->InsertArmed, 0);
        QCOMPARE(first->Cells.size(), size_t(1));
        QVERIFY(!view->CurCell);
        QCOMPARE(cell->Selected, 0);
        QVERIFY(frame->CellBar()->Edit(CReportCellBar::IDC_CELL_LEFT)->text().isEmpty());
    }

    void overlappingCellsAndCtrlSelection()
    {
        auto frame = open(kNewReport);
        CReportView *view = frame->View();
        CReportBand &band = *view->DesignPage->Bands[2];
        CReportCell *a = addCell(band, {0, 0, 3000, -800});
        CReportCell *b = addCell(band, {1000, 0, 4000, -800});
        CReportCell *c = addCell(band, {5000, 0, 6000, -800});
        // The point at 2000 lies in a (0 to 3000) and in b (1000 to 4000). Both become selected,
        // and the later one in the band's list becomes the current cell.
        view->OnLButtonDown(absolute(band, 2000, -400), false);
        QCOMPARE(a->Selected, 1);
        QCOMPARE(b->Selected, 1);
        QCOMPARE(view->CurCell, b);
        QVERIFY(view->SelectedCells.isEmpty());
        // Ctrl adds new cells in click order; an already selected one is not listed again.
        view->OnLButtonDown(absolute(band, 5500, -400), true);
        view->OnLButtonDown(absolute(band, 500, -400), true);
        // The click at 500 hits only a, which the plain click had already selected. It becomes
        // current without entering the list, so c stays the only entry.
        QCOMPARE(view->SelectedCells, (QList<CReportCell *>{c}));
        QCOMPARE(view->CurCell, a);
    }

    void dragStrips_data()
    {
        QTest::addColumn<QPoint>("at");    // relative to the cell's top-left corner
        QTest::addColumn<int>("handle");
        QTest::addColumn<RECT>("dragged"); // after a drag of (+300, -200)
        // The cell is 3000 wide and 800 high. A point 50 inside an edge takes hold of that edge,
        // and the drag then moves it along one axis only: the left edge goes from 1000 to 1300 and
        // the -200 is ignored.
        QTest::newRow("left") << QPoint(50, -400) << 0 << RECT{1300, -1000, 4000, -1800};
        QTest::newRow("bottom") << QPoint(1500, -750) << 1 << RECT{1000, -1000, 4000, -2000};
        QTest::newRow("right") << QPoint(2950, -400) << 2 << RECT{1000, -1000, 4300, -1800};
        QTest::newRow("top") << QPoint(1500, -50) << 3 << RECT{1000, -1200, 4000, -1800};
        // Away from the edges there is no handle, which is reported as -1. The drag then shifts
        // the whole cell by (+300, -200) and keeps its size.
        QTest::newRow("inside") << QPoint(1500, -400) << -1 << RECT{1300, -1200, 4300, -2000};
    }
    void dragStrips()
    {
        QFETCH(QPoint, at);
        QFETCH(int, handle);
        QFETCH(RECT, dragged);
        auto frame = open(kNewReport);
        CReportView *view = frame->View();
        CReportBand &band = *view->DesignPage->Bands[0];
        CReportCell *cell = addCell(band, {1000, -1000, 4000, -1800});
        // The cell is clicked in its middle first, so the moves below meet it as the current cell.
        view->OnLButtonDown(absolute(band, 2000, -1400), false);
        view->OnLButtonUp();
        // The offset is added to the cell's corner and then to the band's: the left row gives
        // (1050, -1400) in the band and (3050, -3400) on the page.
        const QPoint point = absolute(band, 1000 + at.x(), -1000 + at.y());
        // A move with no button pressed already decides the handle and the cursor. Even handles
        // are the vertical edges and get the horizontal size cursor, odd ones the vertical size
        // cursor.
        view->OnMouseMove(point);
        QCOMPARE(view->DragHandle, handle);
        if (handle >= 0)
            QCOMPARE(view->viewport()->cursor().shape(),
                     handle % 2 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
        // The press must come at the same point as the move before it. The second move is then
        // measured from there, which gives the (+300, -200) of the table.
        view->OnLButtonDown(point, false);
        view->OnMouseMove(point + QPoint(300, -200));
        view->OnLButtonUp();
        QCOMPARE(cell->Rect, dragged);
        QCOMPARE(view->DragHandle, -1);
    }

    void dialogBarWritesTheCurrentCell()
    {
        auto frame = open(kNewReport);
        CReportView *view = frame->View();
        CReportBand &band = *view->DesignPage->Bands[0];
        CReportCell *cell = addCell(band, {1000, -100, 4000, -900});
        view->OnLButtonDown(absolute(band, 2000, -400), false);
        QLineEdit *bottom = frame->CellBar()->Edit(CReportCellBar::IDC_CELL_BOTTOM);
        QCOMPARE(bottom->text(), QStringLiteral("900"));
        bottom->clear();
        // Key by key, as a user would type, so the cell follows the edit without OK or a focus
        // change. The positive 1200 is stored as -1200.
        QTest::keyClicks(bottom, QStringLiteral("1200"));
        QCOMPARE(cell->Rect.bottom, -1200);
    }

    void saveThenLoadGivesTheSameTree()
    {
        // The tap records the requests of this one kind that reach the data service, so the test
        // can look at what was really sent and not only at the message shown.
        RequestTap tap(db->gateway().DataService(), REQ_EDIT_MODEL_NODE);
        auto frame = open(kSavedReport);
        CReportView *view = frame->View();
        int saved = -1;
        view->DesignSaved = [&saved](int node) { saved = node; };
        view->OnCommand(ID_INSERT_CELL);
        // The armed click also sets IsModified. The two direct assignments below do not go through
        // the view, but they are saved along with the inserted cell.
        view->OnLButtonDown(QPoint(5000, -2500), false);
        view->DesignPage->Bands[0]->Cells[0]->Name = QStringLiteral("标题");
        view->DesignPage->PrintPort = QStringLiteral("/dev/ttyS1");
        frame->Command(ID_SAVE_REPORT)->trigger();
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));
        QCOMPARE(view->IsModified, 0);
        QCOMPARE(saved, kSavedReport);
        QCOMPARE(tap.requests().size(), 1);
        const CSendData &request = tap.requests().first();
        QCOMPARE(request.Param, 2);
        QCOMPARE(request.KeyValue, QString::number(kSavedReport));
        // The body is a list of key and value pairs in a fixed order: the node's type first, then
        // the serialised template under SHOWOBJECT.
        const auto items = ReadKeyValueItems(request.Contents, false);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0], qMakePair(QStringLiteral("NodeType"), QStringLiteral("4")));
        QCOMPARE(items[1].first, QStringLiteral("SHOWOBJECT"));

        // A second frame reads the node back from the database while the first one still holds its
        // own page, so the comparison is between stored and edited data.
        auto again = open(kSavedReport);
        QCOMPARE(treeBytes(*again->View()->DesignPage), treeBytes(*view->DesignPage));
        // Checked separately because the byte comparison would also succeed if the name were
        // dropped from both serialised trees.
        QCOMPARE(again->View()->DesignPage->Bands[0]->Cells[0]->Name, QStringLiteral("标题"));
    }

    void failedSaveKeepsTheChangesAndTheFrame()
    {
        auto frame = open(kNewReport);
        frame->show();
        CReportView *view = frame->View();
        // Set by hand so that close() has a reason to ask. Without it the frame would close
        // without a question.
        view->IsModified = 1;
        // With no gateway the save has nowhere to go and fails, although the question has been
        // answered with Yes.
        SetRequestGateway(nullptr);
        prompt->answers.enqueue(platform::IDYES);
        const bool closed = frame->close();
        // The gateway goes back before the first QVERIFY. A failed check returns from the function
        // at once and would otherwise leave every later test without a gateway.
        SetRequestGateway(&db->gateway());
        QVERIFY(!closed);
        QVERIFY(frame->isVisible());
        QCOMPARE(prompt->boxes.first().text, QStringLiteral("数据已更改,需要保存吗"));
        QCOMPARE(prompt->boxes.first().caption, QStringLiteral("警告"));
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存新数据失败"));
        QCOMPARE(view->IsModified, 1);
        // No closes without saving.
        prompt->answers.enqueue(platform::IDNO);
        QVERIFY(frame->close());
    }

    void layoutCommands_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QList<int>>("lefts");      // of the listed cells, before
        QTest::addColumn<QList<RECT>>("expected");  // of the listed cells, after
        const int w = 1000;
        // The tables give width and height, while a RECT holds edges: cell(0, -100, 1000, 800) is
        // the rectangle from (0, -100) to (1000, -900).
        const auto cell = [](int left, int top, int width, int height) {
            return RECT{left, top, left + width, top - height};
        };
        // The cells span 0 to 5000 and are 1000 wide each, which leaves 2000 for two gaps of 1000.
        // The places 0, 2000 and 4000 are given out in click order, so the cell that stood at 4000
        // ends at 0.
        QTest::newRow("space across") << int(ID_SPACE_ACROSS) << QList<int>{4000, 0, 1500}
                                      << QList<RECT>{cell(0, -100, w, 800), cell(2000, -100, w, 800),
                                                     cell(4000, -100, w, 800)};
        QTest::newRow("one cell spaces nothing") << int(ID_SPACE_ACROSS) << QList<int>{4000}
                                                 << QList<RECT>{cell(4000, -100, w, 800)};
        QTest::newRow("chain left right") << int(ID_CELL_CHAIN_LEFT_RIGHT) << QList<int>{0, 3000}
                                          << QList<RECT>{cell(0, -100, w, 800), cell(1000, -100, w, 800)};
        // The first clicked cell stays where it is and the next is put against its left side: 3000
        // less its width of 1000 gives 2000.
        QTest::newRow("chain right left") << int(ID_CHAIN_RIGHT_LEFT) << QList<int>{3000, 0}
                                          << QList<RECT>{cell(3000, -100, w, 800), cell(2000, -100, w, 800)};
        QTest::newRow("chain top down") << int(ID_CHAIN_TOP_DOWN) << QList<int>{0, 3000}
                                        << QList<RECT>{cell(0, -100, w, 800), cell(0, -900, w, 800)};
        // The second cell's bottom meets the first one's top at -100, so its own top becomes 700.
        // That is above the band's upper edge, and the command does not hold it back.
        QTest::newRow("chain bottom up") << int(ID_CHAIN_BOTTOM_UP) << QList<int>{0, 3000}
                                         << QList<RECT>{cell(0, -100, w, 800), cell(0, 700, w, 800)};
        // The last clicked cell is the current one, and it sets the edge: both cells end at 6000,
        // not at the 3000 of the first.
        QTest::newRow("align left to the current") << int(ID_CELL_ALIGN_LEFT) << QList<int>{3000, 6000}
                                                   << QList<RECT>{cell(6000, -100, w, 800), cell(6000, -100, w, 800)};
    }
    void layoutCommands()
    {
        QFETCH(int, command);
        QFETCH(QList<int>, lefts);
        QFETCH(QList<RECT>, expected);
        auto frame = open(kNewReport);
        CReportView *view = frame->View();
        CReportBand &band = *view->DesignPage->Bands[0];
        QList<CReportCell *> cells;
        for (int left : lefts)
            cells << addCell(band, {left, -100, left + 1000, -900});
        // Clicking with Ctrl in table order fills SelectedCells in that order, on which the
        // spacing and chain results depend. The point 500 inside each cell hits no other cell in
        // these rows.
        for (CReportCell *cell : cells)
            view->OnLButtonDown(absolute(band, cell->Rect.left + 500, -500), true);
        QCOMPARE(view->SelectedCells, cells);
        // Cleared after the selection, so the last check sees only what the command itself
        // changed.
        view->IsModified = 0;
        frame->Command(command)->trigger();
        QList<RECT> after;
        for (CReportCell *cell : cells)
            after << cell->Rect;
        QCOMPARE(after, expected);
        // Of the rows above, only the spacing of a single cell expects 0, since that command
        // leaves the template as it was.
        QCOMPARE(view->IsModified, cells.size() > 1 || command == ID_CELL_ALIGN_LEFT ? 1 : 0);
    }

    void deletingCells()
    {
        auto frame = open(kNewReport);
        CReportView *view = frame->View();
        CReportBand &band = *view->DesignPage->Bands[0];
        addCell(band, {0, -100, 1000, -900});
        CReportCell *b = addCell(band, {2000, -100, 3000, -900});
        view->OnLButtonDown(absolute(band, 500, -500), false);
        // The first answer is No, which must leave both cells in place. The second round deletes
        // only the current cell, the one at 0.
        prompt->answers.enqueue(platform::IDNO);
        view->OnCommand(ID_DELETE_CELL);
        QCOMPARE(band.Cells.size(), size_t(2));
        QCOMPARE(prompt->boxes.last().text, QStringLiteral("真的要删除所选单元格吗?"));
        QCOMPARE(prompt->boxes.last().caption, QStringLiteral("警告"));
        prompt->answers.enqueue(platform::IDYES);
        view->OnCommand(ID_DELETE_CELL);
        QCOMPARE(band.Cells.size(), size_t(1));
        QCOMPARE(band.Cells[0].get(), b);
        // The deleted cell was the current one, so the view has to let go of the pointer before
        // anything uses it again.
        QVERIFY(!view->CurCell);
        // Without a current cell nothing is deleted, but the template counts as changed.
        view->IsModified = 0;
        prompt->answers.enqueue(platform::IDYES);
        view->OnCommand(ID_DELETE_CELL);
        QCOMPARE(band.Cells.size(), size_t(1));
        QCOMPARE(view->IsModified, 1);
    }

    void paintedTemplate()
    {
        auto frame = open(kNewReport);
        CReportView *view = frame->View();
        CReportBand &band = *view->DesignPage->Bands[0];
        // The default first band is given a kind of the twelfth detail group. The last digit tells
        // the part and the digits before it the group: 122 is part 2 of group 12, and 13 is part 3
        // of group 1.
        band.Kind = 122;
        CReportCell *cell = addCell(band, {1000, -300, 5000, -1300});
        cell->LineColor = 0xFF0000; // blue, when not selected
        view->OnLButtonDown(absolute(band, 3000, -800), false);
        QCOMPARE(DesignBandLabel(122), QStringLiteral("明细头12->"));
        QCOMPARE(DesignBandLabel(13), QStringLiteral("明细1->"));
        QCOMPARE(DesignBandLabel(6), QStringLiteral("页尾->"));
        QVERIFY(DesignBandLabel(8).isEmpty());
        // The cell is still selected after the click, so its own blue shows in neither pen: the
        // flag chooses between red and the yellow of (255, 200, 0).
        const DesignPen pen = CellBorderPen(*cell, true);
        QCOMPARE(pen.width, 5);
        QCOMPARE(pen.colour, QColor(Qt::red));
        QCOMPARE(CellBorderPen(*cell, false).colour, QColor(255, 200, 0));

        // At 1 pixel per 0.1 mm the cell's left border (x = 3000) is red.
        QImage image(2300, 3200, QImage::Format_RGB32);
        QPainter painter(&image);
        const PageMapping mapping{QPointF(0, 0), 0.1, 0.1};
        view->Paint(painter, mapping, QRectF(image.rect()));
        painter.end();
        // The cell's left edge is 2000 + 1000 on the page, and -2800 is half way down it. The
        // mapping scales by 0.1 and turns y over, which gives the pixel (300, 280).
        const QPoint left = mapping.map(3000, -2000 - 800).toPoint();
        QCOMPARE(QColor(image.pixel(left)), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(2200, 100)), QColor(200, 200, 200));
        QCOMPARE(QColor(image.pixel(100, 100)), QColor(Qt::white));

        // 删除全部 leaves the paper with its margin marks only.
        prompt->answers.enqueue(platform::IDYES);
        view->OnCommand(ID_DELETE_ALL_BANDS);
        QCOMPARE(prompt->boxes.last().text, QStringLiteral("真的要删除所有单元格吗?"));
        QVERIFY(view->DesignPage->Bands.empty());
        QVERIFY(!view->CurCell && !view->CurBand);
        // Filled with black so that nothing of the first painting, the red border above all, can
        // be counted in the second one.
        image.fill(Qt::black);
        painter.begin(&image);
        view->Paint(painter, mapping, QRectF(image.rect()));
        painter.end();
        int red = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                red += QColor(image.pixel(x, y)) == QColor(Qt::red);
        QCOMPARE(red, 0);
        // The top-left mark runs 10 mm left of the margin corner, dotted.
        int marks = 0;
        // The margin corner at (2000, -2000) is pixel (200, 200), so the 10 mm to its left are the
        // pixels 100 to 199 of row 200.
        for (int x = 100; x < 200; ++x)
            marks += QColor(image.pixel(x, 200)) == QColor(120, 120, 120);
        // A dotted line colours only part of those 100 pixels, so the check asks for more than ten
        // instead of an exact number.
        QVERIFY(marks > 10);
    }

    void querySampleIsAskedOncePerStatement()
    {
        RequestTap tap(db->gateway().DataService(), REQ_QUERY);
        auto frame = open(kNewReport);
        CReportView *view = frame->View();
        CReportBand &band = *view->DesignPage->Bands[0];
        CReportCell *good = addCell(band, {0, 0, 2000, -800});
        good->Type = CELL_QUERY;
        good->QuerySql = QStringLiteral("select Name from Orders where ID=2");
        CReportCell *bad = addCell(band, {3000, 0, 5000, -800});
        bad->Type = CELL_QUERY;
        bad->QuerySql = QStringLiteral("select Name from NoSuchTable");
        // Only requests made from here on are counted; any sent while the frame was opening are
        // dropped.
        tap.requests().clear();
        view->Redraw();
        view->Redraw();
        // Lets the event loop run, so a repaint still waiting is carried out before the requests
        // are counted.
        QTest::qWait(10);
        QCOMPARE(good->Picture, QStringLiteral("螺母"));
        QVERIFY(bad->Picture.isEmpty());
        // One request for each statement in spite of two redraws. The failed statement is
        // remembered too and is not sent again on every painting.
        QCOMPARE(tap.requests().size(), 2);
        bad->QuerySql = QStringLiteral("select Name from Orders where ID=1");
        view->Redraw();
        // A changed statement is asked anew while the unchanged one is not, so the count rises by
        // one. The answer is already in the cell when Redraw returns.
        QCOMPARE(tap.requests().size(), 3);
        QCOMPARE(bad->Picture, QStringLiteral("螺丝"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
