#include "report/ReportStoreTurn.h"

#include <QSemaphore>

namespace {

// A semaphore rather than a mutex: a preview gives the turn back on the interface thread that
// its worker took it for.
QSemaphore &turn()
{
    static QSemaphore semaphore(1);
    return semaphore;
}

} // namespace

void ReportStoreTurn::Take()
{
    turn().acquire();
}

void ReportStoreTurn::Give()
{
    turn().release();
}
