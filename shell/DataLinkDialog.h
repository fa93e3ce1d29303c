#pragma once
// Our connection dialog in place of the OLE DB data-link dialog: the engine, its file or server
// and catalogue, and the login, turned into a connection string of the stored form.
#include <QDialog>

class QComboBox;
class QLineEdit;

class DataLinkDialog : public QDialog {
    Q_OBJECT
public:
    explicit DataLinkDialog(QWidget *parent = nullptr);
    // "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<file>" or the SQLOLEDB form with server,
    // catalogue, user and password.
    QString ConnectionString() const;

private:
    void updateFields();

    QComboBox *m_pKind;
    QLineEdit *m_pSource;
    QLineEdit *m_pCatalog;
    QLineEdit *m_pUser;
    QLineEdit *m_pPassword;
};
