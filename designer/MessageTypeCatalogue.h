#pragma once
// The message-type catalogue of the message editors: the name under which each message type is
// offered, the receiver kinds it is offered to, and what its parameter needs with the help text
// that says what to type. The general editor (CMessageEdit) and the action editor
// (CButtonMessageEdit) know slightly different sets and texts.
#include <QString>
#include <QStringList>

enum class MessageEditor {
    General, // entries of a general message list
    Action,  // entries of a button's or row operation's action message list
};

// The name the editor shows for a code; empty for a code the editor does not know.
QString MessageTypeName(MessageEditor editor, int code);
// The code of a name (compared exactly) in the editor's catalogue; -1 when it has none.
int MessageTypeCode(MessageEditor editor, const QString &name);
// The type names offered for a receiver of the control kind, in list order; empty for kinds that
// take no messages.
QStringList MessageTypesForKind(MessageEditor editor, int controlKind);

enum class ParameterRule {
    None,      // the parameter edit is emptied and disabled
    Optional,  // emptied and enabled
    Required,  // emptied and enabled, and OK refuses an empty parameter
    Unchanged, // help text, edit and its state stay as they were; nothing required
};

struct MessageTypeHelp {
    ParameterRule rule = ParameterRule::Unchanged;
    QString text;
};

// What choosing the type does to the parameter, with the help text shown for it.
MessageTypeHelp MessageTypeHelpOf(MessageEditor editor, int code);
