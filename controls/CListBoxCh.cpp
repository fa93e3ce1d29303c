#include "controls/CListBoxCh.h"

#include "controls/ControlContract.h"
#include "controls/OptionSource.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestPath.h"
#include "platform/Messages.h"
#include "platform/TextConvert.h"
#include "shell/ComboUtils.h"
#include "foundation/MessageQueue.h"
#include "foundation/MessageType.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

CListBoxCh::CListBoxCh(QWidget *parent)
    : QComboBox(parent)
{
    // A pick from the list: the value is the selected item.
    connect(this, &QComboBox::activated, this, [this] {
        m_nTyped = 0;
        runMessages();
    });
}

CListBoxCh::~CListBoxCh()
{
    qApp->removeEventFilter(this);
}

bool CListBoxCh::CreateCtrl(const QRect &rect, QWidget *parent)
{
    // The rectangle leaves room below for the dropped list; the field keeps the designed height.
    const QRect field(rect.topLeft(), QSize(rect.width(), qMax(rect.height() / 4, 1)));
    if (!PlaceControl(this, parent, field, &m_nControlId))
        return false;
    m_nTyped = m_nStyle == DropDown ? 1 : 0;
    setEditable(m_nStyle == DropDown);
    if (QLineEdit *edit = lineEdit()) {
        // The field neither completes what is typed nor picks an item on Enter: the value is
        // what the user typed until the user picks from the list.
        setCompleter(nullptr);
        disconnect(edit, &QLineEdit::returnPressed, this, nullptr);
        connect(edit, &QLineEdit::textEdited, this, [this] { m_nTyped = 1; });
    }
    setInsertPolicy(QComboBox::NoInsert);
    setFont(FontFromSerialFont(m_Font));
    setVisible(m_nHidden == 0);
    // Enter runs the message list before the window's Enter handling sees the key.
    qApp->installEventFilter(this);
    clearOptions();
    if (!IsOptionStatement(m_strSource)) {
        addOptions(FixedOptions(m_strSource));
        ApplyDefaultOption();
    }
    return true;
}

bool CListBoxCh::CreateVisible(QWidget *parent, const QRect &rect)
{
    return CreateShown(*this, m_nHidden, parent, rect);
}

QString CListBoxCh::GetValue() const
{
    if (m_nStyle == DropDown)
        return m_nTyped ? currentText() : (currentIndex() >= 0 ? itemText(currentIndex()) : QString());
    if (m_nStyle == DropList)
        return currentIndex() >= 0 ? itemText(currentIndex()) : QString();
    return {};
}

void CListBoxCh::SetValue(const QString &value)
{
    if (m_nStyle == DropDown) {
        const QString shown = ShownValueText(value);
        const int index = shown.isEmpty() ? -1 : findText(shown, Qt::MatchStartsWith);
        if (index >= 0) {
            selectIndex(index);
        } else {
            // The text typed in is the value now, also after an item was picked before.
            selectIndex(-1);
            setEditText(shown);
            m_nTyped = 1;
        }
        if (m_nMessageOnSet)
            runMessages();
        return;
    }
    if (SelectComboString(value, this)) {
        if (m_nMessageOnSet)
            runMessages();
        return;
    }
    // A value that is no option (empty: a new record, a NULL field) selects nothing: the list
    // never keeps showing the choice of the record shown before.
    selectIndex(-1);
}

void CListBoxCh::ApplyDefaultOption()
{
    if (m_strDefault.isEmpty())
        return;
    if (m_strDefault.contains(u'@')) {
        const int index = LeadingInt(m_strDefault.mid(1));
        if (index < 0)
            return;
        selectIndex(index < count() ? index : -1);
    } else {
        const int index = findText(m_strDefault, Qt::MatchStartsWith);
        if (index >= 0)
            selectIndex(index);
    }
    runMessages();
}

void CListBoxCh::selectIndex(int index)
{
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

void CListBoxCh::clearOptions()
{
    const QSignalBlocker quiet(this);
    clear();
    setCurrentIndex(-1);
    if (isEditable())
        setEditText(QString());
}

void CListBoxCh::addOptions(const QStringList &values)
{
    const QSignalBlocker quiet(this);
    QStringList present;
    for (int i = 0; i < count(); ++i)
        present << itemText(i);
    const int selected = currentIndex();
    const QString typed = isEditable() ? currentText() : QString();
    addItems(OptionsToAdd(present, values));
    // Adding to an empty list selects nothing.
    setCurrentIndex(selected);
    if (isEditable())
        setEditText(typed);
}

void CListBoxCh::reloadOptions()
{
    clearOptions();
    if (!IsOptionStatement(m_strSource)) {
        addOptions(FixedOptions(m_strSource));
        ApplyDefaultOption();
        return;
    }
    CSendData request;
    if (!OptionQueryFromWindow(m_strSource, parentWidget(), false, &request))
        return;
    PostRequest(1, request, this);
}

void CListBoxCh::runMessages()
{
    RunMessageQueue(m_strMessages, this);
}

bool CListBoxCh::event(QEvent *e)
{
    return DispatchControlMessage(this, e, &CListBoxCh::onDataChange, &CListBoxCh::onSocketReturn,
                                  &CListBoxCh::onInitData)
        || QComboBox::event(e);
}

bool CListBoxCh::eventFilter(QObject *watched, QEvent *e)
{
    // Once per key: at the window that has the focus, the list or its edit field.
    if (e->type() == QEvent::KeyPress && watched == QApplication::focusWidget()
        && (watched == this || (lineEdit() && watched == lineEdit()))) {
        const auto *key = static_cast<const QKeyEvent *>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            runMessages();
    }
    return false;
}

LRESULT CListBoxCh::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    if (HandleValueCommand(*this, code, args))
        return 1;
    const QString value = args ? args->Value : QString();
    switch (code) {
    case MT_REFRESH:
    case MT_REFRESH_OPTIONS:
        reloadOptions();
        return 1;
    case MT_APPEND_TEXT:
        SetValue(GetValue() + value);
        return 1;
    case MT_SET_TEXT:
        SetValue(value);
        return 1;
    case MT_BACKSPACE: {
        const QString text = GetValue();
        if (!text.isEmpty())
            SetValue(text.chopped(1));
        return 1;
    }
    case MT_FILL_LIST: {
        clearOptions();
        QStringList texts;
        if (!value.isEmpty() && ContentsItemTexts(value, &texts)) {
            const QSignalBlocker quiet(this);
            addItems(texts);
            setCurrentIndex(-1);
        }
        ApplyDefaultOption();
        return 1;
    }
    case MT_VALIDATE:
        return Answer(args, ValidateRequired(this, m_nAllowEmpty, m_strName, GetValue()));
    case MT_CHECK:
        return Answer(args, PassEnterOrder(this, m_nEnterOrder));
    default:
        return 0;
    }
}

void CListBoxCh::onSocketReturn(int tag, const CGetData *reply)
{
    QStringList rows;
    if (!reply || !OptionReplyRows(this, tag, *reply, &rows))
        return;
    addOptions(rows);
    ApplyDefaultOption();
}

void CListBoxCh::onInitData(const QString *document)
{
    QStringList texts;
    if (!document || !ContentsItemTexts(*document, &texts))
        return;
    clearOptions();
    addOptions(texts);
    ApplyDefaultOption();
}
