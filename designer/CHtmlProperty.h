#pragma once
// HTML属性: the property dialog of an HTML page control: its name, default page ("..." picks a
// file; one under the program folder is kept relative to it, "\sub\page.html"), scroll bars,
// hidden flag and the message list that page script runs through window.external.Exec.
#include <QDialog>

class BehaviourListPanel;
class CDlgView;
class CObjectHtml;
class QCheckBox;
class QLineEdit;

class CHtmlProperty : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog's controls, which have no resource ids of their own.
    static constexpr const char *NameId = "name";
    static constexpr const char *FileId = "file";
    static constexpr const char *BrowseId = "browse";
    static constexpr const char *ScrollBarsId = "scrollbars";
    static constexpr const char *HiddenId = "hidden";
    static constexpr const char *MessagesId = "messages";
    static constexpr const char *AddId = "add";
    static constexpr const char *EditId = "edit";
    static constexpr const char *DeleteId = "delete";

    CHtmlProperty(CObjectHtml *html, CDlgView *view, QWidget *parent = nullptr);

    // The property command's entry: true when closed with OK.
    static bool Run(QWidget *control, CDlgView *view);
    // The page text stored for a chosen file: "\" and the path below the program folder with
    // backslashes when the file lies under programDir, else the full path as chosen.
    static QString PageTextFor(const QString &path, const QString &programDir);

    int DoModal();
    void OnInitDialog();
    void OnBrowse();
    void OnOK();

    BehaviourListPanel *Messages() const { return m_pMessages; }

private:
    CObjectHtml *m_pHtml;
    CDlgView *m_pView;
    QLineEdit *m_pName;
    QLineEdit *m_pFile;
    QCheckBox *m_pScrollBars;
    QCheckBox *m_pHidden;
    BehaviourListPanel *m_pMessages;
};
