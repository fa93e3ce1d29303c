/*
 * Shows the rows of a query as icon tiles on a scrolling canvas, and lets a designer drag the
 * tiles and store where they stand. A refresh, filter or page command ends in RequestData, which
 * empties the view, gathers the statement's parameter values and posts the request; onSocketRet
 * later builds the tiles from the reply. The columns kept from a reply then drive the icon rules,
 * the filter fields and the keys of a saved scheme, so these need a reply first. Page numbers are
 * held from 0 here and travel from 1 in requests, replies and the linked controls.
 */
#include "controls/CIconView.h"

#include "controls/CImgButton.h"
#include "controls/ControlContract.h"
#include "controls/FilterCondition.h"
#include "controls/RecordRows.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/KeyValueList.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "platform/TextConvert.h"
#include "res/Strings.h"
#include "foundation/BuiltIns.h"
#include "foundation/MessageType.h"
#include "foundation/NumberText.h"
#include "foundation/ParamFilling.h"
#include "foundation/ProcessFacts.h"
#include "foundation/SafeLiteral.h"
#include "foundation/Session.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QXmlStreamWriter>

namespace {

// The folder of the view's pictures and icons.
QString resourcePath(const QString &name)
{
    return g_process.ProgramDir + QStringLiteral("/Res/") + name;
}

// Any text but the three listed, an empty one included, gives 16.
int iconPixels(const QString &size)
{
    if (size == QLatin1String("32*32"))
        return 32;
    if (size == QLatin1String("48*48"))
        return 48;
    if (size == QLatin1String("128*128"))
        return 128;
    return 16;
}

// Types found neither here nor in isDecimalType are compared as text by ruleMatches.
bool isIntegerType(int type)
{
    return type == 2 || type == 3 || type == 11 || (type >= 16 && type <= 21);
}

// Besides choosing the comparison in ruleMatches, this decides which values onSocketRet formats to
// the set precision.
bool isDecimalType(int type)
{
    return type == 4 || type == 5 || type == 6 || type == 131;
}

// A rule's comparison of a row's text with the rule's value, by the column's ADO type.
bool ruleMatches(const QString &word, const QString &text, const QString &value, int type)
{
    // The sign of order is the row's value against the rule's. The type matters: "10" against "9"
    // gives 1 as integers but -1 as text, since "1" sorts before "9". The numbers are compared,
    // not subtracted, so large values cannot overflow.
    int order = 0;
    if (isIntegerType(type)) {
        const long long a = LeadingInt(text);
        const long long b = LeadingInt(value);
        order = a < b ? -1 : (a > b ? 1 : 0);
    } else if (isDecimalType(type)) {
        const double a = LeadingDouble(text);
        const double b = LeadingDouble(value);
        order = a < b ? -1 : (a > b ? 1 : 0);
    } else {
        order = text.compare(value);
        order = order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    if (word == QStringLiteral("大于"))
        return order > 0;
    if (word == QStringLiteral("大于等于"))
        return order >= 0;
    if (word == QStringLiteral("等于"))
        return order == 0;
    if (word == QStringLiteral("小于等于"))
        return order <= 0;
    if (word == QStringLiteral("小于"))
        return order < 0;
    if (word == QStringLiteral("不等于"))
        return order != 0;
    return true; // "默认" and any other word
}

// The canvas the tiles stand on: it paints the view's background.
class IconCanvas : public QWidget {
public:
    // The canvas belongs to the view, so the plain pointer to the view stays valid as long as the
    // canvas can paint.
    IconCanvas(CIconView *view, QWidget *parent)
        : QWidget(parent)
        , m_view(view)
    {
    }

protected:
    // A picture is drawn one pixel in from each edge, so a canvas of 300 by 200 gives it 298 by
    // 198. Without a picture the whole canvas gets one plain colour.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (!m_view->Picture().IsEmpty())
            m_view->Picture().Draw(painter, rect().adjusted(1, 1, -1, -1));
        else
            painter.fillRect(rect(), QColor(239, 216, 219));
    }

private:
    CIconView *m_view;
};

} // namespace

CIconView::CIconView(QWidget *parent)
    : QScrollArea(parent)
{
    // setWidget hands the canvas to the scroll area, which deletes it. As it is not resizable by
    // the area, its size comes from CreateIconView and then from onSocketRet, once the number of
    // tile rows is known.
    m_pCanvas = new IconCanvas(this, this);
    setWidget(m_pCanvas);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pCanvas->installEventFilter(this);
    m_Timer.setTimerType(Qt::CoarseTimer);
    // A refresh due while another thread holds the connection (a compaction, a restore) skips
    // its turn: the view keeps its icons until the next.
    connect(&m_Timer, &QTimer::timeout, this, [this] {
        // m_strWorkSql stays empty until RequestData has run with a statement, so the timer
        // repeats a load but does not make the first one.
        if (!m_strWorkSql.isEmpty() && !RequestWouldWait())
            RequestData();
    });
}

CIconView::~CIconView()
{
    m_Timer.stop();
    clearTiles();
}

// The parent owns the returned view. No data is asked for here: the view stays without tiles until
// RequestData is called, after its design values are set.
CIconView *CIconView::CreateIconView(const QRect &rect, QWidget *parent)
{
    if (!parent)
        return nullptr;
    auto *view = new CIconView(parent);
    view->setFrameStyle(QFrame::Box | QFrame::Plain);
    view->setGeometry(rect);
    view->m_pCanvas->resize(rect.width(), rect.height());
    view->show();
    return view;
}

// The member list is emptied before the deletes, so code that runs while a tile is destroyed finds
// no pointer to a dead tile in it.
void CIconView::clearTiles()
{
    const QList<CImgButton *> tiles = m_Tiles;
    m_Tiles.clear();
    for (CImgButton *tile : tiles)
        delete tile;
}

// Names come in the order they were first needed since the last request, including those whose
// file could not be loaded.
QStringList CIconView::IconCacheNames() const
{
    QStringList names;
    for (const CachedIcon &icon : m_IconCache)
        names << icon.name;
    return names;
}

// The file is read again at each request, which is how a picture replaced by another view gets
// shown here. If it cannot be read, the old picture is already freed and the canvas falls back to
// its plain colour.
void CIconView::loadBackground()
{
    if (BackPicture.isEmpty())
        return;
    m_Picture.FreePicture();
    QFile file(resourcePath(BackPicture));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (!bytes.isEmpty())
            m_Picture.LoadFromBuffer(bytes);
    }
    m_pCanvas->update();
}

// Starting a running timer begins its period anew. A period of 0 or less leaves the timer as it
// is, which after RequestData means stopped.
void CIconView::restartTimer()
{
    if (RefreshSeconds > 0)
        m_Timer.start(RefreshSeconds * 1000);
}

// Fills m_strWorkValues from one of three sources: the controls of the parent window, a parameter
// window, or the default text. Cancelled means the user gave up or the view was destroyed
// meanwhile, so the caller must not touch members before checking that the view still exists.
CIconView::ParamFill CIconView::fillWorkParameters()
{
    // The values travel beside the designer's statement, as a grid's do (RequestData); a
    // reference without a value is found there, never in a value.
    QStringList unfilled;
    // Cleared first, so a statement without parameters does not carry the values of the one
    // before.
    m_strWorkValues.clear();
    if (m_strWorkSql.contains(ParamMarker)) {
        NamedValues named;
        ReferenceLookup lookup = named.lookup();
        if (ParamSource == 1) {
            // Unanswered names empty.
            lookup = [this](const QString &name) -> std::optional<QString> {
                return AskWindowValue(parentWidget(), name);
            };
        } else if (!ParamWindow.isEmpty()) {
            // The number after the first dash is the window to open, or the whole text when there
            // is no dash: "Pick-207" and "207" both give 207. Text that is no number gives 0.
            const qsizetype dash = ParamWindow.indexOf(u'-');
            const int modelId = (dash < 0 ? ParamWindow : ParamWindow.mid(dash + 1)).toInt();
            QString values;
            // The nested window can lead to this view being destroyed, so self is tested before
            // any member is used again. With no OpenWindow set, the answer counts as not
            // confirmed.
            QPointer<CIconView> self(this);
            const bool confirmed = OpenWindow && OpenWindow(this, modelId, &values) == platform::IDOK;
            if (!self)
                return ParamFill::Cancelled;
            if (!confirmed) {
                // Posted, not sent, so the parent closes after the calls now running in this view
                // have returned.
                PostMessage(parentWidget(), WM_DATACHANGE, MT_CLOSE, 0);
                return ParamFill::Cancelled;
            }
            ReadDataDocumentValues(values, &named);
            lookup = named.lookup();
        } else {
            // Pairs are split at the first equals sign and need a name before it.
            // "a=1&b=&=3&c&d=x=y" gives a as 1, b as empty and d as "x=y", while "=3" and "c" are
            // left out.
            for (const QString &pair : DefaultParams.split(u'&', Qt::SkipEmptyParts)) {
                const qsizetype eq = pair.indexOf(u'=');
                if (eq > 0)
                    named.insert(pair.left(eq), pair.mid(eq + 1));
            }
            lookup = named.lookup();
        }
        m_strWorkValues = StatementValues(m_strWorkSql, lookup, &unfilled);
    }
    if (!unfilled.isEmpty()) {
        platform::prompt().messageBox(this, QStringLiteral("参数查找不全,初始化退出"),
                                      QStringLiteral("警告"), platform::MB_OK);
        return ParamFill::Incomplete;
    }
    return ParamFill::Complete;
}

// Starts a load; the tiles come later, in onSocketRet. The old tiles and the icon cache go at
// once, so the view is empty until the reply arrives and icon files are read afresh.
void CIconView::RequestData()
{
    // A refresh that comes while the parameter window or the warning is open (the timer, or a
    // command sent from inside that window) would open another on top: it is dropped.
    if (m_bAsking)
        return;
    clearTiles();
    m_IconCache.clear();
    loadBackground();
    m_Timer.stop();
    if (Sql.isEmpty()) {
        restartTimer();
        return;
    }
    m_strWorkSql = Sql;
    // The timer waits while a window asks; its period starts again once the answer is in.
    QPointer<CIconView> self(this);
    m_bAsking = true;
    const ParamFill filled = fillWorkParameters();
    // Tested before m_bAsking is reset, because that write would go to a destroyed object.
    if (!self)
        return;
    m_bAsking = false;
    // The timer stays stopped after a cancel, so the parameter window does not come up again by
    // itself. An incomplete fill, in contrast, has the timer running again before it returns.
    if (filled == ParamFill::Cancelled)
        return;
    restartTimer();
    if (filled == ParamFill::Incomplete)
        return;
    CSendData request;
    request.Command = REQ_QUERY;
    request.Param = ModelId;
    request.CtrlName = Name;
    // The designer's statement with its values beside it and the filter for its placeholder
    // (where it has one in code): the data service puts them in, in one pass with the built-ins.
    request.Sql = m_strWorkSql;
    request.Contents = m_strWorkValues;
    if (!FilterMacros(m_strWorkSql, QString(), ParamLiteral::Sql).isEmpty())
        request.Filter = m_strFilter;
    request.PageSize = PageSize;
    // The data service counts pages from 1, the view from 0.
    request.PageIndex = m_nCurPage + 1;
    request.BinaryAsBuffers = 0;
    // A filter serves one request. fuzzyFilter and advancedFilter therefore set it just before
    // they call RequestData.
    m_strFilter.clear();
    // The tag 1 is what onSocketRet looks for before it builds tiles.
    PostRequest(1, request, this);
}

// The first rule that matches and names an icon wins, so the order of the rules counts. With "小于"
// 5 giving low.png and then "默认" giving ok.png on an integer column, a row with 3 gets low.png and
// one with 12 gets ok.png; with the default first, both would get ok.png. A rule is passed over
// when the row lacks its column. No match gives an empty name, and setTileIcon then sets nothing.
QString CIconView::IconFileFor(const QList<DataReplyCell> &cells) const
{
    QList<XmlItem> rules;
    if (!ReadXmlItems(IconRules, &rules))
        return QString();
    for (const XmlItem &rule : std::as_const(rules)) {
        bool present = false;
        QString text;
        for (const DataReplyCell &cell : cells)
            if (cell.name == rule.text) {
                present = true;
                text = cell.text;
                break;
            }
        if (!present)
            continue;
        // A column not found in m_Columns keeps type 0 and is compared as text. onSocketRet fills
        // m_Columns before it asks for icons for this reason.
        int type = 0;
        for (const DataReplyColumn &column : m_Columns)
            if (column.name == rule.text) {
                type = column.type;
                break;
            }
        const QString icon = rule.attribute(QStringLiteral("Icon"));
        if (ruleMatches(rule.attribute(QStringLiteral("Logic")), text,
                        rule.attribute(QStringLiteral("Value")), type)
            && !icon.isEmpty())
            return icon;
    }
    return QString();
}

// Pictures are scaled once and shared by the tiles of a load through the cache. The cache key is
// the name alone, which is enough because the size is the same for all tiles of one reply.
void CIconView::setTileIcon(CImgButton *tile, const QString &file, int size)
{
    if (file.isEmpty())
        return;
    for (const CachedIcon &cached : std::as_const(m_IconCache))
        if (cached.name == file) {
            if (!cached.icon.isNull())
                tile->SetIcon(cached.icon);
            return;
        }
    // A failed name is cached too, so it is not tried again until the next request.
    QImage icon(resourcePath(file));
    // The longer side becomes size: a picture of 64 by 32 at size 32 ends as 32 by 16.
    if (!icon.isNull())
        icon = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_IconCache.append({icon, file});
    if (!icon.isNull())
        tile->SetIcon(icon);
}

// A failure message is shown whatever the tag, but only a successful reply with tag 1 replaces the
// tiles.
void CIconView::onSocketRet(int tag, const CGetData *reply)
{
    if (!reply)
        return;
    if (reply->Status == 0 && !reply->Message.isEmpty())
        platform::prompt().messageBox(this, reply->Message, res::AFX_IDS_APP_TITLE,
                                      platform::MB_OK);
    if (tag != 1 || reply->Status != 1)
        return;
    // Cleared again although RequestData did so: with two requests under way, the first reply has
    // already put tiles here when the second comes.
    clearTiles();
    QList<DataReplyColumn> columns;
    QList<RecordRow> rows;
    if (!ReadRecordRows(reply->DataXml, &columns, &rows))
        return;
    const int size = iconPixels(IconSize);
    verticalScrollBar()->setValue(0);
    int x = SpaceX;
    m_nRowTop = SpaceY;
    // Set only while empty, so later replies are read by the columns first received. A column that
    // a later row lacks is skipped in the loop below.
    if (m_Columns.isEmpty())
        m_Columns = columns;
    const int viewWidth = width();
    for (const RecordRow &row : std::as_const(rows)) {
        const QString iconFile = IconFileFor(row.cells);
        auto *tile = new CImgButton(this);
        m_Tiles.append(tile);
        QString tip = InfoTip;
        for (const DataReplyColumn &column : std::as_const(m_Columns)) {
            bool found = false;
            QString value = row.cell(column.name, &found);
            if (!found)
                continue;
            // Formatted before the value is used, so the tile's field, caption and tooltip all
            // show the same text.
            if (isDecimalType(column.type))
                value = FormatDecimal(LeadingDouble(value), g_process.SoftPrecision);
            tile->m_Fields.append(column.name + u'=' + value);
            if (column.name == TitleField)
                tile->m_strCaption = value;
            if (column.name == PositionField)
                tile->m_strPosition = value;
            tip.replace(ParamMarker + column.name, value);
        }
        QRect rect;
        // Tiles flow left to right and wrap when one would reach the view's right edge. With tiles
        // 100 wide, both gaps 10 and a view of 350, they start at 10, 120 and 230; the next would
        // end at 440, so it opens a new row at 10 and x moves on to 120.
        if (x + TileWidth < viewWidth) {
            rect = QRect(x, m_nRowTop, TileWidth, TileHeight);
            x += TileWidth + SpaceY;
        } else {
            m_nRowTop += TileHeight + SpaceX;
            rect = QRect(SpaceX, m_nRowTop, TileWidth, TileHeight);
            x = SpaceX + TileWidth + SpaceX;
        }
        tile->m_nDrag = m_bDesign ? 1 : 0;
        // Caption, position and drag flag are set before the window is created. The rectangle is
        // the place in the flow even when the row has a stored position; that one is handed over
        // only through m_strPosition.
        tile->CreateCtrl(rect, m_pCanvas);
        if (!tip.isEmpty())
            tile->SetTooltipText(tip, true);
        setTileIcon(tile, iconFile, size);
    }
    // m_nRowTop is the top of the last row, so adding the gap and, below, the tile height gives
    // the full content height. Two rows of 80 with gaps of 10 have tops 10 and 100, which makes
    // 100 + 10 + 80 = 190.
    m_nRowTop += SpaceY;
    // The page the service reports replaces the one turnTo assumed. A reported 0 counts as page 1,
    // which is 0 here.
    m_nCurPage = qMax(1, reply->PageIndex) - 1;
    m_nPageCount = reply->PageCount;
    sendPageInfo(*reply);
    // The scroll height is the rows' height; the background fills at least the visible area.
    m_pCanvas->resize(qMax(viewport()->width(), 1), qMax(viewport()->height(), m_nRowTop + TileHeight));
}

void CIconView::sendPageInfo(const CGetData &reply)
{
    // The arguments live on this stack frame, so the message has to be sent and handled before the
    // call returns; posting it would leave a dangling pointer.
    const auto send = [this](int code, const QString &target, const QString &value) {
        MessageArgs args;
        args.Target = target;
        args.Value = value;
        args.Sender = this;
        SendMessage(parentWidget(), WM_SENDTOWND, WPARAM(code), LPARAM(&args));
    };
    if (!RecordCountCtrl.isEmpty())
        send(MT_SET_VALUE, RecordCountCtrl, QString::number(reply.RecordCount));
    if (!PageIndexCtrl.isEmpty()) {
        QString pages;
        QXmlStreamWriter writer(&pages);
        writer.writeStartElement(QStringLiteral("Contents"));
        // The counter is wider than the page count, so the step past the last page cannot
        // overflow. Three pages give the items 1, 2 and 3; the list goes out before the current
        // page, so that the value set has its item there.
        for (qint64 page = 1; page <= reply.PageCount; ++page)
            writer.writeTextElement(QStringLiteral("ITEM"), QString::number(page));
        writer.writeEndElement();
        send(MT_FILL_LIST, PageIndexCtrl, pages);
        send(MT_SET_VALUE, PageIndexCtrl, QString::number(qMax(1, reply.PageIndex)));
    }
    if (!PageCountCtrl.isEmpty())
        send(MT_SET_VALUE, PageCountCtrl, QString::number(reply.PageCount));
}

// When no condition results, the view and its pending filter stay as they were and 0 is returned.
int CIconView::fuzzyFilter(const MessageArgs &args)
{
    QString condition;
    if (!FuzzyFilterCondition(args, WindowValueLookup(parentWidget()), this, &condition))
        return 0;
    m_strFilter = condition;
    RequestData();
    return 1;
}

// The fields come from m_Columns, so before the first reply the dialog is offered none. A missing
// or cancelled dialog returns 0 and asks for nothing.
int CIconView::advancedFilter()
{
    // The first column is not offered.
    QList<QPair<QString, int>> fields;
    for (int i = 1; i < m_Columns.size(); ++i)
        fields.append({m_Columns.at(i).name, m_Columns.at(i).type});
    QString condition;
    if (!RunAdvancedFilter || !RunAdvancedFilter(this, FilterFieldList(fields), &condition))
        return 0;
    m_strFilter = condition;
    RequestData();
    return 1;
}

// Takes a page counted from 0 and does not check it; the callers keep it within the known pages.
int CIconView::turnTo(int page)
{
    m_nCurPage = page;
    RequestData();
    return 1;
}

// The control holds a page counted from 1. With 5 pages, "3" turns to 2, while "0" and "6" give -1
// and 5 and are refused. The range is checked in 64 bits before the cast to int, and a page count
// of 0 refuses every number.
int CIconView::gotoPage(const QString &control)
{
    bool answered = false;
    const qint64 page = qint64(LeadingInt(AskWindowValue(parentWidget(), control, &answered))) - 1;
    if (!answered || page < 0 || page > qint64(m_nPageCount) - 1)
        return 0;
    return turnTo(int(page));
}

bool CIconView::event(QEvent *e)
{
    return DispatchControlMessage(this, e, &CIconView::onDataChange, &CIconView::onSocketRet)
        || QScrollArea::event(e);
}

LRESULT CIconView::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    if (HandleCommonCommand(this, code))
        return 1;
    // With no page size the paging commands all return 0 and send no request.
    const bool paged = PageSize > 0;
    switch (code) {
    // Answers 1 even when nothing has been loaded yet and so nothing is done. MT_REBUILD_ICONS
    // differs in calling RequestData without that condition.
    case MT_REFRESH:
        if (!m_strWorkSql.isEmpty())
            RequestData();
        return 1;
    case MT_FUZZY_FILTER:
        return args ? fuzzyFilter(*args) : 0;
    case MT_ADVANCED_FILTER:
        return advancedFilter();
    case MT_GOTO_PAGE:
        return paged ? gotoPage(args ? args->Value : QString()) : 0;
    case MT_PAGE_UP:
        return paged && m_nCurPage > 0 ? turnTo(m_nCurPage - 1) : 0;
    case MT_PAGE_DOWN:
        // With a page count of 0 the limit is -1, so neither this nor MT_LAST_PAGE can ask for a
        // page before a reply has given the count.
        return paged && m_nCurPage < m_nPageCount - 1 ? turnTo(m_nCurPage + 1) : 0;
    case MT_FIRST_PAGE:
        return paged && m_nCurPage != 0 ? turnTo(0) : 0;
    case MT_LAST_PAGE:
        return paged && m_nCurPage < m_nPageCount - 1 ? turnTo(m_nPageCount - 1) : 0;
    case MT_REBUILD_ICONS:
        RequestData();
        return 1;
    default:
        return 0;
    }
}

// Returns null when there is nothing to offer; otherwise the caller deletes the menu. A view
// already in design mode gets the design menu without the right being tested, so the mode can be
// left again.
QMenu *CIconView::BuildMenu()
{
    if (!Layout || PositionField.isEmpty())
        return nullptr;
    auto *menu = new QMenu(this);
    const auto add = [menu](const char *text, int id) {
        menu->addAction(QString::fromUtf8(text))->setData(id);
    };
    if (m_bDesign) {
        menu->setTitle(QStringLiteral("方案设计"));
        add("保存方案", ID_SAVE_SCHEME);
        add("清空方案", ID_CLEAR_SCHEME);
        add("更换背景", ID_CHANGE_BACKGROUND);
        add("退出设计", ID_LEAVE_DESIGN);
        return menu;
    }
    if (g_nMayDesign == 0) {
        delete menu;
        return nullptr;
    }
    menu->setTitle(QStringLiteral("设计方案"));
    add("设计排列方案", ID_ENTER_DESIGN);
    return menu;
}

void CIconView::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu *menu = BuildMenu();
    if (!menu)
        return;
    QAction *chosen = platform::prompt().execMenu(menu, e->globalPos());
    // The id is read before the menu is deleted, since the chosen action goes with it. Closing the
    // menu without a choice gives 0.
    const int id = chosen ? chosen->data().toInt() : 0;
    delete menu;
    if (id)
        OnMenuCommand(id);
}

bool CIconView::eventFilter(QObject *watched, QEvent *e)
{
    // A right click on the canvas is one on the view's background.
    if (watched == m_pCanvas && e->type() == QEvent::ContextMenu) {
        contextMenuEvent(static_cast<QContextMenuEvent *>(e));
        // Returning true ends the event here; passed on, it could reach the view as well and open
        // the menu a second time.
        return true;
    }
    return QScrollArea::eventFilter(watched, e);
}

// Switches the tiles that exist now; those built by a later reply take the flag from m_bDesign.
void CIconView::setDesignMode(bool on)
{
    m_bDesign = on;
    for (CImgButton *tile : std::as_const(m_Tiles))
        tile->m_nDrag = on ? 1 : 0;
}

// The position field and, for entering, the design right are tested here too, because a command id
// can arrive without BuildMenu having offered it.
void CIconView::OnMenuCommand(int id)
{
    if (PositionField.isEmpty())
        return;
    switch (id) {
    case ID_ENTER_DESIGN:
        if (g_nMayDesign)
            setDesignMode(true);
        break;
    case ID_LEAVE_DESIGN:
        setDesignMode(false);
        break;
    case ID_SAVE_SCHEME:
        saveScheme();
        setDesignMode(false);
        break;
    case ID_CLEAR_SCHEME:
        clearScheme();
        setDesignMode(false);
        break;
    case ID_CHANGE_BACKGROUND:
        changeBackground();
        break;
    default:
        break;
    }
}

// The values follow the order of KeyFields, which saveScheme writes beside them in the same row. A
// key without a column adds nothing, which is why schemeKeyGap is asked first.
QString CIconView::TileKeyText(const CImgButton *tile) const
{
    KeyValueListWriter list;
    for (const QString &key : KeyFields.split(u';', Qt::SkipEmptyParts)) {
        for (const DataReplyColumn &column : m_Columns)
            if (column.name == key) {
                list.Add(column.type, tile->GetFieldValue(key));
                break;
            }
    }
    return list.Text();
}

// Returns the message to show, or an empty text when a scheme can be written. Before the first
// reply m_Columns is empty, so the first key is reported as absent.
QString CIconView::schemeKeyGap() const
{
    if (TableName.trimmed().isEmpty())
        return QStringLiteral("图标视图%1没有设置数据表,不能保存或清空方案").arg(Name);
    const QStringList keys = KeyFields.split(u';', Qt::SkipEmptyParts);
    if (keys.isEmpty())
        return QStringLiteral("图标视图%1没有设置关键字段,不能确定方案中的图标是哪一条记录,没有保存或清空方案").arg(Name);
    for (const QString &key : keys) {
        const bool shown = std::any_of(m_Columns.cbegin(), m_Columns.cend(), [&key](const DataReplyColumn &column) {
            return column.name.compare(key.trimmed(), Qt::CaseInsensitive) == 0;
        });
        if (!shown)
            return QStringLiteral("图标视图%1的查询结果中没有关键字段%2,不能确定方案中的图标是哪一条记录,"
                                  "没有保存或清空方案")
                .arg(Name, key.trimmed());
    }
    return {};
}

// Writes one row per tile shown, holding its key and its position, and waits for the answer. Rows
// on other pages are not part of the request and keep what they have stored.
void CIconView::saveScheme(bool clear)
{
    // Without its table or key column the rows cannot name their records: said here, in one box,
    // rather than sent for the service to refuse.
    if (const QString gap = schemeKeyGap(); !gap.isEmpty()) {
        platform::prompt().messageBox(this, gap, QStringLiteral("警告"), platform::MB_OK);
        return;
    }
    QString contents;
    QXmlStreamWriter writer(&contents);
    writer.writeStartElement(QStringLiteral("CONTENTS"));
    writer.writeStartElement(QStringLiteral("ITEM"));
    writer.writeAttribute(QStringLiteral("LIST"), TableName);
    writer.writeAttribute(QStringLiteral("ID"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("CTRLNAME"), Name);
    writer.writeAttribute(QStringLiteral("SELFAUTOFIELD"), QString());
    writer.writeAttribute(QStringLiteral("AUTOFIELDREGULATION"), QString());
    for (const CImgButton *tile : std::as_const(m_Tiles)) {
        writer.writeStartElement(QStringLiteral("ROW"));
        writer.writeAttribute(QStringLiteral("STATUS"), QStringLiteral("1"));
        writer.writeAttribute(QStringLiteral("KEYFIELD"), KeyFields);
        writer.writeAttribute(QStringLiteral("KEYVAL"), TileKeyText(tile));
        writer.writeStartElement(QStringLiteral("ITEM"));
        writer.writeAttribute(QStringLiteral("KEY"), PositionField);
        // A tile at 120 across and 10 down is stored as "120|10"; clearing writes an empty text
        // under the same key. The coordinates are relative to the tile's parent, so scrolling does
        // not change them.
        writer.writeCharacters(clear ? QString() : QStringLiteral("%1|%2").arg(tile->x()).arg(tile->y()));
        writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndElement();
    CSendData request;
    request.Command = REQ_SAVE_LIST;
    request.Param = ModelId;
    request.CtrlName = Name;
    request.PageSize = 0;
    request.PageIndex = 0;
    request.BinaryAsBuffers = 0;
    request.Contents = contents;
    // A write: over the network it waits as 执行SQL does, and a failure or an unknown outcome is
    // told in the box; nothing is shown for a scheme stored.
    CGetData reply;
    // Both must hold: the request got its answer, and the answer reports success.
    const bool stored = SendWriteRequest(reply, request) == 1 && reply.Status == 1;
    // Cleared positions: the tiles are laid out again as they are without one.
    if (clear && stored)
        RequestData();
}

void CIconView::clearScheme()
{
    // The positions of the tiles shown, by their keys: what the view holds is what it clears, not
    // every row of the table.
    saveScheme(true);
}

void CIconView::changeBackground()
{
    // The picture file is shared by every view that names it: only a designer changes it.
    if (g_nMayDesign == 0) {
        platform::prompt().messageBox(this, QStringLiteral("您没有设计权限，不能更换背景"),
                                      QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    if (BackPicture.isEmpty())
        return;
    const QString chosen = platform::prompt().openFileName(
        this, QString(), QString(),
        QStringLiteral("jpg Files (*.jpg);;BMP Files (*.bmp);;All Files (*)"));
    if (chosen.isEmpty())
        return;
    QFile source(chosen);
    if (!source.open(QIODevice::ReadOnly))
        return;
    // Read completely before the target is opened, so an unreadable choice never gets as far as
    // the old picture.
    const QByteArray bytes = source.readAll();
    // Written beside the old file and renamed over it, so a failed copy leaves the old picture.
    QSaveFile target(resourcePath(BackPicture));
    // commit runs only after all bytes were written. Leaving without it makes QSaveFile discard
    // its temporary file.
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size()
        || !target.commit())
        return;
    // Only this view is redrawn now; another view naming the same file picks it up in
    // loadBackground at its next request.
    m_Picture.FreePicture();
    m_Picture.LoadFromFile(resourcePath(BackPicture));
    m_pCanvas->update();
}
