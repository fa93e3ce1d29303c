#include "controls/SaveTexts.h"

#include "data/PlainReason.h"

QString ReadOnlyEditText()
{
    return QStringLiteral("您的权限为只读,不允许编辑数据!");
}

QString NothingToAddText()
{
    return QStringLiteral("没有填写任何字段的值,没有增加记录");
}

QString UnboundControlsText(const QStringList &controls)
{
    return QStringLiteral("控件%1没有对应的数据字段,其中的值不能保存,没有保存任何数据")
        .arg(controls.join(QStringLiteral("、")));
}

QString NothingChangedText(const QString &designerTip)
{
    return QStringLiteral("命令已执行,但没有改动任何记录(0条),设计的提示“%1”不适用。").arg(designerTip);
}

QString SaveFailureText(const QString &reason)
{
    // A database's refusal is told in plain words first, its text for the designer after.
    return reason.isEmpty() ? QStringLiteral("数据保存失败")
                            : QStringLiteral("数据保存失败:\r\n") + PlainReasonFirst(reason);
}
