/*
 * Archives a file reference: the display name first, then the stored name.
 */
#include "data/COleFile.h"

#include "data/CArchive.h"

const CRuntimeClass COleFile::classCOleFile = {"COleFile", 1, [] () -> CObject * { return new COleFile; }};

void COleFile::Serialize(CArchive &ar)
{
    ar.Exchange(DisplayName, StoredName);
}
