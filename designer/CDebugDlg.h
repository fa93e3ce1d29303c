#pragma once
// 程序调试: collects the debug texts sent while debug output is on, clears them and saves them
// to a text file in the Chinese code page, and runs the design checker "系统监测" on the
// connection it is given. Closing it empties the collection and turns debug output off; the
// window is only hidden.
#include "data/SharedConnection.h"
#include "shell/DebugPane.h"

#include <QDialog>

#include <optional>

class QPlainTextEdit;
class QPushButton;

class CDebugDlg : public QDialog, public DebugPane {
    Q_OBJECT
public:
    // connection: the program's own database connection for the design checker.
    explicit CDebugDlg(QWidget *parent = nullptr, std::optional<SharedConnection> connection = {});

    void AppendMessage(const QString &text) override;
    void ShowPane() override;
    QString CollectedText() const override { return m_strText; }

    void OnClear();
    void OnSave();
    // 系统监测: the design checker; says so when there is no connection to check.
    void OnCheck();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void refresh();

    QString m_strText;
    std::optional<SharedConnection> m_connection;
    QPlainTextEdit *m_pPane;
};
