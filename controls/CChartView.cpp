/*
 * Turns the rows of a sending grid into a chart document and passes it to a script function of the
 * hosted page. A refresh command arrives through event, onDataChange reads the grid with ReadGrid,
 * and DrawChart builds the document from the design values as they stand at that moment.
 * m_strPending bridges the time until the page has loaded.
 */
#include "controls/CChartView.h"

#include "controls/ControlContract.h"
#include "foundation/MessageType.h"

CChartView::CChartView(QWidget *parent)
    : HostedPageView(parent)
{
}

bool CChartView::CreateCtrl(const QRect &rect, QWidget *parent)
{
    // The chart reaches the files of its own folder only.
    HostedPageOptions options;
    options.confined = true;
    if (!CreatePageWindow(rect, parent, options, Hidden != 1))
        return false;
    NavigateTo(ProgramFileUrl(QStringLiteral("\\Assist\\Chart\\Chart.html")));
    return true;
}

bool CChartView::CreateVisible(QWidget *parent, const QRect &rect)
{
    return CreateShown(*this, Hidden, parent, rect);
}

void CChartView::DrawChart(const ChartGrid &grid)
{
    // A grid without rows leaves the chart already shown as it is, and so does an empty document
    // below.
    if (grid.rows < 1)
        return;
    ChartSettings settings;
    settings.chartType = ChartType;
    settings.valueDirection = ChartGetData;
    settings.signField = SignField;
    settings.valueFields = DataGetField;
    settings.caption = ChartCaption;
    settings.xCaption = XCaption;
    settings.yCaption = YCaption;
    settings.xAngle = XAngle;
    const QString document = BuildChartDocument(settings, grid);
    if (document.isEmpty())
        return;
    if (PageLoaded())
        CallScriptFunction(QStringLiteral("InitChart"), document);
    else
        m_strPending = document;
}

void CChartView::OnDocumentComplete(bool)
{
    if (m_strPending.isEmpty())
        return;
    const QString document = m_strPending;
    // Cleared before the call, so another completed load does not send the same document again.
    m_strPending.clear();
    CallScriptFunction(QStringLiteral("InitChart"), document);
}

bool CChartView::event(QEvent *e)
{
    return DispatchControlMessage(this, e, &CChartView::onDataChange) || HostedPageView::event(e);
}

LRESULT CChartView::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    // Commands common to the controls are taken first and never reach the switch.
    if (HandleCommonCommand(this, code))
        return 1;
    switch (code) {
    case MT_REFRESH: {
        if (ChartGetData != 0 && ChartGetData != 1)
            return 0;
        // Panels, buttons and message lists send no grid: nothing to draw.
        ChartGrid grid;
        if (!args || !args->Sender || !ReadGrid || !ReadGrid(args->Sender, &grid))
            return 1;
        // By row, each refresh draws; by column, only one whose Value is "1". The command is
        // answered with 1 even when nothing is drawn.
        if (ChartGetData == 1 || args->Value == QLatin1String("1"))
            DrawChart(grid);
        return 1;
    }
    case MT_GOTO_PAGE:
        return gotoPage(args ? args->Value : QString());
    case MT_PAGE_UP:
        if (CurrentPage <= 0)
            return 0;
        --CurrentPage;
        return 1;
    case MT_PAGE_DOWN:
        // Pages count from 0: with a PageCount of 3 the last is 2, and a step down from there is
        // refused.
        if (CurrentPage >= PageCount - 1)
            return 0;
        ++CurrentPage;
        return 1;
    case MT_FIRST_PAGE:
        if (CurrentPage == 0)
            return 0;
        CurrentPage = 0;
        return 1;
    case MT_LAST_PAGE:
        return CurrentPage < PageCount - 1 ? 1 : 0;
    default:
        return 0;
    }
}

LRESULT CChartView::gotoPage(const QString &controlName)
{
    bool answered = false;
    const QString value = AskWindowValue(parentWidget(), controlName, &answered);
    // Without an answer the page stays; text that is no number reads as page 0.
    if (answered)
        CurrentPage = value.toInt();
    return CurrentPage >= 0 && CurrentPage < PageCount ? 1 : 0;
}
