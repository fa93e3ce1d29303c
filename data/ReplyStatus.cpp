#include "data/ReplyStatus.h"

std::atomic<int> g_nConnectionState{CONN_OK};

QString ReplyStatusText(int status)
{
    static const char16_t *const texts[] = {
        u"请求数据失败", u"请求数据成功", u"令牌过期",   u"创建套接字失败",
        u"连接服务器失败", u"等待数据超时", u"发送数据失败", u"接收数据超时",
        u"接收数据失败", u"地址未设定",   u"该用户已登陆",
    };
    if (status < 0 || status >= int(std::size(texts)))
        return QString();
    return QString::fromUtf16(texts[status]);
}

QString ReplyOverLimitText(qint64 limitBytes)
{
    constexpr qint64 kMiB = 1024 * 1024;
    return QStringLiteral("返回的数据超过%1MB的上限,请缩小查询范围").arg((limitBytes + kMiB - 1) / kMiB);
}
