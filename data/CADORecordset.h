#pragma once
// One record set on a CDbConnection: opens SQL texts (scripts of several statements, paging
// macros, table names), moves, counts, describes fields, edits records and reads and writes field
// values by their ADO types. Database failures are captured into the error text kept here and in
// the last error of the CDbConnection it was made on; nothing is shown.
#include "data/COleCurrency.h"
#include "data/COleDateTime.h"
#include "foundation/SafeLiteral.h"
#include "platform/db/AdoRecordset.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

class CDbConnection;
class CObject;
class DbErrorSlot;

// Field description filled by GetFieldInfo.
struct DbFieldInfo {
    char16_t m_strName[60];
    short m_nType;
    long m_lSize;        // ActualSize of the current record; 0 at the end
    long m_lDefinedSize;
    long m_lAttributes;
    short m_nOrdinalPosition;
    int m_bRequired;
    int m_bAllowZeroLength;
    long m_lCollatingOrder;
};

class CADORecordset {
public:
    explicit CADORecordset(CDbConnection *connection);
    ~CADORecordset();
    CADORecordset(const CADORecordset &) = delete;
    CADORecordset &operator=(const CADORecordset &) = delete;

    bool Open(const QString &sql, const std::shared_ptr<adodb::AdoConnection> &connection);
    bool OpenQuery(const QString &sql);
    // Opens a designer's statements with their values bound (BindScript): the result of the last.
    bool OpenDesigned(const QList<BoundText> &script);
    // Opens one statement the system's own code built (AdoConnection::executeOne): a text of
    // several fails before any of it runs.
    bool OpenOne(const QString &sql, const QList<QVariant> &values = {});
    bool OpenOne(const BoundText &statement) { return OpenOne(statement.text, statement.values); }
    // Opens a designer's statement that may only read (AdoConnection::readOne).
    bool OpenReadOnly(const BoundText &statement);
    void Close();
    bool IsOpen() const;
    // The largest result the connection fetches for one statement, in bytes (0: no limit).
    qint64 MaxResultBytes() const;

    // True on a closed record set.
    bool IsEOF() const;
    bool IsBOF() const;
    void MoveFirst();
    void MoveNext();
    bool MoveTo(int record);
    int GetRecordCount();
    void SetPageSize(int size);
    int GetPageCount() const;
    // 1-based position of the current record; -1 on error or when not on a record.
    int GetAbsolutePosition() const;

    int GetFieldCount() const;
    QString GetFieldName(int index);
    bool FieldExists(const QString &name);
    // Index of the field by name without regard to case (unnamed fields also by "F%d"); -1.
    int GetFieldIndex(const QString &name) const { return IsOpen() ? fieldIndexOf(name) : -1; }
    int GetFieldType(const QString &name);
    int GetFieldTypeAt(int index);
    bool GetFieldInfo(int index, DbFieldInfo *info) const;

    // The INSERT of a new record that gives the fields (indexes) values, with the engine's
    // placeholders in their order (AdoRecordset::insertStatement); empty, the error captured,
    // when it cannot be made.
    QString InsertStatement(const QList<int> &fields);
    // The same new records streamed to the engine's bulk load (AdoRecordset::streamRows); null
    // where the engine or the table takes none. Like the stream's own steps, throws DbError when
    // the engine refuses.
    std::unique_ptr<adodb::DbRowStream> StreamRows(const QList<int> &fields);

    bool AddNew();
    void Edit();
    bool Update();
    void CancelUpdate();
    bool Delete();
    int GetEditMode() const { return m_nEditMode; }
    // value: an invalid QVariant is VT_EMPTY, adodb::DbNull() VT_NULL.
    bool SetFieldValue(const QString &name, const QVariant &value);
    bool SetFilter(const QString &filter);
    // How the open record set finds its current record of a table without a primary key when it
    // stores or deletes it: columns (as statements name them) equal to bound values that select
    // exactly that row (see AdoRecordset).
    void SetRowCondition(const QStringList &columns, const QList<QVariant> &values)
    {
        if (IsOpen())
            m_pRecordset->setRowCondition(columns, values);
    }
    bool SetSort(const QString &sort);

    bool SetFieldString(const QString &name, const QString &value);
    bool SetFieldShort(const QString &name, short value);
    bool SetFieldLong(const QString &name, long value);
    // VT_I8: a whole number that may pass 32 bits, stored whole.
    bool SetFieldLongLong(const QString &name, qint64 value);
    bool SetFieldDouble(const QString &name, double value);
    bool SetFieldDate(const QString &name, const COleDateTime &value);
    bool SetFieldCurrency(const QString &name, const COleCurrency &value);
    bool SetFieldNull(const QString &name);

    // Typed readers of the current record.
    bool GetFieldDouble(const QString &name, double &value);
    bool GetFieldDoubleAt(int index, double &value);
    bool GetFieldLong(const QString &name, long &value);
    bool GetFieldLongAt(int index, long &value);
    bool GetFieldInt(const QString &name, int &value);
    bool GetFieldIntAt(int index, int &value);
    bool GetFieldString(const QString &name, QString &value, const QString &dateFormat = {});
    bool GetFieldStringAt(int index, QString &value, const QString &dateFormat = {});
    bool GetFieldDate(const QString &name, COleDateTime &value);
    bool GetFieldDateAt(int index, COleDateTime &value);
    bool GetFieldCurrency(const QString &name, COleCurrency &value);
    bool GetFieldCurrencyAt(int index, COleCurrency &value);

    // Text forms by ADO type; mode: 0 date, 1 date and time, 2 time; attachments 1 display name,
    // 2 file content in Base64. A value the type cannot show (a fraction or a text that SQLite
    // keeps in an integer column, an amount past a currency's range, an infinite real, a date
    // the reader cannot place) is given as the engine's text, never as an invented one.
    QString GetFieldText(const QString &name, int decimals, int mode);
    QString GetFieldTextAt(int index, int decimals, int mode);
    // The texts of reply rows: attachments as "display name:stored name", and a NULL number empty
    // (the other readers give 0 for it, as statements that use the value expect).
    QString GetFieldRowText(const QString &name, int decimals, int mode);
    // GetFieldText with a real number written exactly (FormatExactDecimal): a key value.
    QString GetFieldKeyText(const QString &name, int decimals, int mode);
    // The value of a field as the record holds it (DbValue.h forms); invalid on a failure.
    QVariant GetFieldValueAt(int index);
    QString GetFieldRowTextAt(int index, int decimals, int mode);
    // Stores a typed text by the field's type: numbers and yes/no values as typed (an empty one
    // NULL, or the column's default in a new record), refused with the reason in GetLastError
    // when the text is no number, no amount, no date or no yes/no word (ReadYesNo), or a whole
    // number past 64 bits.
    bool SetFieldText(const QString &text, const QString &name);
    // What SetFieldText does with a text for a field of the ADO type: the value it assigns,
    // nothing (a new record leaves the field to its default), or a refusal with the reason (none
    // for a type that takes no text). Bytes of a binary field are assigned as appended.
    struct FieldText {
        enum Kind { Assign, LeaveDefault, Refuse } kind;
        QVariant value;
        QString reason;
    };
    static FieldText ReadFieldText(const QString &text, int type, bool adding);

    QString SumColumn(const QString &name, int decimals);
    QString AverageColumn(const QString &name, int decimals);

    bool IsFieldNull(const QString &name);
    bool IsFieldNullAt(int index);
    bool IsFieldEmpty(const QString &name);

    // Binary fields; the memory file is a byte array.
    bool GetFieldBlob(const QString &name, QByteArray &file);
    bool GetFieldBlobAt(int index, QByteArray &file);
    std::unique_ptr<CObject> GetFieldObject(const QString &name);
    bool SetFieldBlob(const QString &name, const QByteArray &file);
    bool SetFieldBytes(const QString &name, const char *bytes, int count);
    bool SetFieldObject(const CObject *object, const QString &name, void *document = nullptr);

    QString GetLastError() const { return m_strLastError; }
    // Keeps a failure found before anything ran (a statement refused) as the last error, here and
    // on the connection.
    void SetLastError(const QString &text);
    adodb::HRESULT GetLastErrorCode() const { return m_hrLastError; }
    QString GetCommandText() const { return m_strCommandText; }
    void ReportComError(const adodb::DbError &error);
    void ReportComError(const adodb::DbError &error, const QString &statement);

private:
    // Reports a value that a field cannot take, as a database refusal of the write: the field
    // named before the reason, and the statement the write runs (the insert into, or update of,
    // the field's table) rather than the query the record was read with.
    void refuse(const QString &name, const adodb::DbError &error);
    enum class Reader { ByName, ByIndex };
    // The current value of a field; false (captured) on a database error.
    bool readValue(int index, QVariant &value);
    int indexOf(const QString &name) const;
    // Index by name without regard to case, unnamed fields also by their "F%d" names; -1.
    int fieldIndexOf(const QString &name) const;
    bool getDouble(int index, double &value);
    bool getLong(int index, long &value);
    // The value as a whole number of 64 bits: nothing past 32 bits is cut.
    bool getWhole(int index, qint64 &value);
    bool getInt(int index, int &value);
    bool getString(int index, QString &value, const QString &dateFormat, Reader reader);
    bool getDate(int index, COleDateTime &value);
    bool getCurrency(int index, COleCurrency &value);
    bool getBlob(int index, QByteArray &file);
    // exact: a real number is written so that it reads back as the same value (key columns
    // always are).
    QString fieldText(int index, int decimals, int mode, bool rowText, bool exact = false);
    bool appendChunk(const QString &name, const QByteArray &bytes);

    std::unique_ptr<adodb::AdoRecordset> m_pRecordset;
    std::shared_ptr<adodb::AdoConnection> m_pConnection;
    std::shared_ptr<DbErrorSlot> m_pConnectionError;
    int m_nEditMode = 0;
    QString m_strLastError;
    adodb::HRESULT m_hrLastError = 0;
    QString m_strCommandText;
};
