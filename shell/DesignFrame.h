#pragma once
// The frame of a designed window: a stored design keeps the window's outer size, caption and
// borders included. The pop-up panel and the window designer take the client size from it here,
// and the designer draws the caption and borders around its canvas window with the same numbers.
#include <QMargins>
#include <QSize>

inline constexpr int kDesignFrameBorder = 3;
inline constexpr int kDesignCaptionHeight = 22;

// Left, top (border and caption), right and bottom widths of the frame.
QMargins DesignFrameMargins();
// The client size of a window of that outer size; at least 1 x 1.
QSize DesignClientSize(const QSize &outer);
// The outer size of a window of that client size.
QSize DesignOuterSize(const QSize &client);
