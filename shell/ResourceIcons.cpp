#include "shell/ResourceIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

struct IconLook {
    QChar glyph;
    QRgb colour;
};

// One character and one colour per icon: a rounded tile with the character on it.
const QHash<int, IconLook> &iconLooks()
{
    static const QHash<int, IconLook> looks = {
        {430, {QChar(0x5E93), qRgb(0x2E, 0x7D, 0x32)}}, // 库 new system database
        {414, {QChar(0x8BBE), qRgb(0x15, 0x65, 0xC0)}}, // 设 panel design
        {444, {QChar(0x89C6), qRgb(0x00, 0x83, 0x8F)}}, // 视 view switch
        {415, {QChar(0x8FDE), qRgb(0x6A, 0x1B, 0x9A)}}, // 连 connection
        {435, {QChar(0x538B), qRgb(0x45, 0x5A, 0x64)}}, // 压 compaction
        {445, {QChar(0x5907), qRgb(0xEF, 0x6C, 0x00)}}, // 备 backup
        {446, {QChar(0x6743), qRgb(0xC6, 0x28, 0x28)}}, // 权 rights
        {448, {QChar(0x67E5), qRgb(0x28, 0x35, 0x93)}}, // 查 query
        {488, {QChar(0x8C03), qRgb(0x5D, 0x40, 0x37)}}, // 调 debugging
        {316, {QChar(0x4E8B), qRgb(0xAD, 0x14, 0x57)}}, // 事 automatic transactions
        {499, {QChar(0x52A1), qRgb(0x88, 0x0E, 0x4F)}}, // 务 transaction design
        {420, {QChar(0x666F), qRgb(0x55, 0x8B, 0x2F)}}, // 景 background
        {315, {QChar(0x7CFB), qRgb(0x37, 0x47, 0x4F)}}, // 系 system settings
        {508, {QChar(0x4FE1), qRgb(0x00, 0x89, 0x7B)}}, // 信 text messages
        {421, {QChar(0x52A9), qRgb(0x01, 0x57, 0x9B)}}, // 助 help
        {417, {QChar(0x5173), qRgb(0x4E, 0x34, 0x2E)}}, // 关 about
        {314, {QChar(0x9000), qRgb(0xB7, 0x1C, 0x1C)}}, // 退 exit
        {269, {QChar(0x5BFC), qRgb(0x00, 0x69, 0x5C)}}, // 导 navigation-panel button
        {370, {QChar(0x4EBA), qRgb(0x19, 0x76, 0xD2)}}, // 人 user pane; departments
        {295, {QChar(0x7A97), qRgb(0x30, 0x3F, 0x9F)}}, // 窗 data window module
        {282, {QChar(0x96C6), qRgb(0x00, 0x79, 0x6B)}}, // 集 module of type 3
        {293, {QChar(0x62A5), qRgb(0x6D, 0x4C, 0x41)}}, // 报 module of type 4
        {434, {QChar(0x6807), qRgb(0x39, 0x49, 0xAB)}}, // 标 heading of a dialog area
        {372, {QChar(0x53F8), qRgb(0xF5, 0x7C, 0x00)}}, // 司 company text
        {228, {QChar(0x9875), qRgb(0x1E, 0x88, 0xE5)}}, // 页 tab of the shown page
        {229, {QChar(0x9875), qRgb(0x90, 0xA4, 0xAE)}}, // 页 tab of a hidden page
        {280, {QChar(0x8868), qRgb(0x3F, 0x51, 0xB5)}}, // 表 Word output grid; folder modules, rights trees
        {281, {QChar(0x8868), qRgb(0xF5, 0x7F, 0x17)}}, // 表 the same, selected
        // The window designer's palette and action bar, and the page buttons' icons.
        {32786, {QChar(0x9759), qRgb(0x37, 0x47, 0x4F)}}, // 静
        {32804, {QChar(0x5355), qRgb(0x6A, 0x1B, 0x9A)}}, // 单
        {32803, {QChar(0x6846), qRgb(0x45, 0x5A, 0x64)}}, // 框
        {32787, {QChar(0x7F16), qRgb(0x15, 0x65, 0xC0)}}, // 编
        {32788, {QChar(0x6587), qRgb(0x28, 0x35, 0x93)}}, // 文
        {32789, {QChar(0x9009), qRgb(0x2E, 0x7D, 0x32)}}, // 选
        {32790, {QChar(0x4E0B), qRgb(0x00, 0x83, 0x8F)}}, // 下
        {32791, {QChar(0x65E5), qRgb(0xEF, 0x6C, 0x00)}}, // 日
        {32792, {QChar(0x8868), qRgb(0xC6, 0x28, 0x28)}}, // 表
        {32793, {QChar(0x56FE), qRgb(0x55, 0x8B, 0x2F)}}, // 图
        {32794, {QChar(0x5D4C), qRgb(0x5D, 0x40, 0x37)}}, // 嵌
        {32795, {QChar(0x6309), qRgb(0x01, 0x57, 0x9B)}}, // 按
        {32796, {QChar(0x9875), qRgb(0x1E, 0x88, 0xE5)}}, // 页
        {32821, {QChar(0x7EDF), qRgb(0xAD, 0x14, 0x57)}}, // 统
        {32885, {QChar(0x591A), qRgb(0x00, 0x89, 0x7B)}}, // 多
        {32895, {QChar(0x6811), qRgb(0x1B, 0x5E, 0x20)}}, // 树
        {32920, {QChar(0x5F62), qRgb(0x88, 0x0E, 0x4F)}}, // 形
        {32933, {QChar(0x7F51), qRgb(0x4E, 0x34, 0x2E)}}, // 网
        {32952, {QChar(0x8FDB), qRgb(0xF5, 0x7C, 0x00)}}, // 进
        {32805, {QChar(0x5DE6), qRgb(0x37, 0x47, 0x4F)}}, // 左
        {32806, {QChar(0x53F3), qRgb(0x37, 0x47, 0x4F)}}, // 右
        {32807, {QChar(0x4E0A), qRgb(0x37, 0x47, 0x4F)}}, // 上
        {32808, {QChar(0x5E95), qRgb(0x37, 0x47, 0x4F)}}, // 底
        {32809, {QChar(0x6A2A), qRgb(0x15, 0x65, 0xC0)}}, // 横
        {32810, {QChar(0x7EB5), qRgb(0x15, 0x65, 0xC0)}}, // 纵
        {32811, {QChar(0x5BBD), qRgb(0x2E, 0x7D, 0x32)}}, // 宽
        {32812, {QChar(0x9AD8), qRgb(0x2E, 0x7D, 0x32)}}, // 高
        {32813, {QChar(0x7B49), qRgb(0x2E, 0x7D, 0x32)}}, // 等
        {32836, {QChar(0x2192), qRgb(0x6A, 0x1B, 0x9A)}}, // →
        {32943, {QChar(0x2190), qRgb(0x6A, 0x1B, 0x9A)}}, // ←
        {32941, {QChar(0x2193), qRgb(0x6A, 0x1B, 0x9A)}}, // ↓
        {32942, {QChar(0x2191), qRgb(0x6A, 0x1B, 0x9A)}}, // ↑
        {32820, {QChar(0x5C5E), qRgb(0x00, 0x83, 0x8F)}}, // 属
        {32873, {QChar(0x6570), qRgb(0xEF, 0x6C, 0x00)}}, // 数
        {32949, {QChar(0x7FFB), qRgb(0xEF, 0x6C, 0x00)}}, // 翻
        {32874, {QChar(0x5408), qRgb(0xEF, 0x6C, 0x00)}}, // 合
        {32875, {QChar(0x786E), qRgb(0xEF, 0x6C, 0x00)}}, // 确
        {32797, {QChar(0x5BFC), qRgb(0xEF, 0x6C, 0x00)}}, // 导
        {32798, {QChar(0x8F6C), qRgb(0xAD, 0x14, 0x57)}}, // 转
        {32799, {QChar(0x5E8F), qRgb(0xAD, 0x14, 0x57)}}, // 序
        {32800, {QChar(0x5220), qRgb(0xB7, 0x1C, 0x1C)}}, // 删
        {32801, {QChar(0x6E05), qRgb(0xB7, 0x1C, 0x1C)}}, // 清
        {32802, {QChar(0x5B58), qRgb(0x2E, 0x7D, 0x32)}}, // 存
        {422, {QChar(0x9996), qRgb(0x01, 0x57, 0x9B)}}, // 首
        {423, {QChar(0x524D), qRgb(0x01, 0x57, 0x9B)}}, // 前
        {418, {QChar(0x540E), qRgb(0x01, 0x57, 0x9B)}}, // 后
        {419, {QChar(0x5C3E), qRgb(0x01, 0x57, 0x9B)}}, // 尾
        // The chart property dialog's chart types 1, 2, 3, 5, 6, 8 and 9.
        {221, {QChar(0x67F1), qRgb(0x15, 0x65, 0xC0)}}, // 柱 bars
        {222, {QChar(0x7EBF), qRgb(0x2E, 0x7D, 0x32)}}, // 线 line with points
        {223, {QChar(0x997C), qRgb(0xEF, 0x6C, 0x00)}}, // 饼 pie
        {224, {QChar(0x6298), qRgb(0x00, 0x83, 0x8F)}}, // 折 plain line
        {225, {QChar(0x6846), qRgb(0x45, 0x5A, 0x64)}}, // 框 outlined bars
        {226, {QChar(0x7C97), qRgb(0x6A, 0x1B, 0x9A)}}, // 粗 heavy line
        {227, {QChar(0x73AF), qRgb(0xC6, 0x28, 0x28)}}, // 环 doughnut
    };
    return looks;
}

} // namespace

QPixmap ResourcePixmap(int id, int size)
{
    const auto it = iconLooks().constFind(id);
    if (it == iconLooks().constEnd() || size < 1)
        return {};
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0.5, 0.5, size - 1.0, size - 1.0);
    const QColor colour = QColor::fromRgb(it->colour);
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, colour.lighter(135));
    gradient.setColorAt(1, colour);
    QPainterPath path;
    path.addRoundedRect(tile, size / 5.0, size / 5.0);
    painter.fillPath(path, gradient);
    painter.setPen(colour.darker(140));
    painter.drawPath(path);
    QFont font;
    font.setPixelSize(qMax(6, size * 11 / 16));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(tile, Qt::AlignCenter, QString(it->glyph));
    return pixmap;
}

QIcon ResourceIcon(int id)
{
    QIcon icon;
    for (int size : {16, 32}) {
        const QPixmap pixmap = ResourcePixmap(id, size);
        if (pixmap.isNull())
            return {};
        icon.addPixmap(pixmap);
    }
    return icon;
}
