#pragma once
// The list of a behaviour document (messages, action messages, pre-checks, calculations) as the
// property dialogs show it: a report list, one row per ITEM, with add, edit and delete buttons
// whose labels and ids the hosting dialog gives. The host loads the property text when it opens
// and takes the written text back on its OK; the entry editors come in through a seam.
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class CEditListCtrl;
class QPushButton;

enum class BehaviourKind {
    MsgQueue,       // general messages: receiver, send condition, type, parameter, condition
    ActionMsgQueue, // messages after an action: receiver, send condition, type, parameter
    VerifyList,     // pre-checks: name, statement, prompt type and condition, prompt, engine
    CalcList,       // calculations: name, result control, engine, formula
};

// A button of the panel: its resource id (object name) and label.
struct BehaviourButton {
    QString id;
    QString label;
};

class BehaviourListPanel : public QWidget {
    Q_OBJECT
public:
    // Opens the entry editor on a row's cells (in column order; an added row comes with empty
    // texts and "-1" codes) and returns true with the edited cells when the user confirmed.
    using EntryEditor = std::function<bool(QStringList *cells)>;

    // listId names the list control; add, edit and remove are the three buttons. For a message
    // list, writeExpressionPar says whether the written rows carry an empty EXPRESSIONPAR.
    BehaviourListPanel(BehaviourKind kind, const QString &listId, const BehaviourButton &add,
                       const BehaviourButton &edit, const BehaviourButton &remove,
                       QWidget *parent = nullptr, bool writeExpressionPar = true);

    BehaviourKind Kind() const { return m_Kind; }
    CEditListCtrl *List() const { return m_pList; }
    void SetEntryEditor(EntryEditor editor) { m_Editor = std::move(editor); }

    // Empties the list, then one row per ITEM of the document in document order; a text that is
    // not a document leaves the list empty.
    void Load(const QString &document);
    // The document of the rows in row order; the empty text when there are none.
    QString Text() const;

    int RowCount() const;
    QStringList Row(int row) const;
    // Appends a row of cells (in column order).
    void AppendRow(const QStringList &cells);

    // The button actions: add appends the edited row; edit and delete act on the row that holds
    // the selection mark and do nothing without one.
    void OnAdd();
    void OnEdit();
    void OnDelete();

private:
    void setRow(int row, const QStringList &cells);

    BehaviourKind m_Kind;
    bool m_bWriteExpressionPar;
    CEditListCtrl *m_pList;
    EntryEditor m_Editor;
};

// The column titles of a kind, in column order.
QStringList BehaviourColumns(BehaviourKind kind);
