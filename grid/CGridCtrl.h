#pragma once
// The data grid control: a custom-painted scroll area over the grid's cell store. It paints only
// the cells that meet the paint region, scrolls by pixels, keeps a focus cell and a block
// selection, answers mouse, keyboard and clipboard input, prints through QtPrintSupport and takes
// commands as registered window messages.
#include "grid/GridLayout.h"
#include "grid/GridRowOperation.h"
#include "grid/GridServices.h"
#include "grid/GridSettings.h"
#include "platform/WinTypes.h"

#include <QAbstractScrollArea>
#include <QEventLoop>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>
#include <QStringList>

class CGetData;
class CSendData;
class CTextTipWnd;
class GridWaitingPicture;
class QMimeData;
class QPainter;
class QPrinter;
struct MessageArgs;

class CGridCtrl : public QAbstractScrollArea, public GridLayout, public GridSettings {
    Q_OBJECT
public:
    // Commands of the right-click menu.
    enum MenuCommand : int {
        ID_GRID_SORT_ASC = 32955,
        ID_GRID_SORT_DESC = 32956,
        ID_GRID_FIRST_PAGE = 32957,
        ID_GRID_PREV_PAGE = 32958,
        ID_GRID_NEXT_PAGE = 32959,
        ID_GRID_LAST_PAGE = 32960,
        ID_GRID_COPY = 33245,
        ID_GRID_SELECT_ALL = 33246,
        ID_EDIT_COPY = 57634,
        ID_EDIT_CUT = 57635,
        ID_EDIT_PASTE = 57637,
        ID_EDIT_SELECT_ALL = 57642,
    };
    static constexpr int kAutoScrollInterval = 25;

    // The printer-loop record: drawing rectangle, current page and page count.
    struct PrintInfo {
        QRect drawRect;
        int currentPage = 1;
        int maxPage = 0;
    };

    explicit CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0,
                       QWidget *parent = nullptr);
    ~CGridCtrl() override;

    bool Create(const QRect &rect, QWidget *parent);
    // Created visible whatever Hidden says; Hidden keeps its value.
    bool CreateVisible(const QRect &rect, QWidget *parent);
    bool IsCreated() const { return m_bCreated; }

    // Members copied from the owning panel just before the window is created.
    int OwnerWindowID = -1;
    QString PresetValues;
    // The window was opened read-only: the row operations' statements go out marked so, and the
    // data service refuses every one that would write. With WindowNoAdd and WindowNoDelete the
    // rights of the window's module, beside the grid's own: its window sets them when it opens and
    // again when the user's rights change while it is open.
    bool ReadOnlyWindow = false;
    bool WindowNoAdd = false;
    bool WindowNoDelete = false;
    // No adding or no deleting by the grid's own right or its window's.
    bool RefusesAdd() const { return NoAdd || WindowNoAdd; }
    bool RefusesDelete() const { return NoDelete || WindowNoDelete; }
    // Data-side members read here.
    int CurrentPage = 1;
    int TotalPages = 0;
    // Paint suppression: 0 paint, 1 skip the next paint, anything else skip every paint.
    int DrawState = 0;

    // Font (the window's font message) and colours.
    void SetFont(const QFont &font);
    QFont GetFont() const { return GetGridFont(); }
    COLORREF GetTextColour() const { return m_crTextColour; }
    COLORREF GetTextBkColour() const { return m_crTextBkColour; }
    COLORREF GetFixedTextColour() const { return m_crFixedTextColour; }
    COLORREF GetFixedBkColour() const { return m_crFixedBkColour; }
    COLORREF GetOutsideColour() const { return m_crWindowColour; }
    COLORREF GetGridLineColour() const { return m_crGridColour; }
    void SetTextColour(COLORREF c) { m_crTextColour = c; }
    void SetTextBkColour(COLORREF c) { m_crTextBkColour = c; }
    void SetFixedTextColour(COLORREF c) { m_crFixedTextColour = c; }
    void SetFixedBkColour(COLORREF c) { m_crFixedBkColour = c; }
    // Follows a change of the system colours where a colour still equals the old system colour.
    void OnSysColorChange();

    // Scrolling and repainting.
    void ResetScrollBars();
    void OnHScroll(int code, int trackPos = 0);
    void OnVScroll(int code, int trackPos = 0);
    void EnsureVisible(int row, int col);
    void RedrawCell(int row, int col);
    void RedrawRow(int row);
    void RedrawColumn(int col);
    void InvalidateCellRect(const GridCellPos &cell);
    bool AutoSizeColumn(int col);
    bool AutoSizeRow(int row);

    // Focus and selection.
    GridCellPos SetFocusCell(int row, int col);
    GridCellPos SetFocusCell(const GridCellPos &cell) { return SetFocusCell(cell.row, cell.col); }
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool forceRepaint = false);
    void OnSelecting(const GridCellPos &cell);
    virtual void OnEditSelectAll();
    virtual void OnFixedRowClick(const GridCellPos &cell);
    virtual void OnFixedColumnClick(const GridCellPos &cell);
    int GetMouseMode() const { return m_MouseMode; }
    void SetMouseMode(int mode) { m_MouseMode = mode; }
    void SetSelectionStart(const GridCellPos &cell) { m_SelectionStartCell = cell; }
    // Wheel lines per notch; -1 scrolls a page per notch.
    int GetWheelScrollLines() const { return m_nRowsPerWheelNotch; }
    void SetWheelScrollLines(int lines) { m_nRowsPerWheelNotch = lines; }
    bool IsAutoScrolling() const { return m_nTimerID != 0; }

    virtual bool SetFocusRowValue(const QString &fieldName, const QString &value);
    bool DeleteAllItems() override;

    // Clipboard.
    virtual void ClearSelectedCells();
    virtual QMimeData *CopySelectionToData();
    virtual bool PasteData(int row, int col, const QMimeData *data);
    virtual void OnEditCut();
    virtual void OnEditCopy();
    virtual void OnEditPaste();
    bool CanCopy() const;
    bool CanCut() const;
    bool CanPaste() const;
    bool CanSelectAll() const { return m_bEnableSelection; }
    // Carries out a menu or edit command; false for a command the grid does not know.
    virtual bool OnCommand(int id);

    // Printing: the operations of a print loop, and a loop over every page of a printer.
    virtual void OnBeginPrinting(QPainter *painter, PrintInfo *info);
    virtual void OnPrint(QPainter *painter, PrintInfo *info);
    virtual void OnEndPrinting(QPainter *painter, PrintInfo *info);
    virtual void PrintColumnHeadings(QPainter *painter, PrintInfo *info);
    virtual void PrintHeader(QPainter *painter, PrintInfo *info);
    virtual void PrintFooter(QPainter *painter, PrintInfo *info);
    int PrintGrid(QPrinter *printer);
    int GetPrintPageCount() const { return m_nPrintPageCount; }

    // Drawing.
    virtual void OnDraw(QPainter &painter, const QRect &clip);
    virtual bool DrawFixedCell(QPainter &painter, int row, int col, QRect rect, bool erase);
    virtual bool DrawCell(QPainter &painter, int row, int col, QRect rect, bool erase);
    QPixmap GetImage(int image) const;
    // A picture of the focus cell, its size in hotSpot; nothing calls it while drag and drop is off.
    virtual QPixmap CreateDragImage(QSize *hotSpot);

    // The picture the data side puts up over the grid; removed by the next normal paint.
    void LoadPicture(const QImage &picture);
    void UnloadPicture();
    bool HasPicture() const { return !m_Picture.isNull(); }

    // Row operations read from FixColOprateString when the window is created.
    const QList<GridRowOperation> &RowOperations() const { return m_RowOperations; }
    // The designer's edit of the operations: the array and FixColOprateString change together.
    void SetRowOperations(const QList<GridRowOperation> &operations);
    int GetHoverOperation() const { return m_nHoverOperation; }
    int GetHoverRow() const { return m_nHoverRow; }

    // Data side: keeps a resized column's width in ShowFormat and tells the owning window.
    virtual void StoreColumnWidth(int col, int width);

    // ---- Data side: page requests, replies, commands and record edits (CGridCtrlData*.cpp) ----

    // Reply tags of the grid's asynchronous requests.
    enum GridReplyTag : int {
        TAG_DETAIL_UPDATE = 0,
        TAG_PAGE = 1,
        TAG_ADD = 2,
        TAG_DELETE = 3,
        TAG_EDIT = 4,
        TAG_MASS_SMS = 5,
        TAG_FOCUS_ROW = 6,
    };

    // The program's services this grid uses (edit and parameter windows, requests, spreadsheet
    // exchange, filter dialog, message lists); the building panel sets them.
    GridServices &Services() { return m_Services; }
    void SetServices(GridServices services) { m_Services = std::move(services); }
    // The program's spreadsheet dialogs, used by every grid whose services name none; the client
    // installs them at start.
    static void SetExcelDialogRunner(std::function<int(CGridCtrl *grid, int kind)> runner);

    int RequestPending = 1;
    // SQLText with its values and the built-ins put in, in one pass over the designer's text: what
    // the grid names as its statement (the page, the saves' counts and exports send the designer's
    // text with the values beside it).
    QString WorkingSQL;
    QString UsedParams;
    // The values of SQLText's "?name" references (a Contents document): the page requests carry
    // them beside the designer's statement, for the data service to put in.
    QString SQLValues;
    QString FilterText;
    QString KeyConditionText;
    QString SortText;
    QStringList FieldNames;

    void RequestData();
    // WM_SOCKETRET of a request of this grid: dispatches by tag; answers 0.
    LRESULT OnSocketRet(int tag, CGetData *reply);
    void ApplyColumnFormats();
    void RefreshCountsAndTotals();
    void ShowLoadFailedPicture();
    QString GetFocusKeyValues() const;
    bool IsDetailBoundField(const QString &field) const;
    bool IsIdentityColumn(const QString &field) const;
    bool IsAutoNumberField(const QString &field) const;
    QString CollectDetailGridLists();
    void ApplyCalcResults(const QString &results);
    // The page request sent last: its statement as designed and its values are what the grid
    // hands on as its source (Word output, reports).
    const CSendData *LastPageRequest() const { return m_pLastPageRequest.get(); }
    void RememberPageRequest(const CSendData &request);
    // Number of page, save and refresh requests still waiting for their reply.
    int PendingReplyCount() const;
    // The title tip over cut-off cell texts; null until the window is made.
    CTextTipWnd *TitleTip() const { return m_pTitleTip.get(); }
    // The animation shown while a page request waits for its reply; null before the first one.
    GridWaitingPicture *WaitingPicture() const { return m_pWaiting; }

signals:
    // The owner notifications: -100/-101 around a focus change, -175/-176 around a text change
    // by paste or clear.
    void gridNotify(int code, int row, int col);


protected:
    bool event(QEvent *event) override;
    // Ends the auto-scroll on a release anywhere else while it runs.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // WM_DATACHANGE / WM_SENDTOWND addressed to the grid; the result goes back to the sender.
    virtual LRESULT OnDataChange(int type, MessageArgs *args);
    // Deferred actions posted to the grid itself.
    virtual LRESULT OnDynSendMessage(WPARAM action, LPARAM argument);
    // Row operations (hover test, run, tip), filled in by the row-operation handling.
    virtual void OnRowOperationHover(const QPoint &point);
    virtual void RunRowOperation(int operation);
    virtual void ShowRowOperationTip(int operation);
    // Where the operation icons of a data row's column-0 cell (cellRect) are drawn: one
    // rectangle per operation in array order, an empty one for an operation without a readable
    // image (it takes no room). Drawing, the hover test and the click all use it.
    QList<QRect> RowOperationIconRects(const QRect &cellRect) const;
    // The operation whose drawn icon is under the point (viewport coordinates), or -1.
    int RowOperationAt(const QPoint &point) const;
    // Data-side commands of the right-click menu (sort and page commands).
    virtual void OnDataCommand(int id);
    QString FormatCellText(int col, const QString &text) const override;
    // Runs a message list with the grid as the sending window.
    void RunMessageList(const QString &queue);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;

    // Store hooks.
    void OnCellChanged(int row, int col) override;
    void OnLayoutChanged() override;
    void OnFontChanged() override;
    void ClearSelection() override;

    void OnLButtonDown(const QPoint &point, Qt::KeyboardModifiers keys);
    void OnLButtonUp(const QPoint &point);
    void OnLButtonDblClk(const QPoint &point);
    void OnRButtonDown(const QPoint &point, const QPoint &globalPoint);
    void OnMouseMove(const QPoint &point, Qt::MouseButtons buttons);
    // False for a key the grid leaves to its parent.
    bool OnKeyDown(int key, Qt::KeyboardModifiers keys);
    void OnAutoScrollTimer();

private:
    bool CreateWindow(const QRect &rect, QWidget *parent, bool visible);
    void SyncScrollBars();
    void ApplyScrollPos(bool vertical, int pos);
    void OnScrollAction(bool vertical, int action);
    void OnScroll(bool vertical, int code, int trackPos);
    // Moves the shown pixels of the scrolling part after a line step; only the uncovered strip is
    // painted again.
    void ScrollShownCells(bool vertical, const GridCellPos &before);
    void RedrawFixedHeadersOf(const GridCellPos &cell);
    void StopAutoScroll();
    void ShowTitleTip(const QPoint &point);
    void HideTitleTip();
    // The tip window, made when first needed; null before the grid's window is made.
    CTextTipWnd *EnsureTitleTip();
    QColor SysColour(int index) const;
    void DrawSizingBand(QPainter &painter);
    void FillWinRect(QPainter &painter, int left, int top, int right, int bottom, const QColor &c);
    void DrawCellText(QPainter &painter, const QRect &rect, const QString &text, std::uint32_t format);
    // Takes the system colours once per paint and forgets the font last given to a painter.
    void PreparePaint();
    // Gives the painter the font unless it has it already (setting a font is costly).
    void UsePaintFont(QPainter &painter, const QFont &font);
    void ReadRowOperations();

    // Data side.
    friend class GridReplyReceiver;
    void DeliverTicketReply(int ticket, int generation, int row, const QString &keys, int tag,
                            CGetData *reply);
    QString KeyValuesOfRow(int row) const;
    int FindRowByKeys(int hint, const QString &keys) const;
    int PostGridRequest(int tag, CSendData &request, int row = -1);
    // A request that writes: sent on the request path's waiting road (its waiting window with
    // 取消, no other input meanwhile) and its reply handled before it returns; posted as
    // PostGridRequest when the grid's services post requests themselves.
    int SendGridRequest(int tag, CSendData &request, int row = -1);
    // A write whose reply was lost after the request went whole: the box says the outcome is
    // unknown and the grid reads its rows again, to show what is stored. False for other replies.
    bool TellUnknownOutcome(const QString &tip, const CGetData &reply);
    void OnDeleteReply(CGetData &reply, int row);
    void OnEditReply(CGetData &reply, int row);
    // The detail key update after the master's edit: its failure and an unknown outcome are told.
    void OnDetailUpdateReply(CGetData &reply);
    void OnAddReply(CGetData &reply, bool sameRows);
    // A failed add, edit or delete: its configured tip and the reason the reply gives.
    void ShowWriteFailure(const QString &tip, const CGetData &reply);
    // A failed add or edit: "数据保存失败:" and the reason, in a box named by the configured tip.
    void ShowSaveFailure(const QString &tip, const CGetData &reply);
    QString ParentValue(const QString &name, bool *answered = nullptr);
    // Whether "?name" values come from the grid's own window: 工作窗口, or 参数窗口 without a
    // parameter window and without values the window was opened with.
    bool TakesWindowValues() const;
    LRESULT SendToParent(int type, MessageArgs &args, bool dataChange = false);
    int RunPopupWindow(int modelId, const QString &presets, QString *record,
                       const GridServices::WindowAcceptor &accept = {});
    // Runs the add or edit window; on its OK the collected record is made into a request by
    // build and saved while the window stays open: a refusal or a failed save keeps it open with
    // the user's values. 1 when a save was sent.
    // What a save builder made of the window's record: a request to send, nothing to save (the
    // window closes), or a refusal it has shown (the window stays open).
    enum { kSaveRefused = -1, kSaveNothing = 0, kSaveSend = 1 };
    using SaveBuilder = std::function<int(const QString &record, CSendData &request)>;
    LRESULT RunSavingWindow(int modelId, const QString &presets, QString record, int tag, int row,
                            const SaveBuilder &build);
    // Sends a save and waits for its reply; true when it stored.
    bool SaveAndWait(int tag, CSendData &request, int row);
    // Build the add (edit) request from the window's record, as a SaveBuilder.
    int BuildAddRequest(const QString &result, CSendData &request);
    int BuildEditRequest(const QString &result, const QHash<QString, QString> &stored,
                         const QString &keys, int row, CSendData &request);
    // Whether the window's record holds a value whose control names no field of the grid: then
    // the box names those controls.
    bool RefusesUnboundValues(const QString &result);
    // The grid's record count after an add or delete changed it by delta, on the page controls.
    void CountChanged(int delta);
    // After an add or a delete: the page is asked for again as the last page request asked for
    // it (a delete that emptied the last page asks for the one before), so that it shows the rows
    // as the engine has them, numbered again. Once it is in, the status bar says statusText and
    // the focus goes to the row of focusKeys (an added record, when the page holds it) or to the
    // row focusRow (where the deleted one was).
    void RefreshPageAfterChange(const QString &statusText, const QString &focusKeys, int focusRow);
    // The key values of the record of a reply's document, as KeyValuesOfRow gives a row's.
    QString KeyValuesOfRecord(const QString &dataXml) const;
    void ShowBox(const QString &text, const QString &caption);
    void ReportMissingParams();
    int MovePage(int page);
    LRESULT GotoPage(const QString &control);
    // Toggles the sort of the header cell's column and asks for the page again.
    void SortToggle(const GridCellPos &cell);
    void UpdatePageControls(int recordCount);
    void SendTotals(const QString &totals);
    void OnPageReply(CGetData &reply);
    void WriteRowFromDocument(int row, const QString &dataXml, bool byFieldNames);
    void OnFocusRowReply(CGetData &reply, int row);
    // The refresh from page 1. A detail grid takes its master values from masterRecord when that
    // is a record document (its window's record), else from its master control.
    LRESULT RefreshFromPageOne(const QString &masterRecord = QString());
    // Whether sender is this detail's master with a new page whose first row is about to become
    // its focus row (which refreshes this detail against that row).
    bool MasterFocusRowFollows(const QObject *sender) const;
    // The master key values document of the relation from the first ROW of a DATA document;
    // empty when it holds no row.
    QString MasterValuesFromRecord(const QString &dataXml) const;
    QString CollectMasterValues(const QString &relation) const;
    QString BuildPresetDocument(const QString &pairs);
    QString RecordDocument() const;
    QString MergeMasterKeys(const QString &result, bool checkEmpty, bool *incomplete) const;
    void FillSaveRequest(CSendData &request, int command);
    // Read-only by its own right or because its window was opened read-only: no add, edit,
    // delete or import, whatever asks.
    bool IsReadOnly() const;
    void AddMasterInfo(CSendData &request);
    // False, after showing why, when the user's right (refused) or a missing data-source table
    // or key forbids writing records.
    bool MayWriteRecords(bool refused, const QString &refusal);
    // Whether the spreadsheet import may add rows: not with NoAdd, nor into a read-only grid or
    // a window opened read-only (the user is told which).
    bool MayImportRows();
    LRESULT OnAdd(const QString &presets);
    LRESULT OnEdit(const QString &presets);
    LRESULT OnDelete();
    LRESULT OnOpenEditWindow();
    LRESULT OnUpdateRow();
    LRESULT OnFuzzyFilter(MessageArgs *args);
    LRESULT OnAdvancedFilter();
    LRESULT OnSetValue(MessageArgs *args);
    LRESULT OnSumColumn(const QString &value);
    void RunRowOperationAt(int operation, int row);

    GridServices m_Services;
    std::unique_ptr<CSendData> m_pLastPageRequest;
    // The title tip over cut-off cell texts, made with the window.
    std::unique_ptr<CTextTipWnd> m_pTitleTip;
    // Request tickets: each asynchronous request gets a new number; a page request also starts a
    // new row generation, so that a late save reply cannot land on the rows of another page.
    int m_nNextTicket = 0;
    int m_nPageTicket = -1;
    GridWaitingPicture *m_pWaiting = nullptr; // a child of the viewport
    void showWaiting();
    void hideWaiting();
    int m_nRowGeneration = 0;
    QList<int> m_PendingTickets;
    // The save an add or edit window waits for, and its outcome.
    int m_nSaveTicket = -1;
    int m_nSaveStatus = -1;
    QPointer<QEventLoop> m_pSaveWait;
    // The query's record count, as the last page told it and adds and deletes changed it.
    int m_nRecordCount = 0;
    // What the page asked for again after an add or a delete does once it is in.
    QString m_strStatusAfterPage;
    QString m_strFocusKeysAfterPage;
    int m_nFocusRowAfterPage = -1;
    bool m_bRelayingValue = false;
    // A detail grid: the statement whose missing parameters it has told about since its master
    // last showed a new page; the same statement is not told about again on another master row.
    QString m_strToldMissingParams;

    bool m_bCreated = false;
    bool m_bPrinting = false;

    COLORREF m_crTextColour;
    COLORREF m_crTextBkColour;
    COLORREF m_crWindowColour = 0xFFFF80;
    COLORREF m_crFixedTextColour;
    COLORREF m_crFixedBkColour;
    COLORREF m_crGridColour = 0xC0C0C0;
    COLORREF m_crWindowText, m_crWindow, m_cr3DFace, m_crShadow; // remembered system colours

    // Behaviour switches; fixed for the grid's whole life.
    int m_nGridLines = 3;
    bool m_bEditable = true;
    bool m_bAllowDragAndDrop = false;
    bool m_bListMode = true;
    bool m_bSingleSelection = false;
    bool m_bAllowDraw = true;
    bool m_bEnableSelection = true;
    bool m_bSortOnClick = false;
    bool m_bHandleTabKey = true;
    bool m_bTitleTips = true;
    bool m_bAllowRowResize = true;
    bool m_bAllowColumnResize = true;

    int m_MouseMode = GMM_IDLE;
    GridCellPos m_SelectionStartCell;
    GridCellPos m_LeftClickDownCell;
    GridCellPos m_MenuCell; // the cell the right-click menu was opened on, while it runs
    QPoint m_LeftClickDownPoint;
    QPoint m_LastMousePoint;
    int m_nResizeIndex = -1;
    int m_nSizingBand = -1;
    int m_nTimerID = 0;
    int m_nRowsPerWheelNotch = 3;

    struct PaintColours {
        QColor highlight, highlightText, btnHighlight, darkShadow, light3D;
    } m_PaintColours;
    const QPainter *m_pFontPainter = nullptr;
    QFont m_PaintFont;

    QList<QPixmap> m_ImageList;
    QImage m_Picture;
    QList<GridRowOperation> m_RowOperations;
    int m_nHoverOperation = -1;
    int m_nHoverRow = -1;

    // Print metrics.
    int m_nPrintCharWidth = 0;
    int m_nPrintCharHeight = 0;
    int m_nPageWidth = 0;
    int m_nPageHeight = 0;
    int m_nPageBodyHeight = 0;
    QSize m_PrinterPageSize;
    QFont *m_pPrinterFont = nullptr;
    int m_nPrintPageCount = 0;
    QList<int> m_PageStartRows;
};
