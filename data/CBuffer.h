#pragma once
// A byte block of a reply: binary values and file contents.
#include "data/CObject.h"
#include "data/CRuntimeClass.h"

#include <QByteArray>

class CBuffer : public CObject
{
public:
    static const CRuntimeClass classCBuffer;
    static const CRuntimeClass &RuntimeClass() { return classCBuffer; }

    CBuffer() = default;
    explicit CBuffer(QByteArray data) : Data(std::move(data)) {}

    const CRuntimeClass *GetRuntimeClass() const override { return &classCBuffer; }
    // Length (int), then the bytes when the length is above 0.
    void Serialize(CArchive &ar) override;

    // The archived `Length` field is the size of `Data`.
    int Length() const { return int(Data.size()); }

    QByteArray Data;
};
