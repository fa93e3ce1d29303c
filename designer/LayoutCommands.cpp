/*
 * Computes new rectangles on a copy of the list, so the caller's rectangles stay as they were.
 * ApplyLayoutCommand first asks LayoutMinimumEntries whether the command is known and has enough
 * entries. It then takes one of three paths: even spacing, chaining each entry to the one before
 * it, or fitting entries to the reference. Only the last path reads the reference.
 */
#include "designer/LayoutCommands.h"

#include <climits>
#include <cstdlib>

namespace {

// One axis of a rectangle, so that the spacings are written once for both directions.
struct Axis {
    bool horizontal;
    int start(const QRect &r) const { return horizontal ? r.left() : r.top(); }
    int length(const QRect &r) const { return horizontal ? r.width() : r.height(); }
    // One past the last pixel: start 10 and width 50 end at 60, where QRect::right() gives 59.
    // Gaps can so be taken as plain differences.
    int end(const QRect &r) const { return start(r) + length(r); }
    void moveTo(QRect &r, int position) const
    {
        if (horizontal)
            r.moveLeft(position);
        else
            r.moveTop(position);
    }
};

// Even gaps along one axis. The first entry at the smallest start is the anchor; each next slot
// takes the entry whose start is nearest (earlier entries win ties); the last entry keeps its
// place, so the remainder of the division stays in the last gap.
void spaceEvenly(QList<QRect> &rects, const Axis &axis)
{
    const int n = int(rects.size());
    int minStart = INT_MAX;
    int maxEnd = INT_MIN;
    int total = 0;
    for (const QRect &r : rects) {
        minStart = qMin(minStart, axis.start(r));
        maxEnd = qMax(maxEnd, axis.end(r));
        total += axis.length(r);
    }
    // Starts 0, 30 and 100 with widths of 20 span 120; less 60 of widths, that leaves 60 / 2 = 30
    // per gap, and the middle entry moves to 50. Overlapping entries can make the gap negative.
    // The divisor needs n above 1, which the minimum of 3 ensures.
    const int gap = (maxEnd - total - minStart) / (n - 1);
    int anchor = 0;
    // Needs no bounds check, because minStart came from one of these entries.
    while (axis.start(rects[anchor]) != minStart)
        ++anchor;
    int slot = minStart + axis.length(rects[anchor]) + gap;
    for (int step = 0; step < n - 2; ++step) {
        int best = INT_MAX;
        int chosen = -1;
        for (int i = 0; i < n; ++i) {
            const int distance = std::abs(axis.start(rects[i]) - slot);
            if (distance < best) {
                best = distance;
                chosen = i;
            }
        }
        axis.moveTo(rects[chosen], slot);
        slot += axis.length(rects[chosen]) + gap;
    }
}

QRect chained(int command, const QRect &previous, QRect r)
{
    switch (command) {
    case ID_CHAIN_LEFT_RIGHT:
        r.moveTo(previous.left() + previous.width() + kChainGap, previous.top());
        break;
    case ID_CHAIN_RIGHT_LEFT:
        // Takes off the entry's own width too: with previous at 200 and a width of 50 it lands at
        // 140 and ends at 190.
        r.moveTo(previous.left() - kChainGap - r.width(), previous.top());
        break;
    case ID_CHAIN_TOP_DOWN:
        r.moveTo(previous.left(), previous.top() + previous.height() + kChainGap);
        break;
    case ID_CHAIN_BOTTOM_UP:
        r.moveTo(previous.left(), previous.top() - kChainGap - r.height());
        break;
    }
    return r;
}

} // namespace

int LayoutMinimumEntries(int command)
{
    switch (command) {
    case ID_SPACE_ACROSS:
    case ID_SPACE_DOWN:
        return 3;
    case ID_ALIGN_LEFT:
    case ID_ALIGN_RIGHT:
    case ID_ALIGN_TOP:
    case ID_ALIGN_BOTTOM:
    case ID_SAME_WIDTH:
    case ID_SAME_HEIGHT:
    case ID_SAME_SIZE:
    case ID_CHAIN_LEFT_RIGHT:
    case ID_CHAIN_TOP_DOWN:
    case ID_CHAIN_BOTTOM_UP:
    case ID_CHAIN_RIGHT_LEFT:
        return 2;
    default:
        return 0;
    }
}

QList<QRect> ApplyLayoutCommand(int command, const QList<QRect> &rects, const QRect &reference)
{
    const int minimum = LayoutMinimumEntries(command);
    QList<QRect> out = rects;
    if (minimum == 0 || rects.size() < minimum)
        return out;
    switch (command) {
    case ID_SPACE_ACROSS:
        spaceEvenly(out, Axis{true});
        return out;
    case ID_SPACE_DOWN:
        spaceEvenly(out, Axis{false});
        return out;
    case ID_CHAIN_LEFT_RIGHT:
    case ID_CHAIN_RIGHT_LEFT:
    case ID_CHAIN_TOP_DOWN:
    case ID_CHAIN_BOTTOM_UP:
        // Must run upwards, as each entry is placed against its already moved predecessor. Entry 0
        // stays put: widths of 50 starting at 0 give 0, 60 and 120.
        for (qsizetype i = 1; i < out.size(); ++i)
            out[i] = chained(command, out[i - 1], out[i]);
        return out;
    default:
        break;
    }
    // Alignments and size equalisations: every entry but the last follows the reference.
    for (qsizetype i = 0; i + 1 < out.size(); ++i) {
        QRect &r = out[i];
        switch (command) {
        case ID_ALIGN_LEFT: r.moveLeft(reference.left()); break;
        // Keeps the entry's width and moves its left edge: a reference at 100 with width 80 puts
        // an entry of width 50 at 130.
        case ID_ALIGN_RIGHT: r.moveLeft(reference.left() + reference.width() - r.width()); break;
        case ID_ALIGN_TOP: r.moveTop(reference.top()); break;
        case ID_ALIGN_BOTTOM: r.moveTop(reference.top() + reference.height() - r.height()); break;
        // The size setters keep the top left corner, so the right or bottom edge moves.
        case ID_SAME_WIDTH: r.setWidth(reference.width()); break;
        case ID_SAME_HEIGHT: r.setHeight(reference.height()); break;
        case ID_SAME_SIZE: r.setSize(reference.size()); break;
        }
    }
    return out;
}
