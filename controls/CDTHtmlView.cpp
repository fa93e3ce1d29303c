/*
 * Turns message commands into script calls on a hosted map page. Commands come in through event()
 * and onDataChange; some call the page at once, others fill a designer's SQL statement and post it
 * with a tag. The reply arrives later in onSocketReturn, where the tag decides between a polyline
 * and a single marker. Markers from a message and from a query both pass through filledMarker.
 * Track values persist in m_trackValues from one command to the next, while marker values last for
 * one command.
 */
#include "controls/CDTHtmlView.h"

#include "controls/ControlContract.h"
#include "controls/OptionSource.h"
#include "controls/RecordRows.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestPath.h"
#include "foundation/MessageType.h"
#include "foundation/ParamFilling.h"
#include "foundation/Settings.h"
#include "foundation/WholeWords.h"
#include "platform/Prompt.h"
#include "res/Strings.h"

#include <QPointer>
#include <QUrlQuery>

// The three placeholders stand without quotes because filledMarker supplies the quotes along with
// the escaped value.
const QString CDTHtmlView::MarkerTemplate = QStringLiteral(
    "{title:?Title,content:?Content,point:?XY,isOpen:0,icon:{w:23,h:25,l:46,t:21,x:9,lb:12}}");
// The %s takes a comma-separated list of strings that are already quoted; the square brackets
// around it are part of the template.
const QString CDTHtmlView::PolylineTemplate = QStringLiteral(
    "[{style:\"solid\",weight:4,color:\"#f00\",opacity:0.6,points:[%s]}]");

namespace {

// Reply tags of the map's own queries.
constexpr int kTrackTag = 1;
// The tags must differ, since the tag is all that onSocketReturn has to tell a track reply from a
// marker reply.
constexpr int kMarkerTag = 2;

// The marker template (the program's own text) with each of its values put in as a quoted script
// string, in one pass; empty when one of its three values is missing.
QString filledMarker(const NamedValues &values)
{
    // A name without a value yields nullopt rather than an empty string, so a missing title is
    // told apart from a title that is given but empty.
    const ReferenceLookup quoted = [&values](const QString &name) -> std::optional<QString> {
        const std::optional<QString> value = values.find(name);
        return value ? std::optional<QString>(u'"' + ScriptStringText(*value) + u'"') : std::nullopt;
    };
    // The lookup has already escaped and quoted each value, so it goes in as written; quoting it
    // again here would put the quotes into the shown text.
    const FilledText marker = FillDesignerText(CDTHtmlView::MarkerTemplate, quoted, ParamLiteral::AsWritten);
    return marker.ok() ? marker.text : QString();
}

} // namespace

// Splits at "&" first and then at "=", so "Title=A&XY=B" gives Title A and XY B. A pair with an
// empty key, such as "=5", is dropped. Nothing is decoded, so a value cannot itself contain "&".
void AddValuePairs(NamedValues &values, const QString &pairs)
{
    QString rest = pairs;
    while (!rest.isEmpty()) {
        QString pair = PopToken(rest, QStringLiteral("&"));
        const QString key = PopToken(pair, QStringLiteral("="));
        if (!key.isEmpty())
            values.insert(key, pair);
    }
}

CDTHtmlView::CDTHtmlView(QWidget *parent)
    : HostedPageView(parent)
{
}

bool CDTHtmlView::CreateCtrl(const QRect &rect, QWidget *parent)
{
    const QString tiles = ReadSetting(QStringLiteral("Gps"), QStringLiteral("TileUrl")).trimmed();
    HostedPageOptions options;
    // Without a tile address, remote resources stay switched off for the page.
    options.remoteResources = !tiles.isEmpty();
    // The map reaches its own folder and the tile server, nothing else.
    options.confined = true;
    options.reachServer = tiles;
    // Only the value 1 hides the window. It must exist before NavigateTo is called below.
    if (!CreatePageWindow(rect, parent, options, Hidden != 1))
        return false;
    QUrl address = ProgramFileUrl(QStringLiteral("\\Assist\\Gps\\Ditu.html"));
    if (!tiles.isEmpty()) {
        QUrlQuery query;
        // The address is percent-encoded first so that a "?" or "&" of its own stays inside the
        // one "tiles" value instead of starting another query item.
        query.addQueryItem(QStringLiteral("tiles"), QString::fromUtf8(QUrl::toPercentEncoding(tiles)));
        address.setQuery(query);
    }
    NavigateTo(address);
    return true;
}

bool CDTHtmlView::CreateVisible(QWidget *parent, const QRect &rect)
{
    return CreateShown(*this, Hidden, parent, rect);
}

bool CDTHtmlView::event(QEvent *e)
{
    // The base class gets the event only when the dispatch did not handle it.
    return DispatchControlMessage(this, e, &CDTHtmlView::onDataChange, &CDTHtmlView::onSocketReturn)
        || HostedPageView::event(e);
}

LRESULT CDTHtmlView::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    // Common commands are tried first, so the switch sees only codes that were not handled there.
    if (HandleCommonCommand(this, code))
        return 1;
    // A command without arguments counts as one with an empty value; a line command can then still
    // run on the track values kept from earlier.
    const QString value = args ? args->Value : QString();
    switch (code) {
    case MT_MAP_LINE:
        return trackQuery(value);
    case MT_MAP_MARK:
        return markFromValues(value);
    case MT_MAP_CLEAR_LINES:
        CallScriptFunction(QStringLiteral("RemovePolyline"), QString());
        return 1;
    case MT_MAP_CLEAR_MARKS:
        CallScriptFunction(QStringLiteral("RemoveMarker"), QString());
        return 1;
    case MT_MAP_SQL_MARK:
        return markerQuery(value);
    default:
        return 0;
    }
}

// Answers 1 on every path, even when no query is sent, whereas markerQuery answers 0 when it
// cannot send one.
LRESULT CDTHtmlView::trackQuery(const QString &pairs)
{
    if (TrackSql.isEmpty())
        return 1;
    // The designer's statement is filled in one pass with every value given so far; values of
    // later line commands do not replace those of the first.
    AddValuePairs(m_trackValues, pairs);
    FilledText sql = FillDesignerText(TrackSql, m_trackValues.lookup(), ParamLiteral::Sql);
    // The parameter window is opened only if placeholders remain unfilled after the values from
    // the message and from earlier commands have been used.
    if (!sql.unfilled.isEmpty() && !ParWndID.isEmpty() && OpenWindow) {
        const qsizetype dash = ParWndID.indexOf(u'-');
        // The id is whatever follows the first dash: "Map-12" gives 12. Without a dash it is -1,
        // and a tail that is not a number gives 0.
        const int modelId = dash < 0 ? -1 : ParWndID.mid(dash + 1).toInt();
        QString result;
        // The modal window runs its own event loop, in which this view may be deleted. The guard
        // has to be checked before any member is touched again.
        QPointer<CDTHtmlView> self(this);
        const int answer = OpenWindow(nullptr, modelId, &result);
        if (!self)
            return 1;
        // The window's values join the kept ones, so a later line command finds them and need not
        // ask again. The statement is then filled afresh from the template.
        if (answer == platform::IDOK && ReadDataDocumentValues(result, &m_trackValues))
            sql = FillDesignerText(TrackSql, m_trackValues.lookup(), ParamLiteral::Sql);
    }
    // Reached with gaps when the window was cancelled or did not supply every value; an incomplete
    // statement is not sent.
    if (!sql.ok())
        return 1;
    CSendData request = OptionQuery(sql.text);
    PostRequest(kTrackTag, request, this);
    return 1;
}

LRESULT CDTHtmlView::markFromValues(const QString &pairs)
{
    // Needs no server: the message itself must carry Title, Content and XY. If one is missing, no
    // marker is made and the command answers 0.
    NamedValues values;
    AddValuePairs(values, pairs);
    const QString text = filledMarker(values);
    if (text.isEmpty())
        return 0;
    CallScriptFunction(QStringLiteral("CreateSingleMarker"), text);
    return 1;
}

LRESULT CDTHtmlView::markerQuery(const QString &pairs)
{
    if (MarkerSql.isEmpty())
        return 0;
    // These values are local, so unlike a track, a marker query takes nothing from earlier
    // commands and opens no window to fill gaps.
    NamedValues values;
    AddValuePairs(values, pairs);
    const FilledText sql = FillDesignerText(MarkerSql, values.lookup(), ParamLiteral::Sql);
    if (!sql.ok())
        return 0;
    CSendData request = OptionQuery(sql.text);
    PostRequest(kMarkerTag, request, this);
    return 1;
}

void CDTHtmlView::onSocketReturn(int tag, const CGetData *reply)
{
    if (!reply)
        return;
    if (reply->Status == 0 && !reply->Message.isEmpty())
        platform::prompt().messageBox(this, reply->Message, res::AFX_IDS_APP_TITLE,
                                      platform::MB_OK);
    // Failures end here, whether or not they brought a message, and so do replies under an unknown
    // tag.
    if (reply->Status != 1 || (tag != kTrackTag && tag != kMarkerTag))
        return;
    QList<DataReplyColumn> columns;
    QList<RecordRow> rows;
    // Requiring at least one column is what allows columns.first() below.
    if (!ReadRecordRows(reply->DataXml, &columns, &rows) || columns.isEmpty())
        return;
    if (tag == kTrackTag) {
        QStringList points;
        for (const RecordRow &row : std::as_const(rows)) {
            bool found = false;
            // Each row gives one point from its first column, whatever that column is called; a
            // row lacking the cell is skipped.
            const QString point = row.cell(columns.first().name, &found);
            if (found)
                points.append(u'"' + ScriptStringText(point) + u'"');
        }
        if (points.isEmpty())
            return;
        // Points P1 and P2 end up as points:["P1","P2"]. The inserted text is not searched again,
        // so a "%s" inside a point stays as it is.
        QString text = PolylineTemplate;
        text.replace(QStringLiteral("%s"), points.join(u','));
        CallScriptFunction(QStringLiteral("addPolyline"), text);
        return;
    }
    // Columns count by position: title, content, coordinates. Further columns and all rows after
    // the first are ignored.
    if (columns.size() < 3 || rows.isEmpty())
        return;
    const RecordRow &first = rows.first();
    bool hasTitle = false, hasContent = false, hasPoint = false;
    const QString title = first.cell(columns.at(0).name, &hasTitle);
    const QString content = first.cell(columns.at(1).name, &hasContent);
    const QString point = first.cell(columns.at(2).name, &hasPoint);
    if (!hasTitle || !hasContent || !hasPoint)
        return;
    NamedValues values;
    // The names must match the placeholders of MarkerTemplate without their question mark, or
    // filledMarker returns an empty text.
    values.insert(QStringLiteral("Title"), title);
    values.insert(QStringLiteral("Content"), content);
    values.insert(QStringLiteral("XY"), point);
    const QString text = filledMarker(values);
    if (!text.isEmpty())
        CallScriptFunction(QStringLiteral("CreateSingleMarker"), text);
}
