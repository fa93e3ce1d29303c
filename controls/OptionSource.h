#pragma once
// The options of a drop-down list or a checked list: a fixed list of items separated by ";", or
// the rows of a statement that the control runs itself or that its window runs for it.
#include <QString>
#include <QStringList>

class CGetData;
class CSendData;
class QObject;
class QWidget;

// A statement: the source's lower-case form contains "select" or "exec".
bool IsOptionStatement(const QString &source);
// The non-empty ";" items of a fixed source, in order.
QStringList FixedOptions(const QString &source);

// The request that lists a statement's rows: REQ_QUERY, page size 0.
CSendData OptionQuery(const QString &statement);
// The same for a designer's statement whose "?name" parameters are answered by the window: the
// values travel beside the statement as they do for a grid (Contents; the data service puts them
// in as values, in one pass with the built-ins). A name no receiver answers has no value; with
// skipEmptyAnswers neither has one answered with the empty text. False when a parameter has no
// value: the statement is not to be sent.
bool OptionQueryFromWindow(const QString &statement, QObject *window, bool skipEmptyAnswers,
                           CSendData *request);

// The option rows of a reply to the control's own query (reply tag 1). A status-0 reply with a
// message shows it in a box. False when the reply brings no rows to add.
bool OptionReplyRows(QWidget *control, int tag, const CGetData &reply, QStringList *rows);
// The ITEM texts of a Contents document (the rows a window hands its lists); false when the
// text does not parse.
bool ContentsItemTexts(const QString &document, QStringList *texts);

// The values to add beside the present items: the non-empty ones that no item (present or added
// before) begins with, without regard to case (the list control's prefix search), in order.
QStringList OptionsToAdd(const QStringList &present, const QStringList &values);
