// Stand-in for the pre-check and calculation editors until they are part of the program.
#include "designer/BehaviourEditors.h"

#include "designer/ToolDialogs.h"
#include "platform/Prompt.h"

#include <QWidget>

bool EditVerifyRow(QWidget *parent, CDlgView *, QStringList *)
{
    platform::prompt().messageBox(parent, NotBuiltYetText(), QStringLiteral("提示"), platform::MB_OK);
    return false;
}

bool EditCalcRow(QWidget *parent, CDlgView *, QStringList *)
{
    platform::prompt().messageBox(parent, NotBuiltYetText(), QStringLiteral("提示"), platform::MB_OK);
    return false;
}
