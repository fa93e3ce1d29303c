/*
 * Builds the busy message and recognises it by the opening that both functions take from
 * busyStart().
 */
#include "platform/db/LockWaitText.h"

namespace adodb {

namespace {

const QString &busyStart()
{
    static const QString start = QStringLiteral("数据库正忙");
    return start;
}

} // namespace

QString DatabaseBusyText(int waitedSeconds)
{
    return busyStart()
        + QStringLiteral(":另一个用户的修改占用着数据库,等了%1秒仍没有轮到,这次操作没有执行,请稍后再试").arg(waitedSeconds);
}

bool IsDatabaseBusyText(const QString &text)
{
    // Matches anywhere, so text around the message does not hide it.
    return text.contains(busyStart() + u':');
}

} // namespace adodb
