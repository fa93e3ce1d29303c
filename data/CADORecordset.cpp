/*
 * Wraps a client-side record set for callers that work with return values instead of exceptions.
 * One of the Open methods fills it, the cursor methods walk it, and a change runs from AddNew or
 * Edit through the SetField methods to Update or CancelUpdate, tracked in m_nEditMode (0 none, 1
 * new record, 2 existing record). A DbError caught on the way is mostly kept as text by
 * ReportComError, here and in the connection's error slot, together with m_strCommandText, the
 * statement being worked on.
 */
#include "data/CADORecordset.h"

#include "data/CDbConnection.h"
#include "data/StatementLiteral.h"
#include "data/TakeNextStatement.h"
#include "foundation/SafeLiteral.h"
#include "platform/db/DbDriver.h"
#include "platform/db/DbStatement.h"

#include <cstring>

using adodb::DbError;

namespace {

const QString kPageIndexMacro = QStringLiteral("PageIndex()");
const QString kPageSizeMacro = QStringLiteral("PageSize()");

// A one-word text that is a whole statement of the engines (vacuum, analyze;) runs as that
// statement; any other word names a table to open.
bool isOneWordStatement(const QString &statement)
{
    static const QStringList words = {
        QStringLiteral("vacuum"), QStringLiteral("analyze"),  QStringLiteral("analyse"),
        QStringLiteral("reindex"), QStringLiteral("begin"),   QStringLiteral("commit"),
        QStringLiteral("end"),    QStringLiteral("rollback"), QStringLiteral("abort"),
        QStringLiteral("checkpoint"), QStringLiteral("cluster")};
    // Blanks and closing semicolons do not count, so "VACUUM ;" is recognised like "vacuum".
    QString word = statement.trimmed();
    while (word.endsWith(QLatin1Char(';')))
        word.chop(1);
    return words.contains(word.trimmed(), Qt::CaseInsensitive);
}

// Thrown as a DbError, so that a wrong field name reaches the same catch blocks as a failure of
// the record set itself.
[[noreturn]] void missingField()
{
    throw DbError(adodb::HRESULT(0x800A0CC1u), QStringLiteral("ADODB.Recordset"),
                  QStringLiteral("Item cannot be found in the collection corresponding to the "
                                 "requested name or ordinal."));
}

} // namespace

// A null connection is allowed: the object is built, but the methods that open on its own
// connection then fail with E_POINTER, and errors are kept only in this object.
CADORecordset::CADORecordset(CDbConnection *connection)
    : m_pRecordset(std::make_unique<adodb::AdoRecordset>()),
      m_pConnection(connection ? connection->GetConnection() : nullptr),
      m_pConnectionError(connection ? connection->LastErrorSlot() : nullptr)
{
}

CADORecordset::~CADORecordset()
{
    Close();
}

void CADORecordset::ReportComError(const DbError &error)
{
    ReportComError(error, m_strCommandText);
}

// The text goes to both places because a caller may ask either this object or the connection for
// the last error. The two-argument form serves Update, where the failing statement is not
// m_strCommandText.
void CADORecordset::ReportComError(const DbError &error, const QString &statement)
{
    m_strLastError = FormatDbErrorText(error, statement);
    if (m_pConnectionError)
        m_pConnectionError->Set(m_strLastError);
    m_hrLastError = error.code();
}

// Changes only the text; the error code of the last DbError stays.
void CADORecordset::SetLastError(const QString &text)
{
    m_strLastError = text;
    if (m_pConnectionError)
        m_pConnectionError->Set(text);
}

// Runs a script statement by statement on the given connection; the record set ends with the
// result of the last one. With an empty sql it runs the kept m_strCommandText again, which after a
// script of several statements is only the last of them.
bool CADORecordset::Open(const QString &sql, const std::shared_ptr<adodb::AdoConnection> &connection)
{
    Close();
    if (!sql.isEmpty())
        m_strCommandText = sql;
    // A blank text is refused without an error report.
    if (m_strCommandText.trimmed().isEmpty())
        return false;
    // Server-side paging texts return all their rows through this class. The macros count where
    // they stand in code: a value in a literal that reads "PageIndex()" stays as it is.
    if (connection
        && (m_strCommandText.indexOf(kPageIndexMacro) > 0 || m_strCommandText.indexOf(kPageSizeMacro) > 0))
        m_strCommandText = FillReferences(
            m_strCommandText,
            {{}, {}, {}, {{kPageIndexMacro, QStringLiteral("1")}, {kPageSizeMacro, QStringLiteral("1000000")}}},
            StatementLiteral(connection->engine()));
    try {
        // Thrown inside the try, so that a missing connection is reported like any failed
        // statement.
        if (!connection)
            throw DbError(adodb::kE_POINTER, QStringLiteral("ADODB.Recordset"),
                          adodb::HResultMessage(adodb::kE_POINTER));
        QString script = m_strCommandText;
        while (!script.isEmpty()) {
            const QString statement = TakeNextStatement(script, connection->engine());
            // An empty piece, such as a stray semicolon may leave, is passed over and the rest of
            // the script still runs.
            if (statement.isEmpty())
                continue;
            // Kept for each statement, so that an error report names the one that failed and not
            // the whole script. The statements after it do not run.
            m_strCommandText = statement;
            // The word is looked for anywhere in the text, so "insert into T select ..." takes
            // this branch too. Other texts with a blank, or a known one-word statement, are
            // executed; a remaining single word is opened as a table name.
            if (statement.contains(QLatin1String("select"), Qt::CaseInsensitive)) {
                m_pRecordset->close();
                m_pRecordset->open(statement, connection, false);
            } else if (statement.contains(QLatin1Char(' ')) || isOneWordStatement(statement)) {
                m_pRecordset->assign(connection->execute(statement), connection);
            } else {
                m_pRecordset->close();
                m_pRecordset->open(statement, connection, true);
            }
        }
    } catch (const DbError &error) {
        ReportComError(error);
        return false;
    }
    return true;
}

bool CADORecordset::OpenQuery(const QString &sql)
{
    return Open(sql, m_pConnection);
}

// A value that cannot be read gives an invalid QVariant, so the caller needs no separate success
// flag.
QVariant CADORecordset::GetFieldValueAt(int index)
{
    QVariant value;
    return readValue(index, value) ? value : QVariant();
}

// Runs statements that are already separated and carry their own values. Unlike Open it neither
// splits the text nor fills the paging macros. Each result replaces the one before, so the last
// statement's result remains.
bool CADORecordset::OpenDesigned(const QList<BoundText> &script)
{
    Close();
    if (script.isEmpty())
        return false;
    try {
        if (!m_pConnection)
            throw DbError(adodb::kE_POINTER, QStringLiteral("ADODB.Recordset"),
                          adodb::HResultMessage(adodb::kE_POINTER));
        for (const BoundText &statement : script) {
            // Set before the call, so that the report in the catch block shows the statement that
            // failed.
            m_strCommandText = statement.text;
            m_pRecordset->assign(m_pConnection->executeDesigned(statement.text, statement.values), m_pConnection);
        }
    } catch (const DbError &error) {
        ReportComError(error);
        return false;
    }
    return true;
}

// The text goes to the connection whole, as one statement with its values; a semicolon in it does
// not start another statement here.
bool CADORecordset::OpenOne(const QString &sql, const QList<QVariant> &values)
{
    Close();
    m_strCommandText = sql;
    try {
        if (!m_pConnection)
            throw DbError(adodb::kE_POINTER, QStringLiteral("ADODB.Recordset"),
                          adodb::HResultMessage(adodb::kE_POINTER));
        m_pRecordset->assign(m_pConnection->executeOne(sql, values), m_pConnection);
    } catch (const DbError &error) {
        ReportComError(error);
        return false;
    }
    return true;
}

// Differs from OpenOne only in the connection call, readOne in place of executeOne.
bool CADORecordset::OpenReadOnly(const BoundText &statement)
{
    Close();
    m_strCommandText = statement.text;
    try {
        if (!m_pConnection)
            throw DbError(adodb::kE_POINTER, QStringLiteral("ADODB.Recordset"),
                          adodb::HResultMessage(adodb::kE_POINTER));
        m_pRecordset->assign(m_pConnection->readOne(statement.text, statement.values), m_pConnection);
    } catch (const DbError &error) {
        ReportComError(error);
        return false;
    }
    return true;
}

// Can be called at any time and does nothing on a closed record set. The Open methods and the
// destructor rely on this.
void CADORecordset::Close()
{
    if (!IsOpen())
        return;
    try {
        // A pending edit is dropped, not written: a caller who wants it stored has to call Update
        // before closing or reopening.
        if (m_pRecordset->editMode() != adodb::adEditNone)
            m_pRecordset->cancelUpdate();
        m_nEditMode = 0;
        m_pRecordset->close();
    } catch (const DbError &error) {
        ReportComError(error);
    }
}

bool CADORecordset::IsOpen() const
{
    return m_pRecordset && m_pRecordset->isOpen();
}

// Without a connection the answer is 0.
qint64 CADORecordset::MaxResultBytes() const
{
    return m_pConnection ? m_pConnection->maxResultBytes() : 0;
}

// A closed record set reads as at its end: an exception here would end the program in every
// caller that loops over a query whose Open failed.
bool CADORecordset::IsEOF() const
{
    return !IsOpen() || m_pRecordset->isEOF();
}

bool CADORecordset::IsBOF() const
{
    return !IsOpen() || m_pRecordset->isBOF();
}

// A failed move is swallowed here and in MoveNext; callers see where they stand through IsEOF and
// IsBOF.
void CADORecordset::MoveFirst()
{
    try {
        m_pRecordset->moveFirst();
    } catch (const DbError &) {
    }
}

void CADORecordset::MoveNext()
{
    try {
        m_pRecordset->moveNext();
    } catch (const DbError &) {
    }
}

// Tells only by its result whether the move worked; no error text is stored.
bool CADORecordset::MoveTo(int record)
{
    try {
        m_pRecordset->moveFromFirst(record);
        return true;
    } catch (const DbError &) {
        return false;
    }
}

int CADORecordset::GetRecordCount()
{
    if (!IsOpen())
        return 0;
    // The client cursor always knows its count.
    return qMax(0, m_pRecordset->recordCount());
}

void CADORecordset::SetPageSize(int size)
{
    try {
        m_pRecordset->setPageSize(size);
    } catch (const DbError &) {
    }
}

// A closed record set gives -1, which sets it apart from an open one without pages.
int CADORecordset::GetPageCount() const
{
    return IsOpen() ? m_pRecordset->pageCount() : -1;
}

int CADORecordset::GetAbsolutePosition() const
{
    // ADO counts positions from 1 and uses negative codes for before the first, after the last and
    // unknown. All of these, and a closed record set, become -1.
    const int position = IsOpen() ? m_pRecordset->absolutePosition() : -1;
    return position > 0 ? position : -1;
}

int CADORecordset::GetFieldCount() const
{
    return m_pRecordset->fieldCount();
}

// A column without a name, such as an unnamed expression, is called "F" and its index counted from
// 0, so the third column becomes "F2". An index that cannot be read gives such a name too, after
// an error report.
QString CADORecordset::GetFieldName(int index)
{
    try {
        const QString name = m_pRecordset->field(index).name.trimmed();
        if (!name.isEmpty())
            return name;
    } catch (const DbError &error) {
        ReportComError(error);
    }
    return QStringLiteral("F%1").arg(index);
}

// Compares the names GetFieldName returns, ignoring case, so a made-up name such as "F2" is found
// as well.
bool CADORecordset::FieldExists(const QString &name)
{
    const QString wanted = name.toLower();
    const int count = GetFieldCount();
    for (int i = 0; i < count; ++i)
        if (GetFieldName(i).toLower() == wanted)
            return true;
    return false;
}

int CADORecordset::fieldIndexOf(const QString &name) const
{
    // The record set's own lookup comes first, so a column really named "F2" wins over an unnamed
    // column at index 2.
    const int index = m_pRecordset->fieldIndex(name);
    if (index >= 0)
        return index;
    const QString wanted = name.trimmed();
    // Only unnamed columns answer to a made-up name; "F0" does not reach a first column that has a
    // name.
    for (int i = 0; i < m_pRecordset->fieldCount(); ++i)
        if (m_pRecordset->field(i).name.trimmed().isEmpty()
            && wanted.compare(QStringLiteral("F%1").arg(i), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Throws instead of returning -1, so it belongs inside a try block that catches DbError.
int CADORecordset::indexOf(const QString &name) const
{
    const int index = fieldIndexOf(name);
    if (index < 0)
        missingField();
    return index;
}

// Returns 0 after an error report when the field is missing; ADO uses 0 for adEmpty, so no
// ordinary column type is mistaken for it.
int CADORecordset::GetFieldType(const QString &name)
{
    try {
        return m_pRecordset->field(indexOf(name)).type;
    } catch (const DbError &error) {
        ReportComError(error);
        return 0;
    }
}

int CADORecordset::GetFieldTypeAt(int index)
{
    try {
        return m_pRecordset->field(index).type;
    } catch (const DbError &error) {
        ReportComError(error);
        return 0;
    }
}

bool CADORecordset::GetFieldInfo(int index, DbFieldInfo *info) const
{
    if (!info)
        return false;
    // Zeroing first gives the copied name its terminator, since only its characters are copied
    // below, and leaves m_lSize at 0 when there is no current record.
    std::memset(info, 0, sizeof *info);
    try {
        const adodb::ColumnDesc &field = m_pRecordset->field(index);
        // Names longer than the record holds are cut to 59 characters.
        const QString name = field.name.left(59);
        // The length is in bytes: 59 UTF-16 units take 118.
        std::memcpy(info->m_strName, name.utf16(), size_t(name.size()) * sizeof(char16_t));
        info->m_nType = short(field.type);
        info->m_lDefinedSize = field.definedSize;
        info->m_lAttributes = field.attributes;
        // The actual size belongs to a value, so it is asked for only while the cursor stands on a
        // record.
        if (!m_pRecordset->isEOF() && !m_pRecordset->isBOF())
            info->m_lSize = m_pRecordset->actualSize(index);
        return true;
    } catch (const DbError &) {
        return false;
    }
}

// An empty text means a closed record set or a failure; only the failure leaves an error report.
QString CADORecordset::InsertStatement(const QList<int> &fields)
{
    if (!IsOpen())
        return {};
    try {
        return m_pRecordset->insertStatement(fields);
    } catch (const DbError &error) {
        ReportComError(error);
        return {};
    }
}

std::unique_ptr<adodb::DbRowStream> CADORecordset::StreamRows(const QList<int> &fields)
{
    if (!IsOpen())
        return nullptr;
    // Not wrapped in a try: a DbError thrown here goes on to the caller, unlike in the methods
    // around it.
    return m_pRecordset->streamRows(fields);
}

bool CADORecordset::AddNew()
{
    // Cleared before the attempt, so that after a refused addNew the SetField methods and Update
    // do not act on an earlier edit.
    m_nEditMode = 0;
    try {
        m_pRecordset->addNew();
    } catch (const DbError &) {
        return false;
    }
    m_nEditMode = 1;
    return true;
}

void CADORecordset::Edit()
{
    // Only marks the edit. Whether there is a current record is checked later, in Update.
    m_nEditMode = 2;
}

// Writes the record begun with AddNew or Edit. The edit is over afterwards whether or not the
// write succeeded, so another attempt starts with AddNew or Edit and sets its values again.
bool CADORecordset::Update()
{
    // Nothing was begun, so there is nothing to write, and this counts as success.
    if (m_nEditMode == 0)
        return true;
    bool ok = false;
    try {
        // An edit of an existing record needs one under the cursor. The refusal gives false
        // without an error report; a new record (mode 1) skips this test.
        if (m_nEditMode == 2 && (m_pRecordset->isBOF() || m_pRecordset->isEOF())) {
            m_nEditMode = 0;
            return false;
        }
        m_pRecordset->update();
        ok = true;
    } catch (const DbError &error) {
        // The statement that failed, not the query the record was read with.
        const QString statement = m_pRecordset->lastWriteStatement();
        ReportComError(error, statement.isEmpty() ? m_strCommandText : statement);
        // The wrapper's edit is over: the refused record does not stay pending in the cursor.
        try {
            m_pRecordset->cancelUpdate();
        } catch (const DbError &) {
        }
    }
    m_nEditMode = 0;
    return ok;
}

// Ends the edit even when the record set refuses to cancel, so the mode is 0 afterwards in any
// case.
void CADORecordset::CancelUpdate()
{
    try {
        m_pRecordset->cancelUpdate();
    } catch (const DbError &) {
    }
    m_nEditMode = 0;
}

bool CADORecordset::Delete()
{
    try {
        // Both steps share one try, so a failure of either is reported and gives false, with
        // m_nEditMode left as it was.
        m_pRecordset->deleteCurrent();
        m_pRecordset->update();
    } catch (const DbError &error) {
        ReportComError(error);
        return false;
    }
    m_nEditMode = 0;
    return true;
}

bool CADORecordset::SetFieldValue(const QString &name, const QVariant &value)
{
    // A value is accepted only after AddNew or Edit; otherwise the result is false without an
    // error report.
    if (m_nEditMode == 0)
        return false;
    try {
        m_pRecordset->setValue(indexOf(name), value);
        return true;
    } catch (const DbError &error) {
        // A value the field cannot take ('12x' in a number column) names the field and the write.
        refuse(name, error);
        return false;
    }
}

bool CADORecordset::SetFilter(const QString &filter)
{
    if (!IsOpen())
        return false;
    // The filter takes the place of the statement text, so that an error report shows the
    // expression that was refused. SetSort does the same with its sort text.
    m_strCommandText = filter;
    try {
        m_pRecordset->setFilter(filter);
        return true;
    } catch (const DbError &error) {
        ReportComError(error);
        return false;
    }
}

bool CADORecordset::SetSort(const QString &sort)
{
    m_strCommandText = sort;
    try {
        m_pRecordset->setSort(sort);
        return true;
    } catch (const DbError &error) {
        ReportComError(error);
        return false;
    }
}

// An empty text is stored as NULL, so a field set through this method does not receive an empty
// string. Like the typed setters below, it answers false for an unknown field before SetFieldValue
// is reached.
bool CADORecordset::SetFieldString(const QString &name, const QString &value)
{
    if (!FieldExists(name))
        return false;
    return SetFieldValue(name, value.isEmpty() ? adodb::DbNull() : QVariant(value));
}

bool CADORecordset::SetFieldShort(const QString &name, short value)
{
    if (!FieldExists(name))
        return false;
    // The variant keeps the type short instead of widening the value to int.
    return SetFieldValue(name, QVariant::fromValue<short>(value));
}

bool CADORecordset::SetFieldLong(const QString &name, long value)
{
    if (!FieldExists(name))
        return false;
    return SetFieldValue(name, int(value));
}

bool CADORecordset::SetFieldLongLong(const QString &name, qint64 value)
{
    if (!FieldExists(name))
        return false;
    return SetFieldValue(name, qlonglong(value));
}

bool CADORecordset::SetFieldDouble(const QString &name, double value)
{
    if (!FieldExists(name))
        return false;
    return SetFieldValue(name, value);
}

bool CADORecordset::SetFieldDate(const QString &name, const COleDateTime &value)
{
    if (!FieldExists(name))
        return false;
    return SetFieldValue(name, value.value());
}

bool CADORecordset::SetFieldCurrency(const QString &name, const COleCurrency &value)
{
    if (!FieldExists(name))
        return false;
    // An invalid amount is refused before anything is written, so the field keeps its value.
    if (value.GetStatus() == COleCurrency::invalid)
        return false;
    // The exact decimal text: the field keeps it as a number when a double holds it exactly.
    return SetFieldValue(name, value.Format());
}

bool CADORecordset::SetFieldNull(const QString &name)
{
    if (!FieldExists(name))
        return false;
    // The explicit null marker is passed, the same one SetFieldString uses for an empty text.
    return SetFieldValue(name, adodb::DbNull());
}
