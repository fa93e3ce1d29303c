/*
 * Runs the grid control in a real window and checks it from the outside: mouse, keys, scrolling,
 * clipboard, context menus, painting, printing and its messages to the owner. Before a test init
 * creates an OwnerWindow, makeGrid places a grid of known cell sizes and texts in it, and cleanup
 * deletes the window again. Input goes in as Qt events; results are read from the grid, the
 * clipboard, captured images or the messages that OwnerWindow recorded. Some commands and timers
 * need the event loop, so those checks wait instead of comparing at once.
 */
#include "grid/CGridCtrl.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"
#include "tests/common/ScriptedPrompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The owning window: records the commands the grid sends it and can act on them.
class OwnerWindow : public QWidget {
public:
    // Keeps copies of the two strings instead of the MessageArgs pointer, so a test can look at
    // them after the sender is done with its arguments.
    struct Received {
        UINT message;
        int type;
        QString target;
        QString value;
    };
    QList<Received> received;
    std::function<void(int, MessageArgs *)> onCommand;

    // Takes window messages out of the normal event path and hands other events to QWidget. The
    // message is recorded before onCommand runs, because that callback may refresh or delete the
    // grid that sent it.
    bool event(QEvent *e) override
    {
        if (platform::WindowMessage *m = platform::asWindowMessage(e)) {
            // lParam carries the argument pointer. It may be null, in which case the target and
            // value are recorded as empty.
            auto *args = reinterpret_cast<MessageArgs *>(m->lParam);
            received.append({m->message(), int(m->wParam), args ? args->Target : QString(),
                             args ? args->Value : QString()});
            if (onCommand)
                onCommand(int(m->wParam), args);
            return true;
        }
        return QWidget::event(e);
    }
};

// A grid that records the commands it is sent.
class RecordingGrid : public CGridCtrl {
public:
    QList<QPair<int, QString>> commands;

protected:
    // Does not call the base class, so a command such as delete is noted but not carried out.
    LRESULT OnDataChange(int type, MessageArgs *args) override
    {
        commands.append({type, args ? args->Target : QString()});
        return 0;
    }
};

// Records the items of each menu it is asked to show.
class MenuPrompt : public ScriptedPrompt {
public:
    QList<QStringList> menus;
    // The item texts are copied before the scripted choice is made. A separator is written as "-",
    // and a disabled item gets the suffix (灰), so one string comparison covers order, wording and
    // enabled state.
    QAction *execMenu(QMenu *menu, const QPoint &pos) override
    {
        QStringList items;
        for (QAction *a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-")
                                       : a->text() + (a->isEnabled() ? QString() : QStringLiteral("(灰)")));
        menus.append(items);
        return ScriptedPrompt::execMenu(menu, pos);
    }
};

} // namespace

class TestGridCtrl : public QObject {
    Q_OBJECT
    FixedGridMetrics metrics{7, 13, 0};
    // Created anew for each test function and data row, so recorded messages and callbacks do not
    // carry over.
    OwnerWindow *owner = nullptr;

    // A grid of rows x cols cells, one fixed row and column, columns 50 and rows 20 pixels;
    // header texts F1.., row headers 1.., cells "r.c".
    template <class Grid = CGridCtrl>
    Grid *makeGrid(int rows, int cols, QSize size = QSize(402, 302))
    {
        // The metrics are set before any row exists, because default sizes come from them. Name is
        // set since it appears as the target in the grid's commands. The grid is handed to owner
        // by Create and is not deleted here.
        auto *grid = new Grid;
        grid->SetMetrics(&metrics);
        grid->Name = QStringLiteral("grid1");
        grid->Create(QRect(QPoint(0, 0), size), owner);
        grid->SetRowCount(rows);
        grid->SetColumnCount(cols);
        grid->SetFixedRowCount(1);
        grid->SetFixedColumnCount(1);
        for (int r = 0; r < rows; ++r) {
            grid->SetRowHeight(r, 20);
            for (int c = 0; c < cols; ++c) {
                if (r == 0)
                    grid->SetItemText(r, c, c == 0 ? QString() : QStringLiteral("F%1").arg(c));
                else
                    grid->SetItemText(r, c, c == 0 ? QString::number(r) : QStringLiteral("%1.%2").arg(r).arg(c));
            }
        }
        for (int c = 0; c < cols; ++c)
            grid->SetColumnWidth(c, 50);
        // Sizes were set one by one above, so the scroll ranges are worked out once after the last
        // of them.
        grid->ResetScrollBars();
        return grid;
    }
    // The rectangle is in viewport coordinates and follows the current scroll position, so ask for
    // it right before clicking.
    static QPoint centre(CGridCtrl *grid, int row, int col)
    {
        QRect rect;
        grid->GetCellRect(row, col, &rect);
        return rect.center();
    }
    static void click(CGridCtrl *grid, int row, int col, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, centre(grid, row, col));
    }
    // Sends the key straight to the grid. It is handled before this returns and does not depend on
    // which widget has the keyboard focus.
    static void key(CGridCtrl *grid, int k, Qt::KeyboardModifiers keys = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, keys);
        QApplication::sendEvent(grid, &press);
    }

private slots:
    void init()
    {
        owner = new OwnerWindow;
        owner->resize(640, 480);
        owner->show();
        // Focus changes, visibility and screen captures need a window that is really on screen, so
        // a test does not start before that.
        QVERIFY(QTest::qWaitForWindowExposed(owner));
    }
    void cleanup()
    {
        delete owner;
        owner = nullptr;
    }

    void settingsDefaults()
    {
        CGridCtrl grid;
        QCOMPARE(grid.PageRecordCount, 100);
        QCOMPARE(grid.LevelRelationDealWith, 1);
        QCOMPARE(grid.BeforeDelTip, QStringLiteral("您真的要删除当前记录吗?"));
        QCOMPARE(grid.AfterDelLossTip, QStringLiteral("删除失败"));
        QCOMPARE(grid.AfterAddLostTip, QStringLiteral("新增失败"));
        QCOMPARE(grid.AfterEditLostTip, QStringLiteral("更新失败"));
        QVERIFY(grid.SQLText.isEmpty() && grid.AfterDelSuccessTip.isEmpty() && grid.ShowFormat.isEmpty());
        // Adds up the flags to compare them with 0 in one go; a failure therefore shows the sum
        // and not which flag differs.
        QCOMPARE(grid.GridType + grid.DelKeyDelete + grid.Hidden + grid.ROnly + grid.NoAdd + grid.NoDelete
                     + grid.IsLevel + grid.HasTriggers + grid.HasSqlCal + grid.ParamSource,
                 0);
        QCOMPARE(grid.OwnerWindowID, -1);
        QCOMPARE(grid.CurrentPage, 1);
        QCOMPARE(grid.TotalPages, 0);
        QCOMPARE(grid.GetFocusCell(), GridCellPos());
        QCOMPARE(grid.GetOutsideColour(), COLORREF(0xFFFF80));
        QCOMPARE(grid.GetGridLineColour(), COLORREF(0xC0C0C0));
        QCOMPARE(grid.GetRowCount(), 0);
        QCOMPARE(grid.metaObject()->className(), "CGridCtrl");
    }

    void hiddenCreation()
    {
        auto *hidden = new CGridCtrl;
        // Create consults Hidden, so it has to be set beforehand.
        hidden->Hidden = 1;
        QVERIFY(hidden->Create(QRect(0, 0, 100, 100), owner));
        QVERIFY(!hidden->isVisible());
        auto *designed = new CGridCtrl;
        designed->Hidden = 1;
        // CreateVisible shows the grid in spite of Hidden and leaves the setting at 1, so showing
        // a hidden grid does not change what is stored.
        QVERIFY(designed->CreateVisible(QRect(0, 0, 100, 100), owner));
        QVERIFY(designed->isVisible());
        QCOMPARE(designed->Hidden, 1);
    }

    // The bars follow the rows in a window not shown yet as in one on screen: a bar the rows need
    // shows when the window does, and goes when they no longer need it.
    void barsFollowTheRowsBeforeAndAfterShowing()
    {
        QWidget window;
        window.resize(420, 320);
        auto *grid = new CGridCtrl;
        grid->SetMetrics(&metrics);
        QVERIFY(grid->Create(QRect(0, 0, 402, 302), &window));
        // 100 rows of 20 pixels are 2000 high and need a bar in a grid about 300 high; 3 rows are
        // 60 high and do not.
        const auto fill = [grid](int rows) {
            grid->SetRowCount(rows);
            grid->SetColumnCount(3);
            grid->SetFixedRowCount(1);
            for (int r = 0; r < rows; ++r)
                grid->SetRowHeight(r, 20);
            grid->ResetScrollBars();
        };
        QScrollBar *bar = grid->verticalScrollBar();
        fill(100);
        // The window is not shown yet, so isVisible would be false either way. isVisibleTo answers
        // whether the bar would show along with the grid.
        QVERIFY(bar->isVisibleTo(grid));
        fill(3);
        QVERIFY(!bar->isVisibleTo(grid));
        fill(100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(bar->isVisible());
        fill(3);
        QVERIFY(!bar->isVisible());
        fill(100);
        QVERIFY(bar->isVisible());
        QVERIFY(bar->maximum() > 0);
    }

    void resizeTakesTheFocus()
    {
        CGridCtrl *grid = makeGrid(3, 3);
        auto *other = new QLineEdit(owner);
        other->show();
        other->setFocus();
        QCOMPARE(owner->focusWidget(), other);
        // The grid is visible, so resize delivers its event at once and the focus can be compared
        // without waiting.
        grid->resize(300, 200);
        QCOMPARE(owner->focusWidget(), grid);
    }

    void drawStateAndPicture()
    {
        CGridCtrl *grid = makeGrid(3, 3);
        QImage image(200, 100, QImage::Format_RGB32);
        // Fills the image with magenta before each call, so a pixel still magenta afterwards
        // proves that OnDraw painted nothing there.
        auto paint = [&] {
            image.fill(Qt::magenta);
            QPainter painter(&image);
            grid->OnDraw(painter, image.rect());
        };
        // The value 1 skips a single paint and resets itself to 0, so the next paint is a normal
        // one.
        grid->DrawState = 1;
        paint();
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::magenta)); // skipped once
        QCOMPARE(grid->DrawState, 0);
        paint();
        QVERIFY(image.pixelColor(5, 5) != QColor(Qt::magenta));

        QImage picture(10, 10, QImage::Format_RGB32);
        picture.fill(Qt::green);
        grid->LoadPicture(picture);
        // With -1 the picture survives repeated paints and the state stays as it is, unlike the
        // value 1, which lasts for one paint.
        grid->DrawState = -1;
        paint();
        paint();
        QVERIFY(grid->HasPicture());
        QCOMPARE(grid->DrawState, -1);
        grid->DrawState = 0;
        paint();
        QVERIFY(!grid->HasPicture()); // the first normal paint removes it
    }

    void focusHeadersAreSunkenAndSemibold()
    {
        CGridCtrl *grid = makeGrid(3, 3);
        // The sizes give simple edges: header column 0 is 50 wide, column 1 covers x 50 to 109 and
        // column 2 x 110 to 169; row 1 covers y 24 to 47 and row 2 y 48 to 71.
        for (int c = 1; c < 3; ++c)
            grid->SetColumnWidth(c, 60);
        for (int r = 0; r < 3; ++r)
            grid->SetRowHeight(r, 24);
        grid->SetItemText(0, 1, QStringLiteral("WWW"));
        grid->SetItemText(0, 2, QStringLiteral("WWW"));
        grid->SetFocusCell(1, 1);
        const QImage shot = grid->viewport()->grab().toImage();
        const QPalette pal = QApplication::palette();
        const QColor shadow = pal.color(QPalette::Shadow);
        const QColor light = pal.color(QPalette::Light);
        // Top and left edges: shadow on the focus cell's headers, highlight on the others.
        QVERIFY(shadow.rgb() != light.rgb());
        // Samples a point 10 pixels along the edge, away from the corners where the edge lines of
        // neighbouring cells meet.
        QCOMPARE(shot.pixel(50 + 10, 0), shadow.rgb()); // header of column 1
        QCOMPARE(shot.pixel(110 + 10, 0), light.rgb()); // header of column 2
        QCOMPARE(shot.pixel(0, 24 + 10), shadow.rgb()); // header of row 1
        QCOMPARE(shot.pixel(0, 48 + 10), light.rgb());  // header of row 2
        // The focus column's header text is heavier than the same text in the other header.
        auto ink = [&](QRect area) {
            // Counts dark pixels, with a grey value below 100, as a measure of how heavy the text
            // is.
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (qGray(shot.pixel(x, y)) < 100)
                        ++count;
            return count;
        };
        // Both areas have the same size and lie 2 pixels inside their header cells, which keeps
        // the edge lines out of the count. The texts are equal too, so a higher count comes from
        // the heavier weight.
        const int focused = ink(QRect(52, 2, 56, 20));
        const int plain = ink(QRect(112, 2, 56, 20));
        QVERIFY2(focused > plain, qPrintable(QStringLiteral("%1 vs %2").arg(focused).arg(plain)));
    }

    void clickSelection()
    {
        CGridCtrl *grid = makeGrid(6, 5);
        click(grid, 2, 2);
        QCOMPARE(grid->GetFocusCell(), (GridCellPos{2, 2}));
        QCOMPARE(grid->GetSelectedCellRange(), (GridCellSpan{2, 2, 2, 2}));
        click(grid, 2, 2); // the focus cell: nothing changes
        // After the button is released no selection mode may linger, even though the click changed
        // nothing.
        QCOMPARE(grid->GetMouseMode(), int(GMM_IDLE));
        QCOMPARE(grid->GetSelectedCount(), 1);

        click(grid, 4, 4, Qt::ControlModifier); // keeps the old selection, adds the new cell
        QCOMPARE(grid->GetSelectedCount(), 2);
        QVERIFY(grid->IsCellSelected(2, 2) && grid->IsCellSelected(4, 4));

        // The block runs from the focus cell (4, 4) to (5, 3), which makes rows 4 to 5 and columns
        // 3 to 4, or 4 cells. It replaces the earlier selection, so (2, 2) is gone.
        click(grid, 5, 3, Qt::ShiftModifier); // block from the focus cell (4, 4)
        QCOMPARE(grid->GetSelectedCellRange(), (GridCellSpan{4, 3, 5, 4}));
        QCOMPARE(grid->GetSelectedCount(), 4);

        click(grid, 0, 2); // a header selects the column; the focus goes to the first data row
        QCOMPARE(grid->GetSelectedCellRange(), (GridCellSpan{1, 2, 5, 2}));
        QCOMPARE(grid->GetFocusCell(), (GridCellPos{1, 2}));
        click(grid, 3, 0); // the operation column selects the row
        QCOMPARE(grid->GetSelectedCellRange(), (GridCellSpan{3, 1, 3, 4}));
        click(grid, 0, 0); // the corner selects everything
        QCOMPARE(grid->GetSelectedCellRange(), (GridCellSpan{1, 1, 5, 4}));
    }

    void dragSelectionAutoScrolls()
    {
        CGridCtrl *grid = makeGrid(40, 3, QSize(302, 202));
        QWidget *vp = grid->viewport();
        // Pressed without a release, because the scroll timer runs while the button is held.
        QTest::mousePress(vp, Qt::LeftButton, {}, centre(grid, 2, 1));
        QVERIFY(grid->IsAutoScrolling());
        // Held below the grid: the timer moves the focus down and the grid scrolls along.
        QCursor::setPos(vp->mapToGlobal(QPoint(60, vp->height() + 30)));
        // The retrying check keeps the event loop going, without which the timer could not fire.
        QTRY_VERIFY(grid->GetScrollPos(true) > 0);
        QVERIFY(grid->GetFocusCell().row > 2);
        // The row of the press stays the fixed end of the selection while the focus moves away
        // from it.
        QCOMPARE(grid->GetSelectedCellRange().minRow, 2);
        QVERIFY(grid->GetSelectedCellRange().maxRow >= grid->GetFocusCell().row);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(60, vp->height() - 5));
        QVERIFY(!grid->IsAutoScrolling());
    }

    // The press that started a selection ends when the button comes up over another window, or
    // when a modal box opens while it is held: the timer stops.
    void autoScrollEndsWithoutItsRelease()
    {
        CGridCtrl *grid = makeGrid(40, 3, QSize(302, 202));
        QWidget *vp = grid->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, centre(grid, 2, 1));
        QVERIFY(grid->IsAutoScrolling());
        QWidget other;
        other.resize(100, 100);
        other.show();
        // The release goes to a different window, so the grid does not receive it as its own mouse
        // event and has to notice the end of the press by other means.
        QTest::mouseRelease(&other, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!grid->IsAutoScrolling());
        QCOMPARE(grid->GetMouseMode(), int(GMM_IDLE));

        QTest::mousePress(vp, Qt::LeftButton, {}, centre(grid, 3, 1));
        QVERIFY(grid->IsAutoScrolling());
        QDialog box;
        box.setModal(true);
        box.show();
        // The press is still held here. The grid learns of the modal box through the event loop,
        // so the check is retried.
        QTRY_VERIFY(!grid->IsAutoScrolling());
        box.hide();
    }

    void dividerResizeStoresTheWidth()
    {
        CGridCtrl *grid = makeGrid(4, 4);
        grid->ShowFormat = QStringLiteral("<Contents><ITEM WIDTH=\"50\">F1</ITEM><ITEM>F2</ITEM></Contents>");
        QWidget *vp = grid->viewport();
        // Column 1 spans x 50..99: x 97 is within 3 pixels of its right edge.
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(97, 5));
        // Column 1 ends at x 99 and the press at 97 is 2 pixels away, so it grabs the divider
        // instead of selecting the column.
        QCOMPARE(grid->GetMouseMode(), int(GMM_SIZING_COLUMN));
        QTest::mouseMove(vp, QPoint(120, 5));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(130, 5));
        // The new width runs from the column's left edge to the point of release: 130 - 50 = 80.
        // The move to 120 on the way does not count.
        QCOMPARE(grid->GetColumnWidth(1), 80);
        // The new width is also written into the WIDTH attribute of this column's item, so the
        // stored layout agrees with the screen.
        QVERIFY(grid->ShowFormat.contains(QStringLiteral("WIDTH=\"80\">F1")));
        // One drag sends one message, at its end. It carries the full changed ShowFormat, so the
        // owner need not ask the grid for it.
        QCOMPARE(owner->received.size(), 1);
        QCOMPARE(owner->received[0].message, WM_DATACHANGE);
        QCOMPARE(owner->received[0].type, int(MT_REFRESH_FOCUS_ROW));
        QCOMPARE(owner->received[0].target, QStringLiteral("grid1"));
        QCOMPARE(owner->received[0].value, grid->ShowFormat);

        // Four pixels inside the column is a header click, not a resize.
        QTest::mouseMove(vp, QPoint(134, 5));
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(134, 5));
        QCOMPARE(grid->GetMouseMode(), int(GMM_SELECT_COLUMNS));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(134, 5));

        // A double click on a divider fits the column, at most 150 pixels wide.
        grid->SetItemText(2, 2, QString(40, QLatin1Char('x')));
        // Moving there first lets the grid recognise the divider, since the mode checked next is
        // set by the mouse position. x 178 is 1 pixel from the right edge at 179.
        QTest::mouseMove(vp, QPoint(178, 5)); // column 2 spans 130..179
        QCOMPARE(grid->GetMouseMode(), int(GMM_OVER_COLUMN_DIVIDER));
        QTest::mouseDClick(vp, Qt::LeftButton, {}, QPoint(178, 5));
        // 40 characters of 7 pixels come to 280 before margins, so it is the limit of 150 that
        // decides.
        QCOMPARE(grid->GetColumnWidth(2), 150);
    }

    void tabWraps()
    {
        CGridCtrl *grid = makeGrid(5, 8, QSize(202, 302)); // narrower than its columns
        QVERIFY(grid->GetMaxScrollPos(false) > 0);
        // Column 7 is the last of the 8, so Tab has to continue in the next row at the first body
        // column, not at the row header in column 0. The view scrolls back to the left for it.
        grid->SetFocusCell(1, 7);
        key(grid, Qt::Key_Tab);
        QCOMPARE(grid->GetFocusCell(), (GridCellPos{2, 1}));
        QCOMPARE(grid->GetScrollPos(false), 0);
        // The reverse step returns to the last column of the row above and scrolls fully right to
        // show it.
        key(grid, Qt::Key_Backtab);
        QCOMPARE(grid->GetFocusCell(), (GridCellPos{1, 7}));
        QCOMPARE(grid->GetScrollPos(false), grid->GetMaxScrollPos(false));
        grid->SetFocusCell(4, 7);
        key(grid, Qt::Key_Tab); // the last cell: nothing happens
        QCOMPARE(grid->GetFocusCell(), (GridCellPos{4, 7}));
        grid->SetFocusCell(2, 3);
        key(grid, Qt::Key_Tab);
        QCOMPARE(grid->GetFocusCell(), (GridCellPos{2, 4}));
        // A key move selects the whole new row.
        QCOMPARE(grid->GetSelectedCellRange(), (GridCellSpan{2, 1, 2, 7}));
        // With Shift the previous row stays selected and the new one is added, again over the full
        // width.
        key(grid, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(grid->GetSelectedCellRange(), (GridCellSpan{2, 1, 3, 7}));
    }

    void pageKeys()
    {
        // The header row takes 20 of the 200 pixels, and the other 180 hold 9 rows of 20.
        CGridCtrl *grid = makeGrid(40, 3, QSize(302, 202)); // client 200 high: 9 rows a page
        grid->SetFocusCell(3, 1);
        // With no page left to scroll, PageUp still moves the focus from row 3 to the first body
        // row.
        key(grid, Qt::Key_PageUp); // already at the top
        QCOMPARE(grid->GetFocusCell(), (GridCellPos{1, 1}));
        key(grid, Qt::Key_PageDown);
        const int top = grid->GetTopLeftNonFixedCell().row;
        QVERIFY(top > 1);
        // The focus moves by as many rows as the view did. If the top row went from 1 to 10, the
        // focus goes from 1 to 10 as well.
        QCOMPARE(grid->GetFocusCell().row, 1 + (top - 1));
        // End and Home change the row and keep the column, so the focus stays in column 1.
        key(grid, Qt::Key_End);
        QCOMPARE(grid->GetFocusCell(), (GridCellPos{39, 1}));
        QCOMPARE(grid->GetScrollPos(true), grid->GetMaxScrollPos(true));
        key(grid, Qt::Key_PageDown); // already at the bottom
        QCOMPARE(grid->GetFocusCell(), (GridCellPos{39, 1}));
        key(grid, Qt::Key_Home);
        QCOMPARE(grid->GetFocusCell(), (GridCellPos{1, 1}));
        QCOMPARE(grid->GetScrollPos(true), 0);
    }

    void lineScrollMovesThePixels()
    {
        // After line steps (pixels moved, only the uncovered strip painted) the screen shows what
        // a full paint at that position shows.
        CGridCtrl *grid = makeGrid(40, 8, QSize(302, 202));
        grid->SetFocusCell(2, 2);
        // Reads the pixels from the screen. A grab of the widget would paint it anew and so hide
        // an error in the moved pixels. Pending paint events are delivered first.
        auto screen = [&] {
            QApplication::processEvents();
            return owner->screen()->grabWindow(owner->winId()).toImage();
        };
        screen();
        // Three steps down and one up leave the top row at 1 + 2 = 3, and the step right moves the
        // first column to 2. Going both ways tests the uncovered strip at either end.
        for (int code : {int(SB_LINEDOWN), int(SB_LINEDOWN), int(SB_LINEDOWN), int(SB_LINEUP)})
            grid->OnVScroll(code);
        grid->OnHScroll(SB_LINERIGHT);
        const QImage moved = screen();
        QCOMPARE(grid->GetTopLeftNonFixedCell(), (GridCellPos{3, 2}));
        grid->viewport()->update();
        const QImage full = screen();
        // Two null images would compare equal, so a capture that failed must be ruled out before
        // the comparison.
        QVERIFY(!moved.isNull());
        QVERIFY(moved == full);
    }

    void wheel()
    {
        CGridCtrl *grid = makeGrid(40, 3, QSize(302, 202));
        // 120 units are one notch of an ordinary wheel; a negative value means turning it towards
        // the user, which scrolls down.
        auto turn = [&](int delta) {
            QWheelEvent event(QPointF(50, 50), grid->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid->viewport(), &event);
        };
        grid->SetWheelScrollLines(3);
        turn(-120); // one notch back: three lines down
        // Three lines of 20 pixels each.
        QCOMPARE(grid->GetScrollPos(true), 60);
        turn(120);
        QCOMPARE(grid->GetScrollPos(true), 0);
        // The value -1 makes one notch scroll by a page, that is by the height left below the
        // fixed rows.
        grid->SetWheelScrollLines(-1);
        turn(-120); // a page
        QCOMPARE(grid->GetScrollPos(true), grid->NonFixedClientSize().height());
    }

    void enterAndDeletePostCommands()
    {
        auto *grid = makeGrid<RecordingGrid>(4, 3);
        grid->SetFocusCell(2, 1);
        key(grid, Qt::Key_Return);
        // The list is still empty right after the key because the command waits in the event
        // queue. The key handler is therefore finished before an edit window can open or the row
        // can be deleted.
        QVERIFY(grid->commands.isEmpty()); // posted: runs after the key
        QTRY_COMPARE(grid->commands.size(), 1);
        QCOMPARE(grid->commands[0], qMakePair(int(MT_OPEN_EDIT_WINDOW), QStringLiteral("grid1")));
        key(grid, Qt::Key_Delete); // DelKeyDelete off
        // Nothing is expected here, so there is nothing to wait for. The short pause gives a
        // wrongly posted command time to arrive before the count is checked.
        QTest::qWait(20);
        QCOMPARE(grid->commands.size(), 1);
        grid->DelKeyDelete = 1;
        key(grid, Qt::Key_Delete);
        QTRY_COMPARE(grid->commands.size(), 2);
        QCOMPARE(grid->commands[1], qMakePair(int(MT_DELETE), QStringLiteral("grid1")));
        // Row 0 holds no record, so neither key may post a command there, even with DelKeyDelete
        // on.
        grid->SetFocusCell(0, 1); // the header row
        key(grid, Qt::Key_Return);
        key(grid, Qt::Key_Delete);
        QTest::qWait(20);
        QCOMPARE(grid->commands.size(), 2);
    }

    void rightClickMenu_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("sortDirection");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("items");
        // SQL with the paging marks sorts in the database, so the sort item appears for it only if
        // the text also holds OrderFilter.
        const QString paged = QStringLiteral("select * from t PageIndex() PageSize()");
        const QString pagedSorted = paged + QStringLiteral(" OrderFilter(a)");
        // On the last page the items for next and last page are greyed; the first page does the
        // same for the other two. With a single page the paging items are left out.
        QTest::newRow("corner, last page") << 0 << 0 << "" << 0 << 3 << 3 << "复制|-|首页|上一页|下一页(灰)|尾页(灰)|";
        QTest::newRow("corner, middle page") << 0 << 0 << "" << 0 << 2 << 3 << "复制|-|首页|上一页|下一页|尾页|";
        // The item offers the opposite of the last sort: direction 0 leads to 反向排序 and direction 1
        // to 正向排序.
        QTest::newRow("header, ascending last") << 0 << 1 << "" << 0 << 1 << 1 << "复制|反向排序|-|";
        QTest::newRow("header, descending last") << 0 << 1 << "" << 1 << 1 << 1 << "复制|正向排序|-|";
        QTest::newRow("header, paged sql") << 0 << 1 << paged << 0 << 1 << 1 << "复制|-|";
        QTest::newRow("header, paged sorted sql") << 0 << 1 << pagedSorted << 0 << 1 << 1 << "复制|反向排序|-|";
        QTest::newRow("operation column") << 2 << 0 << "" << 0 << 1 << 2
                                          << "复制|-|首页(灰)|上一页(灰)|下一页|尾页|";
        QTest::newRow("body cell in the selection") << 2 << 2 << "" << 0 << 1 << 1 << "复制|全选|-|";
        // Nothing at all is shown for a cell outside the selection, hence the empty text without
        // even a bar.
        QTest::newRow("body cell outside: no menu") << 3 << 2 << "" << 0 << 1 << 1 << "";
    }
    void rightClickMenu()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, sql);
        QFETCH(int, sortDirection);
        QFETCH(int, page);
        QFETCH(int, pages);
        QFETCH(QString, items);
        MenuPrompt prompt;
        CGridCtrl *grid = makeGrid(5, 4);
        grid->SQLText = sql;
        grid->CurrentPage = page;
        grid->TotalPages = pages;
        // The direction of the last sort is kept in the header cell of the column, so it is set
        // there.
        grid->GetCell(0, 1)->sortDirection = sortDirection;
        // Selects columns 1 to 3 of row 2, which puts the clicked cell (2, 2) inside the selection
        // and (3, 2) outside.
        grid->SetSelectedRange(2, 1, 2, 3);
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, centre(grid, row, col));
        // Each menu adds a closing bar. No menu then gives an empty text, while an empty menu
        // would give "|", and a second menu would be noticed.
        QString shown;
        for (const QStringList &menu : std::as_const(prompt.menus))
            shown += menu.join(QLatin1Char('|')) + QLatin1Char('|');
        QCOMPARE(shown, items);
    }

    void menuCopyAndSelectAll()
    {
        MenuPrompt prompt;
        CGridCtrl *grid = makeGrid(4, 3);
        grid->SetFocusCell(1, 1);
        // The choice must be queued before the click, because the menu is answered while the click
        // is being handled.
        prompt.menuChoices.enqueue(QStringLiteral("全选"));
        grid->SetSelectedRange(2, 1, 2, 2);
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, centre(grid, 2, 1));
        // Select-all takes the body cells and leaves out row 0 and column 0.
        QCOMPARE(grid->GetSelectedCellRange(), (GridCellSpan{1, 1, 3, 2}));
        prompt.menuChoices.enqueue(QStringLiteral("复制"));
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, centre(grid, 2, 1));
        // Cells are joined by tabs and rows by CR LF, with no line break after the last row.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1.1\t1.2\r\n2.1\t2.2\r\n3.1\t3.2"));
    }

    void copyText()
    {
        CGridCtrl *grid = makeGrid(4, 4);
        QVERIFY(!grid->CanCopy());
        // An empty selection gives a null pointer instead of an empty data object.
        QCOMPARE(grid->CopySelectionToData(), nullptr);
        grid->SetItemText(1, 1, QString());
        // The flag is added to the existing state with OR, so other bits of the cell are kept.
        for (auto [r, c] : {std::pair{1, 1}, {1, 3}, {2, 1}, {2, 2}, {2, 3}})
            grid->SetItemState(r, c, grid->GetItemState(r, c) | GCS_SELECTED);
        QVERIFY(grid->CanCopy());
        grid->OnEditCopy();
        // A selected empty cell is written as one blank, while the unselected cell (1, 2) leaves
        // nothing between its tabs. That gives blank, tab, tab, 1.3 for the first row.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" \t\t1.3\r\n2.1\t2.2\t2.3"));
        grid->SetSelectedRange(3, 2, 3, 2);
        grid->OnEditCopy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("3.2"));
    }

    void paste_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("rows"); // texts of rows row.. in columns 1..3, "|"-joined
        // Commas and tabs both separate fields, even when mixed in one line.
        QTest::newRow("comma and tab") << "a,b\tc" << 1 << QStringList{"a|b|c"};
        // The empty field uses up no column: b lands in column 2, and column 3 keeps its 1.3.
        QTest::newRow("empty field skipped") << "a,,b" << 1 << QStringList{"a|b|1.3"};
        QTest::newRow("two lines") << "a\tb\r\nc\td" << 1 << QStringList{"a|b|1.3", "c|d|2.3"};
        // Row 3 is the last one, so a goes there and the lines b and c are dropped; pasting adds
        // no rows.
        QTest::newRow("from the last row") << "a\nb\nc" << 3 << QStringList{"a|3.2|3.3"};
        // The break at the end does not start another line, so row 3 keeps its texts.
        QTest::newRow("trailing line break") << "a\r\n" << 2 << QStringList{"a|2.2|2.3", "3.1|3.2|3.3"};
        // An empty line between others does use up a row and empties its first cell, but leaves
        // the cells to the right alone.
        QTest::newRow("empty middle line") << "a\n\nb" << 1 << QStringList{"a|1.2|1.3", "|2.2|2.3", "b|3.2|3.3"};
        QTest::newRow("beyond the last column") << "a,b,c,d" << 1 << QStringList{"a|b|c"};
    }
    void paste()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(QStringList, rows);
        CGridCtrl *grid = makeGrid(4, 4);
        // Filling the grid set texts and so left modification marks; they are cleared to make sure
        // the marks found below come from the paste.
        grid->SetModified(false);
        grid->SetFocusCell(row, 1);
        grid->SetSelectedRange(row, 1, row, 1);
        QApplication::clipboard()->setText(text);
        QVERIFY(grid->CanPaste());
        grid->OnEditPaste();
        // Compares as many rows as the data row lists, starting from the row of the paste. Listing
        // an untouched row checks that the paste stopped in time.
        for (int i = 0; i < rows.size(); ++i) {
            QStringList cells;
            for (int c = 1; c <= 3; ++c)
                cells << grid->GetItemText(row + i, c);
            QCOMPARE(cells.join(QLatin1Char('|')), rows.at(i));
        }
        QVERIFY(grid->GetModified());
        QVERIFY(grid->GetModified(row, 1));
        QVERIFY(!grid->IsCellSelected(row, 1)); // a pasted cell leaves the selection
    }

    void cutAndReadOnly()
    {
        CGridCtrl *grid = makeGrid(3, 3);
        grid->SetModified(false);
        grid->SetSelectedRange(1, 1, 1, 2);
        // Adds the read-only bit to the state just read, so the cell remains selected and is part
        // of the cut.
        grid->SetItemState(1, 2, grid->GetItemState(1, 2) | GCS_READONLY);
        grid->OnEditCut();
        // The read-only cell is still copied; it is just not emptied.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1.1\t1.2"));
        QCOMPARE(grid->GetItemText(1, 1), QString());
        QCOMPARE(grid->GetItemText(1, 2), QStringLiteral("1.2")); // read-only stays
        QVERIFY(grid->GetModified(1, 1));
        // A read-only target cell takes no paste.
        grid->SetFocusCell(1, 2);
        QApplication::clipboard()->setText(QStringLiteral("z"));
        // CanPaste goes by the focus cell, which is read-only here. PasteData is called directly
        // as well, because it has to refuse without relying on that earlier question.
        QVERIFY(!grid->CanPaste());
        QVERIFY(!grid->PasteData(1, 2, QApplication::clipboard()->mimeData()));
        QCOMPARE(grid->GetItemText(1, 2), QStringLiteral("1.2"));
    }

    void rowChangeRefreshesDetailsAndRunsMessageQueue()
    {
        QStringList runs;
        CGridCtrl *grid = makeGrid(5, 4);
        // Replaces the service that runs a message list by one that notes its text and the class
        // of the sending widget.
        grid->Services().RunMessages = [&](const QString &queue, QWidget *sender) {
            runs << queue + (sender ? QStringLiteral("@") + sender->metaObject()->className() : QString());
        };
        grid->RelationRegulation = QStringLiteral("detail1;detail2");
        grid->MessageQueue = QStringLiteral("<Contents/>");
        click(grid, 2, 1);
        // RelationRegulation names two detail grids, separated by a semicolon. The owner gets one
        // refresh message for each, in that order.
        QCOMPARE(owner->received.size(), 2);
        QCOMPARE(owner->received[0].message, WM_SENDTOWND);
        QCOMPARE(owner->received[0].type, int(MT_REFRESH));
        QCOMPARE(owner->received[0].target, QStringLiteral("detail1"));
        QCOMPARE(owner->received[0].value, QStringLiteral("0"));
        QCOMPARE(owner->received[1].target, QStringLiteral("detail2"));
        QCOMPARE(runs, QStringList{QStringLiteral("<Contents/>@CGridCtrl")});

        // The right arrow changes the column and not the row, so neither the details nor the
        // message list are touched.
        key(grid, Qt::Key_Right); // same row: nothing
        QCOMPARE(owner->received.size(), 2);
        QCOMPARE(runs.size(), 1);
        // Moving to the header still refreshes both details, which brings the count from 2 to 4,
        // but there is no record for the message list to work on.
        grid->SetFocusCell(0, 1); // row 0: refresh, no message list
        QCOMPARE(owner->received.size(), 4);
        QCOMPARE(runs.size(), 1);

        grid->GridType = 1; // a detail grid refreshes nothing but runs its list
        grid->SetFocusCell(3, 1);
        QCOMPARE(owner->received.size(), 4);
        QCOMPARE(runs.size(), 2);
    }

    void refreshOrCloseInsideFocusChange()
    {
        CGridCtrl *grid = makeGrid(6, 3);
        grid->RelationRegulation = QStringLiteral("detail1");
        // The owner refreshes the grid while it changes its focus row: the rows go away.
        owner->onCommand = [&](int type, MessageArgs *) {
            if (type == MT_REFRESH)
                grid->DeleteNonFixedRows();
        };
        click(grid, 3, 1);
        QCOMPARE(grid->GetRowCount(), 1);
        // Row 3 no longer exists, so the focus may be invalid or in the header row but not at its
        // old place.
        QVERIFY(!grid->IsValid(grid->GetFocusCell()) || grid->GetFocusCell().row == 0);
        // One more key shows that the grid can still be used with no body rows.
        key(grid, Qt::Key_Down);

        // A refresh that rebuilds the page and puts the focus on its first row: that focus stands.
        CGridCtrl *rebuilt = makeGrid(6, 3);
        rebuilt->RelationRegulation = QStringLiteral("detail1");
        // SetFocusCell in the callback changes the row again and so sends another refresh. The
        // flag stops that inner message from rebuilding the page without end.
        bool refreshing = false;
        owner->onCommand = [&](int type, MessageArgs *) {
            if (type != MT_REFRESH || refreshing)
                return;
            refreshing = true;
            rebuilt->DeleteNonFixedRows();
            for (int r = 1; r <= 2; ++r)
                rebuilt->InsertRow(QString::number(r));
            rebuilt->SetFocusCell(1, 1);
            refreshing = false;
        };
        click(rebuilt, 4, 2);
        QCOMPARE(rebuilt->GetRowCount(), 3);
        // The click aimed at (4, 2), yet the grid has 3 rows by now. The outer focus change must
        // not write its old target over the focus chosen during the refresh.
        QCOMPARE(rebuilt->GetFocusCell(), (GridCellPos{1, 1}));
        QVERIFY(rebuilt->GetItemState(1, 1) & GCS_FOCUSED);

        // Closing: the owner deletes the grid later; input in between stays safe.
        CGridCtrl *closing = makeGrid(6, 3);
        closing->RelationRegulation = QStringLiteral("detail1");
        // QPointer turns null when the grid is destroyed, so the test can ask about it without
        // touching freed memory.
        QPointer<CGridCtrl> watch(closing);
        owner->onCommand = [&](int type, MessageArgs *) {
            if (type == MT_REFRESH && watch)
                watch->deleteLater();
        };
        click(closing, 2, 1);
        QTRY_VERIFY(!watch);

        // Deleted at once while the focus changes from a direct call.
        CGridCtrl *gone = makeGrid(6, 3);
        gone->RelationRegulation = QStringLiteral("detail1;detail2");
        QPointer<CGridCtrl> goneWatch(gone);
        owner->onCommand = [&](int type, MessageArgs *) {
            if (type == MT_REFRESH)
                delete goneWatch.data();
        };
        // The grid may not touch its members once the message returns. If it went on to the next
        // name, detail2 would be recorded last.
        gone->SetFocusCell(2, 1);
        QVERIFY(!goneWatch);
        QCOMPARE(owner->received.last().target, QStringLiteral("detail1")); // stopped after it
    }

    void systemColourChange()
    {
        CGridCtrl *grid = makeGrid(3, 3);
        grid->SetTextBkColour(RGBColor(1, 2, 3)); // set by hand: stays
        const QPalette old = QApplication::palette();
        QPalette changed = old;
        changed.setColor(QPalette::Text, QColor(10, 20, 30));
        changed.setColor(QPalette::Base, QColor(40, 50, 60));
        QApplication::setPalette(changed);
        QTRY_COMPARE(grid->GetTextColour(), RGBColor(10, 20, 30)); // the change arrives as an event
        QCOMPARE(grid->GetFixedTextColour(), RGBColor(10, 20, 30));
        QCOMPARE(grid->GetTextBkColour(), RGBColor(1, 2, 3));
        QCOMPARE(grid->GetOutsideColour(), COLORREF(0xFFFF80));
        // The palette belongs to the application, so the old one is put back for the tests that
        // follow.
        QApplication::setPalette(old);
    }

    void focusRowValue()
    {
        CGridCtrl *grid = makeGrid(3, 3);
        QVERIFY(!grid->SetFocusRowValue(QStringLiteral("F1"), QStringLiteral("x"))); // no focus
        grid->SetFocusCell(2, 1);
        grid->ROnly = 1;
        // ROnly alone does not block the call: the row's cells have field type -1 here, and the
        // value is stored.
        QVERIFY(grid->SetFocusRowValue(QStringLiteral("F2"), QStringLiteral("x"))); // field type -1
        QCOMPARE(grid->GetItemText(2, 2), QStringLiteral("x"));
        QVERIFY(!grid->SetFocusRowValue(QStringLiteral("F2"), QStringLiteral("x"))); // same text
        QVERIFY(!grid->SetFocusRowValue(QStringLiteral("f2"), QStringLiteral("y")));
        // The same row is refused once its cell (2, 1) has a field type of 3 while ROnly is still
        // 1.
        grid->GetCell(2, 1)->fieldType = 3;
        QVERIFY(!grid->SetFocusRowValue(QStringLiteral("F2"), QStringLiteral("y")));
        // In the header row the call fails even with ROnly off, so a field name cannot be
        // overwritten this way.
        grid->SetFocusCell(0, 1);
        grid->ROnly = 0;
        QVERIFY(!grid->SetFocusRowValue(QStringLiteral("F2"), QStringLiteral("y")));
    }

    void printsToPdf()
    {
        CGridCtrl *grid = makeGrid(120, 4);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("grid.pdf"));
        // High resolution gives the printer many more dots per inch than the screen, so the page
        // count depends on the scaling to logical units and not on screen pixels.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        const int pages = grid->PrintGrid(&printer);
        // 119 rows of 20 units; the page is (200 + 8 char widths) wide in logical units and as
        // high as the paper's proportions make it, so a page holds about a dozen rows.
        QVERIFY2(pages >= 5 && pages <= 20, qPrintable(QString::number(pages)));
        QCOMPARE(grid->GetPrintPageCount(), pages);
        QFile pdf(file);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        // Counts the page objects in the PDF. The character after /Page is included in each
        // pattern because /Type /Pages, the node that groups the pages, would match otherwise.
        QCOMPARE(int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page ")
                     + bytes.count("/Type /Page/")), pages);
    }

    void dropsAreRefused()
    {
        CGridCtrl *grid = makeGrid(3, 3);
        QMimeData data;
        data.setText(QStringLiteral("from elsewhere"));
        const QPoint at = centre(grid, 1, 1);
        // Offers both copying and moving, so the refusal does not come from an action that fits
        // nothing.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The drop is sent although the enter event was refused, to show that the cell stays as it
        // is even then.
        QApplication::sendEvent(grid->viewport(), &drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(grid->GetItemText(1, 1), QStringLiteral("1.1"));
    }

    void rowOperationsFromSetting()
    {
        auto *grid = new CGridCtrl;
        // Set before Create, which turns the text into the array of operations. The second item
        // has one element only and must still count.
        grid->FixColOprateString = QStringLiteral(
            "<Contents><ITEM><FIELD>f</FIELD><IMAGENUM>1</IMAGENUM><IMAGETIP>删除</IMAGETIP>"
            "<SQL>delete from t where id=?id</SQL><SUCCESSTIP/><FAILEDTIP/><VERIFY/><MESSAGE/></ITEM>"
            "<ITEM><IMAGENUM>9</IMAGENUM></ITEM></Contents>");
        grid->Create(QRect(0, 0, 100, 100), owner);
        QCOMPARE(grid->RowOperations().size(), 2);
        QCOMPARE(grid->RowOperations()[0].IMAGETIP, QStringLiteral("删除"));
        QCOMPARE(grid->RowOperations()[0].SQL, QStringLiteral("delete from t where id=?id"));
        QVERIFY(!grid->GetImage(1).isNull());
        // Image number 9 yields a null image instead of an error, so a setting may name an image
        // that does not exist.
        QVERIFY(grid->GetImage(9).isNull());
    }

    // The designer's writer: operations with nested pre-check and message documents, markup and
    // line breaks in their texts read back unchanged, fields in the stored order; no operations
    // store the empty text. The grid's own array follows a designer's edit at once.
    void rowOperationsWrittenAndReadBack()
    {
        QCOMPARE(RowOperationsText({}), QString());
        // The texts contain angle brackets, an ampersand, quotes and CR LF, which are damaged if
        // the writer leaves out escaping or the reader changes line ends.
        GridRowOperation first;
        first.FIELD = QStringLiteral("审核");
        first.IMAGENUM = QStringLiteral("3");
        first.IMAGETIP = QStringLiteral("审核 <当前> & \"行\"");
        first.SQL = QStringLiteral("update T set QTY=0\r\nwhere ID=?ID");
        // VERIFY holds a document that itself contains an escaped character. It must come back
        // with &lt; intact, so escaping and unescaping have to happen exactly once each.
        first.VERIFY = QStringLiteral("<Contents><ITEM NAME=\"n\" TIME=\"9\" TIPTYPE=\"0\" TIPCONDITION=\"1\" "
                                      "TIPCONTENTS=\"确定?\" ENGINE=\"0\">1&lt;2</ITEM></Contents>");
        first.MESSAGE = QStringLiteral("<Contents><ITEM ACCEPT=\"G\" SENDCON=\"1\" MESSAGETYPE=\"3\">x</ITEM></Contents>");
        GridRowOperation second;
        second.IMAGENUM = QStringLiteral("0");
        second.IMAGETIP = QStringLiteral("看");
        const QString text = RowOperationsText({first, second});
        QVERIFY(text.startsWith(QStringLiteral("<Contents><ITEM><FIELD>审核</FIELD><IMAGENUM>3</IMAGENUM>")));
        // The stored order has SQL before VERIFY, and the written text must keep to it.
        QVERIFY(text.indexOf(QStringLiteral("<SQL>")) < text.indexOf(QStringLiteral("<VERIFY>")));
        const QList<GridRowOperation> back = ParseRowOperations(text);
        QCOMPARE(back.size(), 2);
        // Puts the fields into a string list, so two operations can be compared in one step and a
        // failure names the position that differs.
        const auto fields = [](const GridRowOperation &op) {
            return QStringList{op.FIELD, op.IMAGENUM, op.IMAGETIP, op.VERIFY, op.SQL,
                               op.SUCCESSTIP, op.FAILEDTIP, op.MESSAGE};
        };
        QCOMPARE(fields(back[0]), fields(first));
        QCOMPARE(fields(back[1]), fields(second));
        // Writing the parsed operations again must give the identical text, so opening and saving
        // without an edit changes nothing.
        QCOMPARE(RowOperationsText(back), text);

        auto *grid = new CGridCtrl;
        grid->Create(QRect(0, 0, 100, 100), owner);
        grid->SetRowOperations({second});
        QCOMPARE(grid->RowOperations().size(), 1);
        // SetRowOperations updates the array and the stored text together; with an empty list the
        // text becomes empty, not a document without items.
        QCOMPARE(grid->FixColOprateString, RowOperationsText({second}));
        grid->SetRowOperations({});
        QCOMPARE(grid->FixColOprateString, QString());
    }
};

QTEST_MAIN(TestGridCtrl)
#include "tst_gridctrl.moc"
