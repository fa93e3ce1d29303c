#pragma once
// What the first ROW of a node's design query ("select NodeType,ShowObject from model ...") says:
// the node's type and where its stored design is among the reply's buffers.
#include <QString>

struct StoredDesignRow {
    bool parsed = false;        // the document reads to its end
    bool hasRow = false;
    bool hasNodeType = false;
    int nodeType = 0;
    bool hasShowObject = false; // a SHOWOBJECT element after NODETYPE
    QString bufIndex;           // its BufIndex attribute
};

StoredDesignRow ReadStoredDesignRow(const QString &xml);
