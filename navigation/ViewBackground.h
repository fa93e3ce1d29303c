#pragma once
// 视图背景设置: the navigation view's background picture (Res/background.jpg of the program
// folder) replaced by a picture the user chooses.
class QWidget;

// Asks for a picture file and, when it is a picture, writes its bytes over the background file in
// one step (the old file stays whole when writing fails). True when the file was replaced.
bool ReplaceViewBackground(QWidget *owner);
