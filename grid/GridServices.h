#pragma once
// What a data grid needs of the program around it. The panel that builds a grid hands them in;
// an empty entry takes the grid's own default (noted at each).
#include <QString>

#include <functional>

class CGridCtrl;
class CSendData;
class QObject;
class QWidget;

struct GridServices {
    // Checks (and saves) what an add or edit window collected before it closes; false keeps the
    // window open with the user's values.
    using WindowAcceptor = std::function<bool(const QString &collected)>;
    // Runs a designed pop-up window (CMyLog) modally: model id, preset document, in and out the
    // record document, and the acceptor the window runs on its OK (a window that does not run it
    // leaves the save to the grid after it closed); 1 (IDOK) on OK. Default: no window, answered
    // with cancel.
    std::function<int(CGridCtrl *grid, int modelId, const QString &presets, QString *record,
                      const WindowAcceptor &accept)>
        OpenWindow;
    // Posts an asynchronous request. Default: the request path's PostRequest.
    std::function<int(int tag, CSendData &request, QObject *receiver)> PostRequest;
    // The spreadsheet import (0), export (1) and selected-rows export (2) dialogs; 1 on OK.
    // Default: a box saying the exchange is not built yet, answered 0.
    std::function<int(CGridCtrl *grid, int kind)> RunExcelDialog;
    // The advanced filter: field list document, allow-null flag, out the condition; 1 on OK.
    // Default: the filter dialog CAdvanceFilter.
    std::function<int(QWidget *owner, const QString &fields, int allowNull, QString *condition)>
        RunAdvancedFilter;
    // Runs a message list on behalf of the grid. Default: the shell's RunMessageQueue.
    std::function<void(const QString &queue, QWidget *sender)> RunMessages;
};
