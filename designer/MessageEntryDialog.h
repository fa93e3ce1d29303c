#pragma once
// What the two message editors share: the receiver list from the designed window's controls, the
// type list of the chosen receiver's kind, the send-condition list, the parameter edit with the
// help text of the chosen type, and the checks of OK. The caller sets the fields, runs DoModal
// and, on OK, reads the fields back.
#include "designer/MessageTypeCatalogue.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class CDlgView;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class QHBoxLayout;

class MessageEntryDialog : public QDialog {
    Q_OBJECT
public:
    // The designer view whose control list gives the receivers; set by the caller.
    CDlgView *Owner = nullptr;
    QString Receiver;      // ACCEPT
    int MessageType = -1;  // -1 none
    int SendCondition = -1; // -1 none
    QString Parameter;
    int ParameterRequired = 0;

    int DoModal();
    virtual void OnInitDialog();
    // Refills the type list for the selected receiver (no type selected afterwards).
    void FillMessageTypes();
    // Shows the help of the selected type and prepares the parameter edit for it.
    virtual void ShowTypeHelp();
    void OnOK();

protected:
    // sendConditions are the three texts of the send-condition list.
    MessageEntryDialog(MessageEditor editor, const QStringList &sendConditions, QWidget *parent);

    // Reads the fields from the controls (OK step 1).
    virtual void ReadFields();
    // The refusal of the editor's own checks after the shared ones; empty when they pass.
    virtual QString ExtraRefusal() const { return {}; }
    // The fixed notes under the editor's rows, one label each.
    void AddNotes(const QStringList &notes);

    MessageEditor m_editor;
    QComboBox *m_pReceiver;    // 1002
    QComboBox *m_pCondition;   // 1003
    QComboBox *m_pType;        // 1004
    QPlainTextEdit *m_pParameter; // 1010
    QLabel *m_pHelp;           // 1044
    QHBoxLayout *m_pParameterRow; // the parameter edit, and room for a button beside it
    QVBoxLayout *m_pBody;      // the rows above the OK row, for the editor's own rows
};

// The note on "?name" parameters both editors show, under its number.
QString MessageParameterNote(int number);
