#pragma once
// A statement the engine prepares once and runs many times, each time with other values bound to
// its placeholders (the rows of an import).
#include <QList>
#include <QVariant>

namespace adodb {

class DbStatement {
public:
    virtual ~DbStatement() = default;
    // Runs the statement once with the values; throws DbError when the engine refuses them.
    virtual void run(const QList<QVariant> &params) = 0;
};

} // namespace adodb
