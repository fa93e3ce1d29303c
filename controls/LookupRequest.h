#pragma once
// What an edit control hands the assisted-input lookup: its name, the lookup and count queries,
// the shown columns, the replacement pairs, the column formats, its current text, its replacement
// mode and its rectangle on the screen. The lookup window takes it through LookupHost.
#include <QRect>
#include <QString>

class QWidget;

struct LookupRequest {
    QString Name;
    QString Sql;
    QString CountSql;
    QString DisplayFields;
    QString Replacements;
    QString FieldFormats;
    QString Text;
    int Mode = 0;
    QRect ScreenRect;
};

// The lookup window as an edit control sees it.
class LookupHost {
public:
    virtual ~LookupHost() = default;
    // The control whose text started the lookup.
    virtual void SetOwnerControl(QWidget *control) = 0;
    // Starts the lookup query for the request.
    virtual void StartLookup(const LookupRequest &request) = 0;
};
