#pragma once
// The stored reference of an attached file: the name the user sees and the name under which the
// file is kept in the folder UserData.
#include "data/CObject.h"
#include "data/CRuntimeClass.h"

#include <QString>

class COleFile : public CObject
{
public:
    static const CRuntimeClass classCOleFile;
    static const CRuntimeClass &RuntimeClass() { return classCOleFile; }

    const CRuntimeClass *GetRuntimeClass() const override { return &classCOleFile; }
    void Serialize(CArchive &ar) override;

    QString DisplayName;
    QString StoredName;
};
