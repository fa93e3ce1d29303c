#include "designer/ToolDialogs.h"

#include "platform/Prompt.h"

#include <QWidget>

namespace {

void sayNotBuilt(QWidget *owner)
{
    platform::prompt().messageBox(owner, NotBuiltYetText(), QStringLiteral("提示"), platform::MB_OK);
}

} // namespace

QString NotBuiltYetText()
{
    return QStringLiteral("该功能的设置对话框尚未完成");
}

std::optional<GridRecordNames> AskGridRecordNames(QWidget *owner)
{
    sayNotBuilt(owner);
    return std::nullopt;
}

std::optional<SumAverageLists> AskSumAverageLists(QWidget *owner)
{
    sayNotBuilt(owner);
    return std::nullopt;
}

std::optional<FieldImport> AskFieldImport(QWidget *owner, int, int)
{
    sayNotBuilt(owner);
    return std::nullopt;
}
