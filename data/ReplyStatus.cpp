/*
 * Holds the shared connection state and builds the fixed texts shown for replies and failed
 * requests. Status texts come from a table indexed by the status number, and the two limit texts
 * share one rounding helper. The remaining functions return a constant sentence or put the
 * caller's reason into one.
 */
#include "data/ReplyStatus.h"

// Starts as connected, before any connection has been tried.
std::atomic<int> g_nConnectionState{CONN_OK};

QString ReplyStatusText(int status)
{
    // The order follows the values of ReplyStatus, so a new status needs its text at the same
    // position.
    static const char16_t *const texts[] = {
        u"请求数据失败", u"请求数据成功", u"令牌过期",   u"创建套接字失败",
        u"连接服务器失败", u"等待数据超时", u"发送数据失败", u"接收数据超时",
        u"接收数据失败", u"地址未设定",   u"该用户已登陆",
    };
    if (status < 0 || status >= int(std::size(texts)))
        return QString();
    return QString::fromUtf16(texts[status]);
}

namespace {

qint64 mebibytesUp(qint64 bytes)
{
    constexpr qint64 kMiB = 1024 * 1024;
    // Rounds up for sizes of zero or more: 1048576 bytes give 1, and 1048577 bytes give 2097152 /
    // 1048576 = 2.
    return (bytes + kMiB - 1) / kMiB;
}

} // namespace

QString ReplyOverLimitText(qint64 limitBytes)
{
    return QStringLiteral("返回的数据超过%1MB的上限,请缩小查询范围").arg(mebibytesUp(limitBytes));
}

QString RequestOverLimitText(qint64 limitBytes)
{
    return QStringLiteral("请求的数据超过%1MB的上限,服务器没有接收(上传的文件不能超过这个大小)")
        .arg(mebibytesUp(limitBytes));
}

QString ServerStoppingText()
{
    return QStringLiteral("服务器正在停止,请求被中止,它所做的修改已撤销,请稍后再试");
}

QString ServerStoppedBeforeText()
{
    return QStringLiteral("服务器正在停止,请求没有执行,请稍后再试");
}

QString OutcomeUnknownText(const QString &reason)
{
    return QStringLiteral("请求已经送到服务器,但没有收到回复(%1),不能确定服务器是否已经执行了它。"
                          "请先查看保存的数据,再决定是否重做")
        .arg(reason);
}

QString LoginReplyLostText(const QString &reason)
{
    return QStringLiteral("登录请求没有收到服务器的回复(%1),登录没有完成,请重新登录").arg(reason);
}

QString OutcomeUnknownHeading()
{
    return QStringLiteral("请求结果不明");
}
