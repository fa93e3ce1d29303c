#pragma once
// The module tree's pictures, drawn in code and keyed by their resource numbers: node icons 165
// (closed folder), 166 (open folder), 167 (data window), 170 (data collection), 335 (report), and
// the root's icon, the file "\Res\MainIcon.ico" of the program folder.
#include <QPixmap>

inline constexpr int IDI_NODE_CLOSED = 165;
inline constexpr int IDI_NODE_OPEN = 166;
inline constexpr int IDI_NODE_WINDOW = 167;
inline constexpr int IDI_NODE_COLLECTION = 170;
inline constexpr int IDI_NODE_REPORT = 335;

// A 32 x 32 picture of the icon; null for another number.
QPixmap NodeIconPixmap(int id);
// The root's icon at 32 x 32; null when the file does not load.
QPixmap MainIconPixmap();

// The icon numbers of NodeIcon for a NodeType: {closed, open}; 0 where none is loaded.
struct NodeIconIds {
    int closed = 0;
    int open = 0;
};
NodeIconIds NodeIconFor(int nodeType);
