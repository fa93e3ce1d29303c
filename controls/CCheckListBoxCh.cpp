/*
 * Shows options with ticks and exchanges the ticked ones as one text joined by ";". loadOptions
 * clears the list and fills it from fixed texts or a query; a query's rows arrive in
 * onSocketReturn, either straight from loadOptions or later as a message. Value and options may
 * therefore come in either order: SetValue keeps parts it finds no option for as flagged extra
 * items, and addOptions turns such an item into a plain option when its text turns up.
 */
#include "controls/CCheckListBoxCh.h"

#include "controls/ControlContract.h"
#include "controls/OptionSource.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/CSerialFont.h"
#include "data/RequestPath.h"
#include "platform/Messages.h"
#include "foundation/MessageType.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"

CCheckListBoxCh::CCheckListBoxCh(QWidget *parent)
    : QListWidget(parent)
{
}

bool CCheckListBoxCh::CreateCtrl(const QRect &rect, QWidget *parent)
{
    if (!PlaceControl(this, parent, rect, &m_nControlId))
        return false;
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFont(FontFromSerialFont(CSerialFont()));
    setVisible(m_nHidden == 0);
    // The query takes its parameters from the parent window, so loading has to follow
    // PlaceControl.
    loadOptions(false);
    return true;
}

bool CCheckListBoxCh::CreateVisible(QWidget *parent, const QRect &rect)
{
    return CreateShown(*this, m_nHidden, parent, rect);
}

QStringList CCheckListBoxCh::Options() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        texts << item(i)->text();
    return texts;
}

QString CCheckListBoxCh::GetValue() const
{
    QStringList checked;
    for (int i = 0; i < count(); ++i) {
        const QListWidgetItem *option = item(i);
        // An empty option is left out because SetValue skips empty parts and could not tick it
        // again.
        if (option->checkState() == Qt::Checked && !option->text().isEmpty())
            checked << option->text();
    }
    return checked.join(u';');
}

// With options A and B, the value "X;B" ticks B, clears A and appends X, so GetValue then gives
// "B;X": list order replaces the order of the parts. The removal loop runs from the end so that
// takeItem does not shift an index still to be visited; takeItem gives up ownership, hence the
// delete.
void CCheckListBoxCh::SetValue(const QString &value)
{
    // Exactly the options the value names are ticked: a tick of the value shown before goes, and
    // so do the items shown for parts of that value.
    for (int i = count() - 1; i >= 0; --i)
        if (item(i)->data(kBeyondOptionsRole).toBool())
            delete takeItem(i);
    const QStringList parts = value.split(u';', Qt::SkipEmptyParts);
    QStringList options;
    for (int i = 0; i < count(); ++i) {
        options << item(i)->text();
        item(i)->setCheckState(parts.contains(item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    }
    // A part no option shows is shown ticked after the options, so that it is saved back as it
    // was unless the user unticks it.
    for (const QString &part : parts) {
        if (options.contains(part))
            continue;
        // Recording the part keeps a repeat out: "X;X" adds one item.
        options << part;
        QListWidgetItem *shown = addOption(part);
        shown->setCheckState(Qt::Checked);
        markBeyondOptions(shown, true);
    }
}

void CCheckListBoxCh::markBeyondOptions(QListWidgetItem *shown, bool beyond)
{
    shown->setData(kBeyondOptionsRole, beyond);
    QFont font = shown->font();
    font.setItalic(beyond);
    shown->setFont(font);
    shown->setToolTip(beyond ? QStringLiteral("已存的值，不在选项中") : QString());
}

void CCheckListBoxCh::checkAll(bool check)
{
    for (int i = 0; i < count(); ++i)
        item(i)->setCheckState(check ? Qt::Checked : Qt::Unchecked);
}

QListWidgetItem *CCheckListBoxCh::addOption(const QString &text)
{
    // Constructing the item with the list as parent appends it and makes the list its owner.
    auto *option = new QListWidgetItem(text, this);
    option->setFlags(option->flags() | Qt::ItemIsUserCheckable);
    // Qt draws a check box only for an item that holds a check state, so "unticked" has to be set
    // too.
    option->setCheckState(Qt::Unchecked);
    return option;
}

void CCheckListBoxCh::addOptions(const QStringList &values)
{
    // Options that come after the value: an extra item of the value that is one of them becomes
    // that option, ticked as it is.
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem *shown = item(i);
        if (shown->data(kBeyondOptionsRole).toBool() && values.contains(shown->text()))
            markBeyondOptions(shown, false);
    }
    // Options() already counts the items converted above, so their values are not added a second
    // time.
    for (const QString &value : OptionsToAdd(Options(), values))
        addOption(value);
}

void CCheckListBoxCh::loadOptions(bool posted)
{
    // The ticks go with the items. After a posted request the list stays without options until the
    // reply is handled.
    clear();
    if (!IsOptionStatement(m_strSource)) {
        for (const QString &text : FixedOptions(m_strSource))
            addOption(text);
        return;
    }
    // At creation an empty answer leaves its parameter unfilled, so the statement is not sent.
    CSendData request;
    if (!OptionQueryFromWindow(m_strSource, parentWidget(), !posted, &request))
        return;
    if (posted) {
        PostRequest(1, request, this);
        return;
    }
    CGetData reply;
    // The direct reply takes the same route as a posted one, with the same tag 1.
    if (SendRequest(reply, request))
        onSocketReturn(1, &reply);
}

bool CCheckListBoxCh::event(QEvent *e)
{
    // The base class sees the event only if the dispatcher did not handle it.
    return DispatchControlMessage(this, e, &CCheckListBoxCh::onDataChange,
                                  &CCheckListBoxCh::onSocketReturn,
                                  &CCheckListBoxCh::onInitData)
        || QListWidget::event(e);
}

LRESULT CCheckListBoxCh::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    if (HandleValueCommand(*this, code, args))
        return 1;
    switch (code) {
    case MT_REFRESH:
    case MT_REFRESH_OPTIONS:
        loadOptions(true);
        return 1;
    case MT_FILL_LIST: {
        // Clearing comes first, so absent or unreadable contents leave an empty list, unlike
        // onInitData, which parses first and keeps the old items on failure.
        clear();
        QStringList texts;
        if (args && !args->Value.isEmpty() && ContentsItemTexts(args->Value, &texts))
            for (const QString &text : std::as_const(texts))
                addOption(text);
        return 1;
    }
    case MT_SELECT_ALL:
        checkAll(true);
        return 1;
    case MT_SELECT_NONE:
        checkAll(false);
        return 1;
    default:
        return 0;
    }
}

void CCheckListBoxCh::onSocketReturn(int tag, const CGetData *reply)
{
    QStringList rows;
    if (reply && OptionReplyRows(this, tag, *reply, &rows))
        addOptions(rows);
}

void CCheckListBoxCh::onInitData(const QString *document)
{
    QStringList texts;
    if (!document || !ContentsItemTexts(*document, &texts))
        return;
    clear();
    addOptions(texts);
}
