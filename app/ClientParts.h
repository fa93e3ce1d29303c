#pragma once
// Wires the client's windows together: the main frame's navigation view (CLumoView, with the
// login of its first update) and sheet view (CSheetFormView), the view switch and connection
// settings commands, the pop-up data window (CMyLog) that modules open as, the data service's
// report request, and the report windows that panels hand their report requests to.
void InstallClientParts();
