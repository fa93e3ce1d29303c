#pragma once
// The pop-up data window: a modal dialog that carries a panel engine. The opener sets ModelId
// and, as it needs, the open overrides, OpenParams, ResultText and the filter text on Panel(),
// then calls DoModal: IDOK when the window was confirmed (ResultText then holds what a collection
// window collected), IDCANCEL for Esc, the close box and MT_CANCEL, 0 for MT_CLOSE.
#include "panel/PanelEngine.h"
#include "panel/PanelHost.h"
#include "platform/WinTypes.h"

#include <QDialog>

class CMyLog : public QDialog, public PanelHost {
    Q_OBJECT
public:
    explicit CMyLog(QWidget *parent = nullptr);
    ~CMyLog() override;

    PanelEngine &Panel() { return m_panel; }

    // Opens the window of the model id modally over owner, with presets as its OpenParams and,
    // when record is given, *record as its ResultText (the record a collection window shows).
    // After OK *record holds what the window collected. accept, when given, checks (and may
    // save) what a collection window collected before it closes; false keeps it open. The DoModal
    // answer.
    static int RunModal(QWidget *owner, int modelId, const QString &presets = QString(),
                        QString *record = nullptr,
                        const std::function<bool(const QString &collected)> &accept = {});

    int DoModal();
    // Names the window "Dlg0", builds the design and requests its data.
    bool OnInitDialog();
    bool GenerateWindow();
    void CreateWindowControls(const std::vector<std::unique_ptr<CDlgFile1>> &records,
                              QWidget *parent, QList<CtrlEntry> *list);
    void RequestWindowData(int firstFill);
    void EndDialog(int result);

    // PanelHost
    QWidget *PanelWindow() override { return this; }
    QWidget *ControlParent() override { return this; }
    DesignScale PlaceDesign(int width, int height) override;
    bool IsSheet() const override { return false; }
    void ClosePanel(int code) override;

public slots:
    // Enter never closes the window through the dialog's default handling.
    void accept() override {}
    // Esc and the close box.
    void reject() override;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void onEnter(WPARAM wParam);

    PanelEngine m_panel;
    bool m_ended = false;
};
