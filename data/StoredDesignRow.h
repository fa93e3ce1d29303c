#pragma once
// What the first ROW of a node's design query ("select NodeType,ShowObject from model ...") says:
// the node's type and where its stored design is among the reply's buffers.
#include <QString>

class CGetData;

struct StoredDesignRow {
    bool parsed = false;        // the document reads to its end
    bool hasRow = false;
    bool hasNodeType = false;
    int nodeType = 0;
    bool hasShowObject = false; // a SHOWOBJECT element after NODETYPE
    QString bufIndex;           // its BufIndex attribute
};

StoredDesignRow ReadStoredDesignRow(const QString &xml);

// Sends the node's design query (its NodeType and ShowObject, binary cells as reply buffers)
// synchronously; true when the reply's Status is 1.
bool QueryStoredDesign(int nodeId, CGetData *reply);
