#pragma once
// Wires the client's windows together: the main frame's navigation view (CLumoView, with the
// login of its first update) and sheet view (CSheetFormView), the view switch and connection
// settings commands, and the pop-up data window (CMyLog) that modules open as.
void InstallClientParts();
