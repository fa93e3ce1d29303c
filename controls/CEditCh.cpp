/*
 * A single-line field that can check its value, pass the Enter key along the window and fetch
 * values through a lookup or an identity card reader. Any text change sets m_nModified; Enter or
 * leaving the field then acts on it and clears the flag. Commands reach the same methods through
 * event() and onDataChange. Message lists and calls to the parent may delete the field, so a
 * QPointer is checked before members are used afterwards.
 */
#include "controls/CEditCh.h"

#include "controls/CardApiLibrary.h"
#include "controls/ControlContract.h"
#include "controls/LookupRequest.h"
#include "data/CSerialFont.h"
#include "data/KeyValueItems.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "platform/TextConvert.h"
#include "foundation/MessageQueue.h"
#include "foundation/MessageType.h"
#include "foundation/Session.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"
#include "foundation/ProcessFacts.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>


namespace {

const QString kWarning = QStringLiteral("警告");

// Characters a number field accepts.
bool isNumberChar(QChar c)
{
    // Judges single characters, not the number as a whole, so "1-2" can be typed. 0x08 is the
    // backspace character.
    return c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == QChar(0x08);
}

} // namespace

CEditCh::CEditCh(QWidget *parent)
    : QLineEdit(parent)
{
    // Every change of the text, typed or set, marks the field modified.
    connect(this, &QLineEdit::textChanged, this, [this] { m_nModified = 1; });
}

bool CEditCh::CreateCtrl(const QRect &rect, QWidget *parent)
{
    if (!parent)
        return false;
    m_nControlId = NewControlId();
    setParent(parent);
    setGeometry(rect);
    setFrame(true);
    // m_nState selects one behaviour: 1 disabled, 2 read-only, 3 password; other values give a
    // normal field.
    setReadOnly(m_nState == 2);
    setEchoMode(m_nState == 3 ? QLineEdit::Password : QLineEdit::Normal);
    setFont(FontFromSerialFont(CSerialFont()));
    if (!m_strDefault.isEmpty())
        setText(m_strDefault);
    if (m_nState == 1)
        setEnabled(false);
    setVisible(m_nHidden == 0);
    return true;
}

bool CEditCh::CreateVisible(QWidget *parent, const QRect &rect)
{
    const int hidden = m_nHidden;
    // CreateCtrl reads the flag to decide visibility, so it is cleared just for that call and then
    // restored, keeping the designed value.
    m_nHidden = 0;
    const bool created = CreateCtrl(rect, parent);
    m_nHidden = hidden;
    return created;
}

// An empty value means the default text, so a field with a default cannot be emptied this way.
void CEditCh::SetValue(const QString &value)
{
    QString shown = value.isEmpty() ? m_strDefault : value;
    if (m_nDataType == 1)
        shown = ShownValueText(shown);
    setText(shown);
    // setText has marked the field modified, and the message list runs in that state. The flag is
    // cleared afterwards, so that leaving the field does not run the list again for a value the
    // program set.
    QPointer<CEditCh> alive(this);
    runMessages();
    if (alive)
        m_nModified = 0;
}

void CEditCh::runMessages()
{
    RunMessageQueue(m_strMessages, this);
}

void CEditCh::warn(const QString &format)
{
    platform::prompt().messageBox(this, format.arg(m_strName), kWarning, platform::MB_OK);
}

// Answers "1" for valid and "0" for refused, as text because it travels back in a message's Value.
// The user is warned once, for the first rule broken.
QString CEditCh::Validate()
{
    const QString value = text();
    if (m_nAllowEmpty && m_nRange == 0)
        return QStringLiteral("1");
    if (!m_nAllowEmpty && value.isEmpty()) {
        warn(QStringLiteral("%1不能为空"));
        return QStringLiteral("0");
    }
    // A range applies to number fields only. With one set, an empty text is refused even where
    // empty values are otherwise allowed.
    if (m_nRange != 0 && m_nDataType == 1) {
        if (value.isEmpty()) {
            warn(QStringLiteral("%1不能为空"));
            return QStringLiteral("0");
        }
        // Read the same in every locale (atof follows the process locale).
        const double number = LeadingDouble(value);
        struct Rule {
            bool broken;
            const char16_t *message;
        };
        // Each entry holds the condition that breaks the rule, and m_nRange counts from 1. For the
        // text "0", range 1 refuses (0 <= 0), while range 2 accepts (0 < 0 is false).
        const Rule rules[] = {
            {number <= 0, u"%1不能小于等于0"}, {number < 0, u"%1不能小于0"},
            {number == 0, u"%1不能为0"},       {number > 0, u"%1不能大于0"},
            {number >= 0, u"%1不能大于等于0"},
        };
        // The bounds check comes first because it protects the array index; a range outside 1 to 5
        // has no rule and passes.
        if (m_nRange >= 1 && m_nRange <= 5 && rules[m_nRange - 1].broken) {
            warn(QString::fromUtf16(rules[m_nRange - 1].message));
            return QStringLiteral("0");
        }
    }
    return QStringLiteral("1");
}

// Answers "1" when the key was used for a lookup or handed to the parent, and "0" when the field
// has no place in the Enter order.
QString CEditCh::onEnterKey()
{
    if (m_nModified && !text().isEmpty() && !m_strLookupSql.isEmpty()) {
        // Cleared before the lookup starts, so a second Enter on the unchanged text moves on
        // instead of looking up again.
        m_nModified = 0;
        assistInput();
        return QStringLiteral("1");
    }
    if (m_nEnterOrder < 0) {
        if (m_nModified) {
            QPointer<CEditCh> alive(this);
            runMessages();
            if (alive)
                m_nModified = 0;
        }
        return QStringLiteral("0");
    }
    MessageArgs args;
    args.Value = QString::number(m_nEnterOrder);
    QPointer<CEditCh> alive(this);
    // The parent may move the focus during this call. focusOutEvent then still finds m_nModified
    // set and runs the message list, which is why the flag is cleared only afterwards.
    SendMessage(parentWidget(), WM_DATACHANGE, MT_CHECK, LPARAM(&args));
    if (alive)
        m_nModified = 0;
    return QStringLiteral("1");
}

void CEditCh::assistInput()
{
    if (m_nReplaceMode == 2)
        readIdCard();
    else
        startLookup();
}

void CEditCh::startLookup()
{
    if (m_strLookupSql.isEmpty())
        return;
    LookupRequest request;
    request.Name = m_strName;
    request.Sql = m_strLookupSql;
    request.CountSql = m_strLookupCountSql;
    request.DisplayFields = m_strDisplayFields;
    request.Replacements = m_strReplacements;
    request.FieldFormats = m_strFieldFormats;
    request.Text = text();
    request.Mode = m_nReplaceMode;
    // The field's rectangle is given in screen coordinates, so it does not depend on which window
    // the lookup belongs to.
    request.ScreenRect = QRect(mapToGlobal(QPoint(0, 0)), size());
    MessageArgs args;
    // The message goes out with empty arguments, and whoever answers puts itself in Sender. If
    // nobody does, or the sender is no LookupHost, the cast gives null and no lookup starts.
    SendMessage(parentWidget(), WM_DATACHANGE, MT_ASSIST_INPUT, LPARAM(&args));
    auto *lookup = dynamic_cast<LookupHost *>(args.Sender);
    if (!lookup)
        return;
    // The owner is set before the start, so the lookup knows its field from the beginning.
    lookup->SetOwnerControl(this);
    lookup->StartLookup(request);
}

void CEditCh::readIdCard()
{
    CardApiLibrary library;
    if (!library.Load()) {
        platform::prompt().messageBox(this, QStringLiteral("加载驱动失败"), kWarning,
                                      platform::MB_OK);
        return;
    }
    // One path serves twice: it is passed to ReadPerson and then sent on as the file for the photo
    // control.
    const QString photoPath = g_process.ProgramDir + QStringLiteral("/Temporary/CardImage.bmp");
    CardApiLibrary::PersonFields fields;
    QString error;
    if (!library.ReadPerson(photoPath, &fields, &error)) {
        platform::prompt().messageBox(this, error, kWarning, platform::MB_OK);
        return;
    }
    // Messages sent in the loop may delete this field. From here on only locals are used,
    // including the copy of m_strReplacements, and the parent is tracked by its own guard.
    QPointer<QWidget> parent = parentWidget();
    QList<QPair<QString, QString>> items;
    QString pairs = m_strReplacements;
    while (!pairs.isEmpty()) {
        const QString pair = PopToken(pairs, QStringLiteral(";"));
        // Each entry reads field=control. With "照片=Pic;X=Edit1", Pic is sent the photo file and
        // Edit1 gets the card's field X. An entry without "=" has an empty control name.
        const qsizetype eq = pair.indexOf(u'=');
        const QString field = eq < 0 ? pair : pair.left(eq);
        const QString control = eq < 0 ? QString() : pair.mid(eq + 1);
        if (field == QStringLiteral("照片")) {
            MessageArgs args;
            args.Target = control;
            args.Param = QStringLiteral("身份证照片.bmp");
            args.Value = photoPath;
            SendMessage(parent, WM_SENDTOWND, MT_FILE_TRANSFER, LPARAM(&args));
        } else if (fields.contains(field)) {
            // Text fields are only collected here; names the card did not deliver are skipped.
            items.append({control, fields.value(field)});
        }
    }
    MessageArgs args;
    // All collected values go to the parent in one document with a single message, rather than one
    // message per control.
    args.Value = KeyValueDocument(items);
    SendMessage(parent, WM_DATACHANGE, MT_SET_VALUE, LPARAM(&args));
}

bool CEditCh::event(QEvent *e)
{
    platform::WindowMessage *m = platform::asWindowMessage(e);
    if (!m)
        return QLineEdit::event(e);
    if (m->message() == WM_DATACHANGE)
        m->result = onDataChange(int(m->wParam), m->lParam);
    else
        return QLineEdit::event(e);
    return true;
}

LRESULT CEditCh::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    switch (code) {
    case MT_SHOW:
    case MT_HIDE:
    case MT_ENABLE:
    case MT_DISABLE:
        HandleCommonCommand(this, code);
        return 1;
    case MT_APPEND_TEXT:
        // Goes through SetValue, so the joined text is formatted, falls back to the default when
        // empty, and runs the message list.
        SetValue(text() + (args ? args->Value : QString()));
        return 1;
    case MT_SET_TEXT:
    case MT_SET_VALUE:
        SetValue(args ? args->Value : QString());
        return 1;
    case MT_BACKSPACE:
        if (text().isEmpty())
            return 0;
        // Removing the last character passes an empty text to SetValue, which then shows the
        // default.
        SetValue(text().chopped(1));
        return 1;
    case MT_GET_VALUE:
        if (args)
            args->Value = text();
        return 1;
    case MT_ASSIST_INPUT:
        assistInput();
        return 1;
    case MT_VALIDATE: {
        // The verdict is in Value; the return value 1 says only that the command was handled.
        const QString answer = Validate();
        if (args)
            args->Value = answer;
        return 1;
    }
    case MT_CHECK: {
        const QString answer = onEnterKey();
        if (args)
            args->Value = answer;
        return 1;
    }
    case MT_SET_FOCUS:
        setFocus(Qt::OtherFocusReason);
        return 1;
    default:
        return 0;
    }
}

void CEditCh::keyPressEvent(QKeyEvent *e)
{
    if (m_nDataType == 1 && !e->text().isEmpty()) {
        const QString typed = e->text();
        for (const QChar c : typed) {
            // Control characters such as Enter and backspace are not printable and pass. One
            // refused character drops the whole key event, which is accepted so that it does not
            // travel on to the parent.
            if (c.isPrint() && !isNumberChar(c)) {
                e->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(e);
}

void CEditCh::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    QPointer<CEditCh> self(this);
    // A click gives focus first and then places the cursor, which would undo a selection made
    // right here; selecting waits until the event loop has finished with the click.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->selectAll();
    });
}

void CEditCh::focusOutEvent(QFocusEvent *e)
{
    // The list runs before the base class sees the event. If it deletes the field, nothing more
    // may be touched. Clearing the flag last also covers text the messages themselves changed.
    if (m_nModified) {
        QPointer<CEditCh> alive(this);
        runMessages();
        if (!alive)
            return;
        m_nModified = 0;
    }
    QLineEdit::focusOutEvent(e);
}
