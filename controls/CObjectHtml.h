#pragma once
// The HTML page control of designed windows (control kind 26): a web address or a local page
// shown in a hosted page. Other controls call one script function of the page (MT_RUN_HTML_FUNCTION)
// and read its answer; the page runs the control's message list through window.external.Exec.
#include "controls/HostedPageView.h"

#include <QString>

struct MessageArgs;

class CObjectHtml : public HostedPageView {
    Q_OBJECT
public:
    explicit CObjectHtml(QWidget *parent = nullptr);

    // Creates the window in parent at rect, shown unless hidden, and navigates to the page address when
    // there is one. False without a parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);

    // The address the page loads for a page text: a web address ("http" first, any case) as
    // given, a path with ":\" after its first character or starting with "/" as given, anything
    // else (such as "\Assist\a.htm") under the program folder.
    static QUrl PageAddress(const QString &page);
    // Shows the page as the control's own, with window.external.Exec: the designer's address.
    void NavigatePage(const QString &page);
    // Shows a page whose address was built from a value ("更新URL" with filled parameters):
    // without Exec, and only a web address or a page inside the program folder; any other
    // address is refused with a message.
    void NavigateValuePage(const QString &page);
    // Whether an address built from a value may be shown: a web address, or a local file inside
    // the program folder.
    static bool IsValueAddressAllowed(const QUrl &address);

    // window.external.Exec of the page: runs entry n of "n@name=value;..." (every entry without
    // "@" or with a negative n) with the named values; false after a condition left unfilled.
    bool Exec(const QString &text);

    // Design values besides Name (Str1) and Hidden (Ext2), loaded from the design record before
    // CreateCtrl.
    QString HtmlFile;      // Str2: web address, path below the program folder or absolute path
    QString MessageQueue;  // Str3
    int ScrollBars = 1;    // Ext1

protected:
    bool event(QEvent *e) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    void runHtmlFunction(MessageArgs *args);
};

// Whether name is a script identifier (letters, digits, "_" and "$", not starting with a digit):
// the only function names the page is called with.
bool IsScriptIdentifier(const QString &name);
