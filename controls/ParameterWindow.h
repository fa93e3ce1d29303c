#pragma once
// Opening a designed window modally to ask for values (a command button's parameter window). The
// panel library installs the opener; the answer is the window's collected values document.
#include <QString>

#include <functional>

class QWidget;

// Shows the window of the model id; true when it ended with OK, with its values in *values.
using ParameterWindowOpener = std::function<bool(int modelId, QString *values)>;

void SetParameterWindowOpener(ParameterWindowOpener opener);
// False (and no values) while no opener is installed.
bool OpenParameterWindow(int modelId, QString *values);
