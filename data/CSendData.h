#pragma once
// The request record: every operation of the data service travels as one CSendData.
#include "data/CObject.h"
#include "data/CRuntimeClass.h"

#include <QByteArray>
#include <QString>

#include <memory>

class ImportTable;

class CSendData : public CObject
{
public:
    static const CRuntimeClass classCSendData;
    static const CRuntimeClass &RuntimeClass() { return classCSendData; }

    CSendData() = default;
    CSendData(const CSendData &other) = default;
    // Copies every field, the blob included.
    CSendData &operator=(const CSendData &other) = default;

    const CRuntimeClass *GetRuntimeClass() const override { return &classCSendData; }
    // The fields in the order below; `BlobLength` and `Compress` precede the blob's bytes.
    void Serialize(CArchive &ar) override;

    // Whether a text of the request holds a UTF-16 surrogate without its partner, which no engine
    // can store and no transfer keeps.
    bool HoldsLoneSurrogate() const;

    // The archived `BlobLength` field is the size of `Blob`.
    int BlobLength() const { return int(Blob.size()); }

    int Token = -1;
    int Command = -1;
    int Route = 0;
    int Param = -1;
    QString CtrlName;
    int Reserved1 = -1;
    QString Sql;
    QString TableName;
    QString KeyField;
    QString KeyValue;
    QString Text5;
    QString Text6;
    QString Text7;
    QString AutoField;
    QString AutoRule;
    int PageSize = 0;
    int PageIndex = 1;
    int BinaryAsBuffers = 0;
    int StampGroupLevel = 0;
    QString SortOrder;
    QString Totals;
    QString Text12;
    QString Text13;
    QString Contents;
    QString Filter;
    QString KeyConditions;
    int RunTriggers = 0;
    int RunSqlCal = 0;
    // A grid's save: the "?name" values of the grid's statement (Sql), beside the record (Contents).
    QString Text17;
    QString CountSql;
    int Compress = 1;
    QByteArray Blob;
    // The rows of a REQ_IMPORT_ROWS request made in the program: the in-process data service
    // stores them as they are; on the wire they travel as the import document in Contents.
    std::shared_ptr<const ImportTable> ImportRows;
    // A grid's page request made in the program: the in-process data service hands the page's
    // records over as CGetData::Rows instead of writing and reading their document. Never sent:
    // a server answers with the document.
    bool TakesRows = false;
    // A read made in the program whose reply the in-process data service may give again while
    // the database says nothing changed (ReusedReplies): a window's stored design. Never sent.
    bool ReusesReply = false;
};
