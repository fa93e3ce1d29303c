#pragma once
// A list element of a name, two integers and a value text: a panel's field list keeps one per
// field of its last data reply (name, ADO type, ADO attributes, last value).
#include <QString>

struct NameValueItem {
    QString Name;
    int First = 0;
    int Second = 0;
    QString Value;

    void Copy(const NameValueItem &other) { *this = other; }
};
