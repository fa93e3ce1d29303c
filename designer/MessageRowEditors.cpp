// Stand-in for the message editors until they are part of the program.
#include "designer/BehaviourEditors.h"

#include "designer/ToolDialogs.h"
#include "platform/Prompt.h"

#include <QWidget>

bool EditMessageRow(QWidget *parent, CDlgView *, QStringList *)
{
    platform::prompt().messageBox(parent, NotBuiltYetText(), QStringLiteral("提示"), platform::MB_OK);
    return false;
}

bool EditActionMessageRow(QWidget *parent, CDlgView *, QStringList *)
{
    platform::prompt().messageBox(parent, NotBuiltYetText(), QStringLiteral("提示"), platform::MB_OK);
    return false;
}
