#pragma once
// Pre-check lists of buttons and grid row operations: each row evaluates a statement (JavaScript
// or a one-page query) and, when its condition holds, asks the user (Yes/No) or warns (OK).
#include <QString>

class QObject;

// TRUE when the action may go on: an empty list, or RunTips at moment 9.
bool RunActionTips(const QString &tipList, QObject *window);

// Runs the rows whose TIME equals moment; FALSE at the first row that stops the action. A moment
// other than 0 to 4 and 9, an empty list or a list that cannot be read gives TRUE.
bool RunTips(int moment, const QString &tipList, QObject *window);

// One row: fills the statement from window, evaluates it by engine (0 JavaScript, 1 SQL) and
// shows the tip. FALSE when the action must stop, also when a parameter stays unfilled, the
// script fails or the query fails.
bool EvaluateTip(const QString &statement, int tipCondition, int tipType,
                 const QString &tipContents, int engine, QObject *window);

// Shows the tip when tipCondition holds for the result (0: result is 0, 1: result is not 0,
// 2: records, 3: no records). A question (tipType 0) goes on only on Yes; a warning (1) stops.
bool ShowTip(int tipCondition, bool hasRecords, QObject *window, const QString &resultText,
             int tipType, const QString &tipContents);
