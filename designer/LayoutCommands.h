#pragma once
// The designer's alignment, sizing, spacing and chaining commands as pure functions on
// rectangles in canvas coordinates: given the picked controls' rectangles in pick order and the
// reference rectangle (the canvas tracker, framing the control picked last), they give each
// entry's new rectangle. The canvas moves the live controls there.
#include <QList>
#include <QRect>

enum LayoutCommand : int {
    ID_ALIGN_LEFT = 32805,
    ID_ALIGN_RIGHT = 32806,
    ID_ALIGN_TOP = 32807,
    ID_ALIGN_BOTTOM = 32808,
    ID_SPACE_ACROSS = 32809,
    ID_SPACE_DOWN = 32810,
    ID_SAME_WIDTH = 32811,
    ID_SAME_HEIGHT = 32812,
    ID_SAME_SIZE = 32813,
    ID_CHAIN_LEFT_RIGHT = 32836,
    ID_CHAIN_TOP_DOWN = 32941,
    ID_CHAIN_BOTTOM_UP = 32942,
    ID_CHAIN_RIGHT_LEFT = 32943,
};

// The gap chained controls keep.
inline constexpr int kChainGap = 10;

// How many entries a command needs to act (3 for the spacings, else 2); 0 for another id.
int LayoutMinimumEntries(int command);
// The new rectangles, one per entry in the same order. With fewer entries than the command
// needs, or for an unknown id, the rectangles come back unchanged.
QList<QRect> ApplyLayoutCommand(int command, const QList<QRect> &rects, const QRect &reference);
