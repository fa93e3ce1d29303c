#pragma once
// The reply record: every operation of the data service answers with one CGetData.
#include "data/CBuffer.h"
#include "data/CObject.h"
#include "data/CRuntimeClass.h"
#include "data/PageRecords.h"

#include <QString>

#include <memory>
#include <vector>

class CGetData : public CObject
{
public:
    static const CRuntimeClass classCGetData;
    static const CRuntimeClass &RuntimeClass() { return classCGetData; }

    CGetData() = default;
    CGetData(const CGetData &other);
    // Copies every field; the source's buffers are copied and appended after the buffers the
    // target already holds. Assigning a record to itself does nothing.
    CGetData &operator=(const CGetData &other);

    const CRuntimeClass *GetRuntimeClass() const override { return &classCGetData; }
    void Serialize(CArchive &ar) override;

    int Token = -1;
    int Status = 0;
    QString Message;
    QString TotalsXml;
    QString DataXml;
    QString Text4;
    int PageIndex = -1;
    int PageCount = 0;
    int RecordCount = 0;
    QString FileName;
    QString ServerDate;
    QString Text10;
    QString Notice;
    int Reserved2 = 0;
    int Reserved3 = 1;
    // Binary values and file contents; documents refer to them by index (BufIndex).
    std::vector<std::unique_ptr<CBuffer>> Buffers;
    // The client's own mark, never archived: a failed reply of a request that went to the
    // server whole and whose reply was lost, so that the server may or may not have run it.
    bool OutcomeUnknown = false;
    // The page of a request that takes rows (CSendData::TakesRows), answered in this process: its
    // columns and records as DataXml's document would carry them; DataXml is then empty. Never
    // archived.
    std::shared_ptr<const PageRecords> Rows;
};

// Today's local date as replies carry it ("yyyy-MM-dd").
QString ServerDateText();

// A reply of the date of today with the status and message.
std::unique_ptr<CGetData> MakeServerReply(int status, const QString &message = {});
