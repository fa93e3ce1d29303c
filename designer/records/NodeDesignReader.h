#pragma once
// What other dialogs need to know of a node's stored window design: the window's name and data
// source statement, and every grid at any depth (group boxes and tab pages included) with its
// name, statement and role.
#include <QList>
#include <QString>

#include <memory>

class CDlgFile1;

struct DesignGrid {
    QString name;  // Str1
    QString sql;   // Str2
    int role = 0;  // Int8: 0 master, 1 detail
    bool inOtherContainer = false; // reached through a container other than tab strips and pages
};

struct NodeDesign {
    bool loaded = false; // the node has a readable design
    int nodeType = -1;   // the node's NodeType, when the design was read through the request path
    QString name;        // the window's Str1
    QString sql;         // the window's Str3
    QList<DesignGrid> grids;
};

// The summary of a design tree.
NodeDesign DescribeDesign(const CDlgFile1 &root);
// The node's stored root record through the request path, with the node's NodeType in *nodeType
// (-1 when the reply names none); null when the request fails or the node holds no design of at
// least one byte that reads back.
std::unique_ptr<CDlgFile1> ReadNodeRoot(int nodeId, int *nodeType = nullptr);
// Fetches the node's design through the request path and summarises it; not loaded when the
// request fails or the node holds no readable design.
NodeDesign ReadNodeDesign(int nodeId);
