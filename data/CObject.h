#pragma once
// The serialisable object: every record that travels as an archive image derives from it.
class CArchive;
struct CRuntimeClass;

class CObject
{
public:
    virtual ~CObject() = default;

    // The registered class the object is written and read as.
    virtual const CRuntimeClass *GetRuntimeClass() const = 0;
    // Writes the fields to a storing archive or reads them from a loading one, in archive order.
    virtual void Serialize(CArchive &ar) = 0;

    bool IsKindOf(const CRuntimeClass *runtimeClass) const { return GetRuntimeClass() == runtimeClass; }

protected:
    CObject() = default;
    CObject(const CObject &) = default;
    CObject &operator=(const CObject &) = default;
};
