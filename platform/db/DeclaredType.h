#pragma once
// ADO type numbers and sizes from the type names that tables declare (SQLite declared types,
// PostgreSQL type and domain names).
#include <QString>

namespace adodb {

struct DeclaredType {
    int type = 0;        // 0: unknown name
    int definedSize = 0; // characters or bytes; 0 when not fixed
};

DeclaredType TypeFromDeclaration(const QString &declaration);
// Defined size ADO reports for the fixed-size types.
int FixedSizeOf(int adoType);

} // namespace adodb
