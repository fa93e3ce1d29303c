#pragma once
// 程序调试: collects the debug texts sent while debug output is on, clears them and saves them
// to a text file in the Chinese code page. Closing it empties the collection and turns debug
// output off; the window is only hidden.
#include "shell/DebugPane.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class CDebugDlg : public QDialog, public DebugPane {
    Q_OBJECT
public:
    explicit CDebugDlg(QWidget *parent = nullptr);

    void AppendMessage(const QString &text) override;
    void ShowPane() override;
    QString CollectedText() const override { return m_strText; }

    void OnClear();
    void OnSave();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void refresh();

    QString m_strText;
    QPlainTextEdit *m_pPane;
};
