#pragma once
// The main window's module conversion (command 32908): after the user confirms which designed
// windows to convert, makes sure table model has the page columns ShowObjectStr and InitCtrl,
// turns each chosen window's stored design into its page text and data-bound control list
// (BuildPanelHtml) and stores both in the window's row. Runs on the interface thread; every
// request goes through the request path (in-process, or the server in the network setting).
class QWidget;

void ConvertModelDesigns(QWidget *frame);
