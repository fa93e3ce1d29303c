// The data side of the grid: page requests with their parameters and paging, the matching of
// replies to requests, the page reply with its header and column formats, and the sort command.
#include "grid/CGridCtrl.h"

#include "controls/RecordRows.h"
#include "grid/GridWaitingPicture.h"

#include "data/ColumnDateText.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ContentsParams.h"
#include "data/MasterKeys.h"
#include "data/KeyValueList.h"
#include "data/PageWindow.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "grid/GridDataText.h"
#include "grid/GridReplyReceiver.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "platform/TextConvert.h"
#include "platform/XmlText.h"
#include "res/Strings.h"
#include "foundation/BuiltIns.h"
#include "foundation/ControlKinds.h"
#include "foundation/MessageType.h"
#include "foundation/NumberText.h"
#include "foundation/ParamFilling.h"
#include "foundation/SafeLiteral.h"
#include "foundation/Session.h"
#include "foundation/StartupText.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"
#include "foundation/ProcessFacts.h"

#include <utility>
#include <QDateTime>
#include <QDomDocument>
#include <QLocale>
#include <QPainter>

namespace {

// The window's property naming the page failure its grids have told in a box since a page last
// loaded.
constexpr char kToldPageFailure[] = "lumoToldPageFailure";

// RequestData announces itself with the first text and ends with the second, either after posting
// the request or when the grid has no statement to run.
const QString kRequesting = QStringLiteral("表格正在请求数据...");
const QString kCommOk = QStringLiteral("数据通信正常");

// The child elements named ITEM of the document's root.
QList<QDomElement> rootItems(const QString &text)
{
    // Empty or unreadable text gives an empty list, so callers can loop over the result without a
    // check of their own.
    QList<QDomElement> items;
    QDomDocument doc;
    if (text.isEmpty() || !doc.setContent(text))
        return items;
    for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("ITEM")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("ITEM")))
        items.append(e);
    return items;
}

} // namespace

int CGridCtrl::PendingReplyCount() const
{
    return int(m_PendingTickets.size());
}

// ---------------------------------------------------------------------------------------------
// Helpers towards the parent window

LRESULT CGridCtrl::SendToParent(int type, MessageArgs &args, bool dataChange)
{
    QWidget *parent = parentWidget();
    if (!parent)
        return 0;
    // The address of args travels with the message, so what the receiver writes into it can be
    // read by the caller afterwards.
    return SendMessage(parent, dataChange ? WM_DATACHANGE : WM_SENDTOWND, WPARAM(type), LPARAM(&args));
}

QString CGridCtrl::ParentValue(const QString &name, bool *answered)
{
    MessageArgs args;
    args.Target = name;
    args.Sender = this;
    SendToParent(MT_GET_VALUE, args);
    // Delivered tells an empty value from no answer at all; GotoPage and the fuzzy filter depend
    // on the difference.
    if (answered)
        *answered = args.Delivered != 0;
    return args.Value;
}

void CGridCtrl::ShowBox(const QString &text, const QString &caption)
{
    platform::prompt().messageBox(this, text, caption, platform::MB_OK);
}

void CGridCtrl::ReportMissingParams()
{
    QString debug = QStringLiteral("参数不全:") + WorkingSQL;
    if (g_hMainWnd)
        SendMessage(g_hMainWnd, WM_SETDEBUGMESSAGE, 0, LPARAM(&debug));
    if (GridType == 1) {
        // A detail grid is refreshed for each master row, so it shows the box once per statement.
        // OnDataChange forgets the remembered statement on a plain refresh or a new master page,
        // and the box can then come up again.
        if (m_strToldMissingParams == SQLText)
            return;
        m_strToldMissingParams = SQLText;
    }
    ShowBox(QStringLiteral("SQL语句参数不全,退出访问!"), QStringLiteral("警告"));
}

// ---------------------------------------------------------------------------------------------
// Requests and their replies

int CGridCtrl::PostGridRequest(int tag, CSendData &request, int row)
{
    // The ticket ties the reply to this request. The receiver also carries the row generation and
    // the key values of the row, so that the reply can find its row even if it has moved
    // meanwhile.
    const int ticket = ++m_nNextTicket;
    const QString keys = row > 0 ? KeyValuesOfRow(row) : QString();
    auto *receiver = new GridReplyReceiver(this, ticket, m_nRowGeneration, row, keys);
    m_PendingTickets.append(ticket);
    // Replaces the ticket of an earlier page request, whose reply DeliverTicketReply then ignores.
    if (tag == TAG_PAGE)
        m_nPageTicket = ticket;
    const int result = m_Services.PostRequest ? m_Services.PostRequest(tag, request, receiver)
                                              : PostRequest(tag, request, receiver);
    // A ticket that is already gone means the reply was delivered during the call; the receiver is
    // then left alone.
    if (!result && m_PendingTickets.removeOne(ticket)) {
        // Not sent and not answered: nothing will come for this request.
        if (m_nPageTicket == ticket)
            m_nPageTicket = -1;
        receiver->deleteLater();
    }
    return result;
}

int CGridCtrl::SendGridRequest(int tag, CSendData &request, int row)
{
    // With a posting service set, the request takes the ticketed road and its reply arrives
    // through the receiver. Otherwise this call waits for the answer and handles it before
    // returning.
    if (m_Services.PostRequest)
        return PostGridRequest(tag, request, row);
    const int ticket = ++m_nNextTicket;
    // Generation and keys are taken before the wait, so a reload of the rows during it is noticed
    // when the reply is handled.
    const int generation = m_nRowGeneration;
    const QString keys = row > 0 ? KeyValuesOfRow(row) : QString();
    m_PendingTickets.append(ticket);
    QPointer<CGridCtrl> self(this);
    CGetData reply;
    // The failure's box is the grid's own (its configured tip and the reason); a wait the user
    // ended once the request had gone is an unknown outcome, as a lost reply is.
    const bool answered = SendWriteRequest(reply, request, FailureBox::NotShown) == 1;
    // The grid may be destroyed during the wait, and its members must not be touched then. The
    // return value of 1 says only that the request was carried through; success or failure reaches
    // the grid in the reply.
    if (self)
        DeliverTicketReply(ticket, generation, row, keys, tag, answered ? &reply : nullptr);
    return 1;
}

void CGridCtrl::DeliverTicketReply(int ticket, int generation, int row, const QString &keys, int tag,
                                   CGetData *reply)
{
    // Each ticket is answered once. An unknown ticket, or one already answered, ends here without
    // any effect.
    if (!m_PendingTickets.removeOne(ticket))
        return;
    // The save an add or edit window waits for: its outcome, once the reply below is handled.
    if (ticket == m_nSaveTicket) {
        // A missing reply counts as status 0 for the window waiting on the save.
        m_nSaveStatus = reply ? reply->Status : 0;
        if (m_pSaveWait)
            m_pSaveWait->quit();
    }
    if (ticket == m_nPageTicket)
        hideWaiting();
    UnloadPicture();
    viewport()->update();
    // Without a reply the waiting state has been cleared above, but no handler runs.
    if (!reply)
        return;
    // After a reload the old row number may belong to another record. The row handlers then get -1
    // in place of a row, and the add handler is told that the rows have changed.
    const bool sameRows = generation == m_nRowGeneration;
    switch (tag) {
    case TAG_PAGE:
        // Only the newest page request may fill the rows.
        if (ticket == m_nPageTicket) {
            // Cleared before the reply is handled: OnPageReply sends messages that may start a new
            // page request, and clearing afterwards would wipe out that request's ticket.
            m_nPageTicket = -1;
            OnPageReply(*reply);
        }
        break;
    case TAG_ADD:
        OnAddReply(*reply, sameRows);
        break;
    case TAG_DELETE:
        OnDeleteReply(*reply, sameRows ? FindRowByKeys(row, keys) : -1);
        break;
    case TAG_EDIT:
        OnEditReply(*reply, sameRows ? FindRowByKeys(row, keys) : -1);
        break;
    case TAG_MASS_SMS:
        OnSocketRet(tag, reply);
        break;
    case TAG_FOCUS_ROW:
        OnFocusRowReply(*reply, sameRows ? FindRowByKeys(row, keys) : -1);
        break;
    case TAG_DETAIL_UPDATE:
        OnDetailUpdateReply(*reply);
        break;
    default:
        break;
    }
}

// Handles a reply by its tag alone, without the ticket and generation checks of
// DeliverTicketReply, which passes on only the mass message reply to here.
LRESULT CGridCtrl::OnSocketRet(int tag, CGetData *reply)
{
    if (tag == TAG_PAGE)
        hideWaiting();
    UnloadPicture();
    viewport()->update();
    if (!reply)
        return 0;
    const int focusRow = m_idCurrentCell.row;
    switch (tag) {
    case TAG_PAGE:
        OnPageReply(*reply);
        break;
    case TAG_ADD:
        OnAddReply(*reply, true);
        break;
    case TAG_DELETE:
        // Replies taken this way carry the row number as text in FileName; the edit below reads it
        // likewise.
        OnDeleteReply(*reply, int(LeadingInt(reply->FileName)));
        break;
    case TAG_EDIT:
        OnEditReply(*reply, int(LeadingInt(reply->FileName)));
        break;
    case TAG_MASS_SMS:
        // For this command PageCount holds the number of messages, not of pages.
        if (reply->Status == 1)
            ShowBox(QStringLiteral("共%1条短信已推送到发送平台").arg(reply->PageCount), QStringLiteral("提示"));
        else if (reply->OutcomeUnknown)
            ShowBox(OutcomeUnknownText(reply->Message), QStringLiteral("提示"));
        break;
    case TAG_FOCUS_ROW:
        OnFocusRowReply(*reply, focusRow);
        break;
    case TAG_DETAIL_UPDATE:
        OnDetailUpdateReply(*reply);
        break;
    default:
        break;
    }
    return 0;
}

QString CGridCtrl::KeyValuesOfRow(int row) const
{
    // Row 0 is the header and has no keys. The empty result also covers a grid without a focus
    // row.
    if (row <= 0 || row >= m_nRows)
        return QString();
    // The stored values, not the shown texts: a number keeps its decimals, a date its time.
    KeyValueListWriter list;
    for (const QString &field : DataKeyField.split(QLatin1Char(';'))) {
        const int col = FindFieldColumn(field);
        // A key field that is not among the columns is left out, so the list can hold fewer
        // entries than DataKeyField names.
        if (col >= 0)
            list.Add(GetCell(0, col)->fieldType, GetItemValue(row, col));
    }
    return list.Text();
}

QString CGridCtrl::GetFocusKeyValues() const
{
    return KeyValuesOfRow(m_idCurrentCell.row);
}

// Finds the row a reply belongs to, or -1. If a record moved from row 5 to row 4, the hint 5 no
// longer matches its keys and the search finds 4. Among rows with equal keys the hinted one wins,
// otherwise the first.
int CGridCtrl::FindRowByKeys(int hint, const QString &keys) const
{
    // Without keys there is nothing to compare, so the hint is taken as it is when it names a data
    // row.
    if (keys.isEmpty())
        return hint > 0 && hint < m_nRows ? hint : -1;
    if (hint > 0 && hint < m_nRows && KeyValuesOfRow(hint) == keys)
        return hint;
    for (int row = m_nFixedRows; row < m_nRows; ++row)
        if (KeyValuesOfRow(row) == keys)
            return row;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Page request

bool CGridCtrl::TakesWindowValues() const
{
    // A window numbered 0 would open empty and modal: with none chosen the window's own
    // controls supply the values.
    return ParamSource == 1 || (PresetValues.isEmpty() && ParWndID.section(QLatin1Char('-'), 1, 1).toInt() <= 0);
}

void CGridCtrl::RequestData()
{
    // Callers set RequestPending before they call. It is cleared when the request goes out or when
    // there is no statement; where a step below gives up earlier it stays set, so a later call
    // tries again.
    if (!RequestPending) {
        DrawState = 0;
        return;
    }
    DrawState = 1;
    // Decides whether the parameters are gathered anew or the SQLValues of the last request are
    // used again. A grid whose values came from a popup window thus turns to page 2 without asking
    // the user a second time.
    bool refill;
    if (GetRowCount() > 0) {
        // The header row stays, and with it the columns and their widths; OnPageReply then only
        // has to fill in rows.
        DeleteNonFixedRows(true);
        // A statement without parameters has nothing to refill: it keeps its filter (a fuzzy
        // query sent to the grid).
        refill = ParamSource == 1 || (SQLText.contains(ParamMarker) && TakesWindowValues());
    } else {
        DeleteAllItems();
        refill = true;
    }
    // Rows of the earlier page are gone: replies sent for them find nothing now.
    ++m_nRowGeneration;
    m_nPageTicket = -1;
    hideWaiting();

    if (QWidget *parent = parentWidget(); parent && GetControlKind(parent) == CK_TABPAGE) {
        MessageArgs args;
        SendMessage(parent, WM_DATACHANGE, WPARAM(MT_TAB_PAGE), LPARAM(&args));
        // The tab page can hold the load back by answering 0. RequestPending is still set then, so
        // the page can be loaded by a later call.
        if (args.Value == QLatin1String("0")) {
            DrawState = 0;
            return;
        }
    }
    SendStartupTextEx(0, kRequesting);
    if (SQLText.isEmpty()) {
        RequestPending = 0;
        SendStartupTextEx(0, kCommOk);
        return;
    }

    // The values travel beside the designer's statement: the data service puts them in with its
    // engine's rules, in one pass with the built-ins and the filter, so that a value is never
    // read as a reference, a built-in or a placeholder. A reference that gets no value is found
    // in the designer's text, not in what the values hold.
    bool keysAsParams = false;
    QStringList unfilled;
    // Produces two results: SQLValues, which is sent beside the unchanged SQLText, and WorkingSQL,
    // the statement with its values filled in, which goes into the missing-parameter report and
    // answers MT_GET_NAME.
    auto fill = [&](const ReferenceLookup &lookup) {
        SQLValues = StatementValues(SQLText, lookup, &unfilled);
        WorkingSQL = FillReferences(SQLText, {ContentsValues(SQLValues).lookup(), {}, UserBuiltIns()},
                                    ParamLiteral::Sql);
    };
    if (GridType == 1) {
        // Master values from outside become literals where they stand.
        NamedValues keys;
        for (const QDomElement &item : rootItems(KeyConditionText)) {
            const QString key = item.attribute(QStringLiteral("KEY"));
            // Master keys become parameters only if the statement has parameter markers. Otherwise
            // keysAsParams stays false and they are sent as key conditions further down.
            if (!key.isEmpty() && SQLText.contains(ParamMarker)) {
                keys.insert(key, item.text());
                keysAsParams = true;
            }
        }
        fill(keys.lookup());
    } else if (refill) {
        UsedParams.clear();
        if (!SQLText.contains(ParamMarker)) {
            fill({});
        } else if (TakesWindowValues()) {
            // This lookup answers each name, with whatever text ParentValue returns, even if the
            // window did not answer.
            fill([this](const QString &name) -> std::optional<QString> { return ParentValue(name); });
        } else {
            QString record;
            if (!PresetValues.isEmpty()) {
                // Recasts the preset list into a record with one element per key, the form in
                // which the popup window also returns its values: an ITEM with KEY Id and text 7
                // becomes an element Id holding 7.
                QDomDocument doc;
                QDomElement root = doc.createElement(QStringLiteral("Contents"));
                doc.appendChild(root);
                for (const QDomElement &item : rootItems(PresetValues)) {
                    const QString key = item.attribute(QStringLiteral("KEY"));
                    if (key.isEmpty())
                        continue;
                    QDomElement e = doc.createElement(key);
                    e.appendChild(doc.createTextNode(XmlCarriableText(item.text())));
                    root.appendChild(e);
                }
                record = doc.toString(-1);
            } else {
                // The window number is the second part between the dashes: 12-34-5 gives 34.
                const int modelId = ParWndID.section(QLatin1Char('-'), 1, 1).toInt();
                QPointer<CGridCtrl> self(this);
                const int answer = RunPopupWindow(modelId, QString(), &record);
                // The grid can be destroyed while the popup is open; nothing of it may be used
                // then.
                if (!self)
                    return;
                if (answer != platform::IDOK) {
                    // Posted rather than sent, so this method has returned before the parent
                    // closes and takes the grid with it.
                    if (QWidget *parent = parentWidget())
                        PostMessage(parent, WM_DATACHANGE, WPARAM(MT_CLOSE), 0);
                    DrawState = 0;
                    return;
                }
            }
            NamedValues used;
            // A record that cannot be read leaves the values empty, and the fill below then runs
            // without them.
            if (ReadDataDocumentValues(record, &used))
                UsedParams = UsedValuesDocument(SQLText, used);
            fill(used.lookup());
        }
    }

    if (!unfilled.isEmpty()) {
        // The grid shows itself empty, also while the box is up, not an unpainted area.
        DrawState = 0;
        viewport()->update();
        ReportMissingParams();
        return;
    }

    auto request = std::make_unique<CSendData>();
    request->Command = REQ_QUERY;
    request->CtrlName = Name;
    request->Param = OwnerWindowID;
    request->CountSql = CountSQLText;
    request->TableName = DataList;
    request->Totals = SumField;
    request->Text12 = AvgField;
    request->PageSize = PageRecordCount;
    request->PageIndex = CurrentPage;
    request->BinaryAsBuffers = 0;
    request->SortOrder = SortText;
    if (GridType == 1) {
        request->Filter = FilterText;
        // Keys already filled into the statement as parameters are not sent a second time as
        // conditions.
        if (!keysAsParams)
            request->KeyConditions = KeyConditionText;
    } else if (!refill) {
        // The values of the last request are used again here, so the filter goes with them
        // unchanged.
        request->Filter = FilterText;
    } else if (OccursInCode(SQLText, QStringLiteral("Filter()"), ParamLiteral::Sql)) {
        // The statement has a place for a filter. If none is set yet, one is built from the preset
        // values, limited to those that name a real column of DataList.
        if (FilterText.isEmpty() && !PresetValues.isEmpty()) {
            CSendData layout;
            layout.Command = REQ_QUERY;
            // The condition 1=2 is never true, so the reply brings the column list without any
            // rows.
            layout.Sql = QStringLiteral("select * from %1 where 1=2").arg(DataList);
            CGetData reply;
            if (SendRequest(reply, layout) && reply.Status == 1) {
                QDomDocument doc;
                doc.setContent(reply.DataXml);
                QHash<QString, int> columns;
                for (QDomElement col = doc.documentElement().firstChildElement(QStringLiteral("FIELD"))
                                           .firstChildElement(QStringLiteral("COL"));
                     !col.isNull(); col = col.nextSiblingElement(QStringLiteral("COL")))
                    columns.insert(col.text(), col.attribute(QStringLiteral("TYPE")).toInt());
                for (const QDomElement &item : rootItems(PresetValues)) {
                    const QString key = item.attribute(QStringLiteral("KEY"));
                    if (!columns.contains(key))
                        continue;
                    const QString term =
                        QStringLiteral(" %1=%2 ").arg(key, SqlStringLiteral(item.text()));
                    // The terms are joined with and. If the column query above failed, none are
                    // added and the filter stays empty.
                    FilterText = FilterText.isEmpty() ? term : FilterText + QStringLiteral(" and ") + term;
                }
            }
        }
        request->Filter = FilterText;
    }
    request->Sql = SQLText;
    request->Contents = SQLValues;
    // The copy lets RefreshPageAfterChange load the same page again, and lets the MT_GET_SOURCE
    // and MT_MASS_SMS commands hand on the statement with its values.
    RememberPageRequest(*request);
    // Answered in this process, the page comes as rows, not as a document to read again.
    request->TakesRows = true;
    RequestPending = 0;
    // The reply may already have been handled during the call, which sets m_nPageTicket to -1.
    // Showing the waiting picture then would leave it up with no reply left to stop it.
    if (PostGridRequest(TAG_PAGE, *request) && m_nPageTicket >= 0)
        showWaiting();
    SendStartupTextEx(0, kCommOk);
}

void CGridCtrl::RememberPageRequest(const CSendData &request)
{
    m_pLastPageRequest = std::make_unique<CSendData>(request);
}

void CGridCtrl::showWaiting()
{
    // Created at the first wait and kept for later ones; the viewport is its parent.
    if (!m_pWaiting)
        m_pWaiting = new GridWaitingPicture(viewport());
    m_pWaiting->Start();
}

void CGridCtrl::hideWaiting()
{
    if (m_pWaiting)
        m_pWaiting->Stop();
}

// ---------------------------------------------------------------------------------------------
// Page reply

void CGridCtrl::OnPageReply(CGetData &reply)
{
    if (reply.Status != 1) {
        // DrawState is 1 while a page is being requested, 0 when the grid can show itself as
        // usual, and -1 after a failed load.
        DrawState = -1;
        ShowLoadFailedPicture();
        // The grids of a window that fail for one reason (the server is down) tell it in one box
        // until a page loads again; each shows its failure picture.
        if (!reply.Message.isEmpty() && window()->property(kToldPageFailure).toString() != reply.Message) {
            window()->setProperty(kToldPageFailure, reply.Message);
            ShowBox(reply.Message, res::AFX_IDS_APP_TITLE);
        }
        return;
    }
    // Loads work again: a failure is told again.
    window()->setProperty(kToldPageFailure, QVariant());
    DrawState = 0;
    QList<DataReplyColumn> fields;
    QList<RecordRow> records;
    if (reply.Rows) {
        fields = reply.Rows->columns;
        records = reply.Rows->rows;
    }
    // The page comes either as ready rows or as a document to read. If the document cannot be read
    // the rows stay untouched, but the totals and the held status text at the end are still sent.
    if (reply.Rows || ReadRecordRows(reply.DataXml, &fields, &records)) {
        // The bars and the view follow once the columns and the page are in, not after every
        // column or row.
        const bool allowDraw = std::exchange(m_bAllowDraw, false);
        // A grid that already has rows keeps its columns and replaces only the data rows. On the
        // first load row 0 becomes the header and column 0 holds the row numbers.
        if (GetRowCount() > 0) {
            DeleteNonFixedRows(false);
        } else {
            FieldNames.clear();
            SetRowCount(1);
            // The blanks give the first column its width when it is sized by its text: three, and
            // four more for each row operation, so two operations make eleven.
            InsertColumn(QStringLiteral("   ") + QString(4 * int(m_RowOperations.size()), QLatin1Char(' ')),
                         DT_VCENTER);
            GetCell(0, 0)->fieldType = 3;
            for (const DataReplyColumn &col : std::as_const(fields)) {
                FieldNames.append(col.name);
                const int c = InsertColumn(col.name, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
                CGridCellObject *header = GetCell(0, c);
                if (col.hasType)
                    header->fieldType = col.type;
                if (col.hasAttr)
                    header->fieldAttributes = col.attr;
            }
            SetFixedRowCount(1);
            SetFixedColumnCount(1);
            ApplyColumnFormats();
        }
        // The columns of the field names, looked up once for the whole page.
        QList<int> columns;
        for (const QString &name : FieldNames)
            columns.append(FindFieldColumn(name));
        ReserveRows(GetRowCount() + int(records.size()));
        const qint64 offset = GridType == 1 ? 0 : PageOffsetOf(reply.PageIndex, PageRecordCount);
        int index = 0;
        for (const RecordRow &record : std::as_const(records)) {
            ++index;
            // Row numbers run on over the pages: an offset of 40 numbers the first row 41. A
            // detail grid starts at 1 on every page.
            const int row = InsertRow(WholeNumberText(offset + index));
            SetItemFormat(row, 0, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
            for (const DataReplyCell &cell : record.cells) {
                // A cell whose name is not among the known fields is ignored; names must match
                // exactly, including case.
                const int f = FieldNames.indexOf(cell.name);
                if (f >= 0 && columns.at(f) >= 0)
                    SetItemValue(row, columns.at(f), cell.text);
            }
            AutoSizeRow(row);
        }
        m_bAllowDraw = allowDraw;
        ResetScrollBars();
        viewport()->update();
        // The messages and focus changes below run other code that may destroy the grid, so self
        // is tested before members are used again.
        QPointer<CGridCtrl> self(this);
        if (GridType == 1) {
            RunMessageList(MessageQueue);
        } else {
            // In a grid that is not a detail, RelationRegulation lists the names of the controls
            // to refresh. The value 1 tells them that the master has a new page.
            for (const QString &name : RelationRegulation.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                MessageArgs args;
                args.Target = name;
                args.Value = QStringLiteral("1");
                args.Sender = this;
                SendToParent(MT_REFRESH, args);
                if (!self)
                    return;
            }
            RunMessageList(MessageQueue);
            if (!self)
                return;
            if (m_bCreated)
                setFocus();
        }
        if (!self)
            return;
        // Must follow the refresh messages: a detail grid that finds its master's focus not yet on
        // row 1 leaves that refresh out and waits for this move, which saves it from loading
        // twice.
        SetFocusCell(1, 1);
        if (!self)
            return;
        CurrentPage = reply.PageIndex;
        TotalPages = reply.PageCount;
        m_nRecordCount = reply.RecordCount;
        UpdatePageControls(reply.RecordCount);
        if (!self)
            return;
        // The page asked for again after an add or a delete: the focus row it asked for.
        const int focusRow = m_strFocusKeysAfterPage.isEmpty()
            ? std::min(std::exchange(m_nFocusRowAfterPage, -1), m_nRows - 1)
            : FindRowByKeys(-1, std::exchange(m_strFocusKeysAfterPage, QString()));
        // Row 1 already has the focus, and -1 means no wish or no matching row. A wished row
        // number past the end was cut to the last row, as after deleting the last one.
        if (focusRow > 1) {
            SetFocusCell(focusRow, 1);
            if (!self)
                return;
            EnsureVisible(focusRow, 1);
        }
    }
    SendTotals(reply.TotalsXml);
    viewport()->update();
    if (!m_strStatusAfterPage.isEmpty())
        SendStartupTextEx(0, std::exchange(m_strStatusAfterPage, QString()));
}

// Loads the last requested page again after a change, without asking for parameters. The three
// wishes are kept in members until OnPageReply uses them up; if no page was ever requested, the
// status text goes out at once.
void CGridCtrl::RefreshPageAfterChange(const QString &statusText, const QString &focusKeys, int focusRow)
{
    m_strStatusAfterPage = statusText;
    m_strFocusKeysAfterPage = focusKeys;
    m_nFocusRowAfterPage = focusRow;
    if (!m_pLastPageRequest) {
        SendStartupTextEx(0, std::exchange(m_strStatusAfterPage, QString()));
        return;
    }
    CSendData request = *m_pLastPageRequest;
    // If the page no longer exists, the last one is asked for: page 5 of 4 becomes page 4.
    if (PageRecordCount > 0 && TotalPages > 0 && request.PageIndex > TotalPages)
        request.PageIndex = TotalPages;
    request.TakesRows = true;
    if (PostGridRequest(TAG_PAGE, request) && m_nPageTicket >= 0)
        showWaiting();
}

// Writes the keys in the same form as KeyValuesOfRow, so that FindRowByKeys can compare the two.
// Here a missing column or cell voids the whole result, since part of a key could match the wrong
// row.
QString CGridCtrl::KeyValuesOfRecord(const QString &dataXml) const
{
    QDomDocument doc;
    if (!doc.setContent(dataXml))
        return QString();
    const QDomElement record = doc.documentElement().firstChildElement(QStringLiteral("ROW"));
    if (record.isNull())
        return QString();
    KeyValueListWriter list;
    for (const QString &field : DataKeyField.split(QLatin1Char(';'))) {
        const int col = FindFieldColumn(field);
        if (col < 0)
            return QString();
        const QDomElement cell = record.firstChildElement(GetItemText(0, col));
        if (cell.isNull())
            return QString();
        list.Add(GetCell(0, col)->fieldType, cell.text());
    }
    return list.Text();
}

void CGridCtrl::UpdatePageControls(int recordCount)
{
    // Each of the three controls is optional, and an empty name leaves it out.
    if (!RecordCountName.isEmpty()) {
        MessageArgs args;
        args.Target = RecordCountName;
        args.Value = QString::number(recordCount);
        SendToParent(MT_SET_VALUE, args);
    }
    if (!CurPageName.isEmpty()) {
        MessageArgs list;
        list.Target = CurPageName;
        list.Value = PageListDocument(BuildPageList(CurrentPage, TotalPages));
        // The list goes first, so that the current page is then set against the new entries.
        SendToParent(MT_FILL_LIST, list);
        MessageArgs page;
        page.Target = CurPageName;
        page.Value = QString::number(CurrentPage);
        SendToParent(MT_SET_VALUE, page);
    }
    if (!RecordPageName.isEmpty()) {
        MessageArgs args;
        args.Target = RecordPageName;
        args.Value = QString::number(TotalPages);
        SendToParent(MT_SET_VALUE, args);
    }
}

void CGridCtrl::SendTotals(const QString &totals)
{
    if (totals.isEmpty())
        return;
    MessageArgs args;
    args.Value = totals;
    args.Sender = this;
    // Sent as WM_DATACHANGE and without a target name, unlike the messages to single controls.
    SendToParent(MT_SET_VALUE, args, true);
}

void CGridCtrl::ShowLoadFailedPicture()
{
    // A simple picture of a broken link drawn in place of the failed page.
    QImage image(96, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 3));
    p.drawEllipse(QRectF(8, 16, 36, 28));
    p.drawEllipse(QRectF(52, 16, 36, 28));
    p.drawLine(40, 8, 56, 56);
    // Painting must end before the image is handed on.
    p.end();
    LoadPicture(image);
}

// ---------------------------------------------------------------------------------------------
// Column formats

void CGridCtrl::ApplyColumnFormats()
{
    // All columns are first sized to their contents; those named in ShowFormat are then adjusted,
    // and the others keep that size.
    for (int col = 0; col < m_nCols; ++col)
        AutoSizeColumn(col);
    const QList<QDomElement> items = rootItems(ShowFormat);
    for (const QDomElement &item : items) {
        for (int col = 0; col < m_nCols; ++col) {
            if (GetItemText(0, col) != item.text())
                continue;
            const QString width = item.attribute(QStringLiteral("WIDTH"));
            if (!width.isEmpty()) {
                // A width of 0 hides the column, and a negative one leaves the automatic size.
                if (width.toInt() >= 0)
                    SetColumnWidth(col, width.toInt());
            } else {
                // With no width given, the key field and a detail's link to its master are hidden,
                // and other columns get 100.
                const bool hide = item.text() == DataKeyField || IsDetailBoundField(item.text());
                SetColumnWidth(col, hide ? 0 : 100);
            }
            CGridCellObject *header = GetCell(0, col);
            header->dateFormat = item.attribute(QStringLiteral("DATEFORMAT"));
            if (item.hasAttribute(QStringLiteral("PRECISION")))
                header->columnPrecision = item.attribute(QStringLiteral("PRECISION")).toInt();
        }
    }
}

bool CGridCtrl::IsDetailBoundField(const QString &field) const
{
    if (GridType != 1)
        return false;
    QStringList masters, details;
    SplitRelation(RelationRegulation, &masters, &details);
    // The second half of the relation names the detail's own fields, the first half those of the
    // master.
    return details.contains(field);
}

QString CGridCtrl::FormatCellText(int col, const QString &text) const
{
    const CGridCellObject *header = GetCell(0, col);
    if (!header)
        return text;
    if (IsDecimalAdoType(header->fieldType)) {
        // A column precision of 0 or less means none was set, and the program-wide number of
        // decimals applies.
        const int decimals = header->columnPrecision > 0 ? header->columnPrecision : g_process.SoftPrecision;
        return FormatDecimalText(text, decimals);
    }
    if (IsDateAdoType(header->fieldType))
        return FormatDateByColumn(text, header->fieldType, header->dateFormat);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Counts and totals

void CGridCtrl::RefreshCountsAndTotals()
{
    // SQLValues still holds the values of the last page request. If the statement has a reference
    // they do not cover, nothing is sent.
    if (!UnfilledReferences(SQLText, {ContentsValues(SQLValues).lookup(), {}, {}}, ParamLiteral::Sql)
             .isEmpty()) {
        ReportMissingParams();
        return;
    }
    CSendData request;
    request.Command = REQ_QUERY;
    request.CtrlName = Name;
    request.Sql = SQLText;
    request.Contents = SQLValues;
    request.Totals = SumField;
    request.Text12 = AvgField;
    // Only the totals of the reply are used, so one record is enough; the rows on screen are not
    // touched.
    request.PageSize = 1;
    request.PageIndex = CurrentPage;
    request.BinaryAsBuffers = 0;
    request.Filter = FilterText;
    if (GridType == 1)
        request.KeyConditions = KeyConditionText;
    CGetData reply;
    if (SendRequest(reply, request) && reply.Status == 1)
        SendTotals(reply.TotalsXml);
}

// ---------------------------------------------------------------------------------------------
// Paging and sorting

int CGridCtrl::MovePage(int page)
{
    // The page is not checked here. GotoPage and the paging commands in OnDataChange keep it
    // between 1 and TotalPages.
    CurrentPage = page;
    RequestPending = 1;
    RequestData();
    return 1;
}

LRESULT CGridCtrl::GotoPage(const QString &control)
{
    bool answered = false;
    const QString value = ParentValue(control, &answered);
    if (!answered)
        return 0;
    int page;
    // Three dots go back 100 pages and four go forward 100, both held within the range: from page
    // 30 of 250 they lead to 1 and 130. The sums are taken in 64 bits so that they cannot
    // overflow.
    if (value == QLatin1String("..."))
        page = int(qMax<qint64>(qint64(CurrentPage) - 100, 1));
    else if (value == QLatin1String("...."))
        page = int(qMin<qint64>(qint64(CurrentPage) + 100, TotalPages));
    else
        page = int(LeadingInt(value));
    if (page < 1 || page > TotalPages)
        return 0;
    return MovePage(page);
}

void CGridCtrl::OnDataCommand(int id)
{
    int code = -1;
    switch (id) {
    case ID_GRID_SORT_ASC:
    case ID_GRID_SORT_DESC:
        // From the menu: its header; otherwise the cell last pressed.
        SortToggle(IsValid(m_MenuCell) ? m_MenuCell : m_LeftClickDownCell);
        return;
    case ID_GRID_FIRST_PAGE: code = MT_FIRST_PAGE; break;
    case ID_GRID_PREV_PAGE: code = MT_PAGE_UP; break;
    case ID_GRID_NEXT_PAGE: code = MT_PAGE_DOWN; break;
    case ID_GRID_LAST_PAGE: code = MT_LAST_PAGE; break;
    default: return;
    }
    // The menu takes the same road as commands from other controls, so the page limits are tested
    // in one place, in OnDataChange.
    SendMessage(this, WM_DATACHANGE, WPARAM(code), 0);
}

void CGridCtrl::SortToggle(const GridCellPos &cell)
{
    // Only a header cell sorts, and not the row number column. A press that is resizing a column
    // is no sort command, and a grid without data rows has nothing to sort.
    if (!IsValid(cell) || cell.row >= m_nFixedRows || cell.col == 0 || m_MouseMode == GMM_SIZING_COLUMN
        || m_nRows <= 1)
        return;
    CGridCellObject *header = GetCell(cell.row, cell.col);
    header->sortDirection = header->sortDirection ? 0 : 1;
    const QString field = header->text;
    // A header at 0 turns to 1 and sorts descending: Name gives Name desc, and the next call gives
    // Name again.
    SortText = header->sortDirection ? QStringLiteral("%1 desc").arg(field) : field;
    // A statement that does its own paging and has no OrderFilter has no place for the new order,
    // so the page is not loaded again.
    if (SQLText.contains(QLatin1String("PageIndex()")) && SQLText.contains(QLatin1String("PageSize()"))
        && !SQLText.contains(QLatin1String("OrderFilter(")))
        return;
    RequestPending = 1;
    RequestData();
}
