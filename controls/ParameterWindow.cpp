/*
 * Keeps one process-wide opener and forwards requests for a parameter window to it.
 */
#include "controls/ParameterWindow.h"

namespace {

ParameterWindowOpener &opener()
{
    static ParameterWindowOpener current;
    return current;
}

} // namespace

void SetParameterWindowOpener(ParameterWindowOpener value)
{
    opener() = std::move(value);
}

bool OpenParameterWindow(int modelId, QString *values)
{
    return opener() && opener()(modelId, values);
}
