#pragma once
// The panel engine both panel hosts carry: the window's members from its design, its control
// lists, routing of commands by name, design loading and control building, the data request with
// its parameters, the distribution of replies to the controls, and the window calculations.
#include "controls/CtrlEntry.h"
#include "panel/GivenValues.h"
#include "panel/ModuleRights.h"
#include "panel/NameValueItem.h"
#include "panel/PanelHost.h"
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CDlgFile1;
class CGetData;
class CSendData;
class QDomDocument;
class QMenu;
class QKeyEvent;
class QObject;
struct MessageArgs;

struct HotKeyEntry {
    QPointer<QObject> button;
    int keyId = 0;
};

class PanelEngine {
public:
    explicit PanelEngine(PanelHost *host);
    ~PanelEngine();
    PanelEngine(const PanelEngine &) = delete;
    PanelEngine &operator=(const PanelEngine &) = delete;

    // --- members from the opener and the design ---
    int ModelId = -1;
    QString WindowName;
    QString Caption;
    QByteArray LoadedDesign; // the stored design the controls were built from
    int WindowType = 0;
    int MasterTarget = 0;
    int ShowType = 0; // 0 as a tab, 1 as a dialog
    QString DataSql;
    QString DataTable;
    QString KeyFields;
    QString ParamWindow;
    QString AutoField;
    QString AutoRule;
    QString DetailBinding;
    QString Str10Text;
    QString FieldCalculations;
    QString InitialMessages;
    QString InitialCalculations;
    int ForcedReadOnly = 0;
    int ForcedNoAdd = 0;
    int ForcedNoDelete = 0;
    int Ext4Value = 0;
    int EnterOk = 0;
    int ViewLock = 0;
    int HasTriggers = 0;
    int NodeType = 2;
    QString QueryText;
    QString ResultText;
    QPointer<QObject> LookupWindow;
    QList<CtrlEntry> AllControls;
    QList<CtrlEntry> ControlList;
    QList<HotKeyEntry> HotKeyList;
    QList<NameValueItem> FieldList;
    // The rights of the window's module, set by the opener; they stay beside the window's own
    // (Forced*) and its controls', so that ApplyModuleRights can change them while it is open.
    int OpenReadOnly = 0;
    int OpenNoAdd = 0;
    int OpenNoDelete = 0;
    // Whether the opener took the rights from the user's rights tree (a module opened from the
    // tree, a menu or a button that opens a node), which the window then follows.
    bool OpenedAsModule = false;
    QString OpenParams;
    // Shows a written Word document; empty: the desktop's program. The last one written.
    std::function<bool(const QString &path)> WordFileOpener;
    QString LastWordDocument;
    QString FilterText;
    // The values of the data statement's "?name" references (a Contents document): they travel
    // beside the designer's statement, which stays as designed.
    QString ParamValues;

    // The window's own rights with its module's.
    bool IsReadOnly() const { return ForcedReadOnly || OpenReadOnly; }
    bool RefusesAdd() const { return ForcedNoAdd || OpenNoAdd; }
    bool RefusesDelete() const { return ForcedNoDelete || OpenNoDelete; }
    ModuleRights OpenRights() const { return {OpenReadOnly, OpenNoAdd, OpenNoDelete}; }
    // The user's rights changed while the window is open: the module's rights go to the window
    // and its controls, and the control rights of the rights tree are applied again.
    void ApplyModuleRights(const ModuleRights &rights);

    // --- hosts and routing ---
    // WM_SENDTOWND: delivers the command to the window's own dispatcher when Target is its name
    // and to the first control of that name.
    LRESULT RouteToNamedControl(WPARAM wParam, LPARAM lParam);
    // WM_HOTKEY: presses the first button of HotKeyList with that key id; always 1.
    LRESULT OnHotKey(int keyId);
    // Tab and Enter: asks the focused edit-type control (MT_CHECK); true when it took the key.
    bool AskFocusedControl();
    QString CollectDetailLists();
    // Deletes the controls placed on the window (later, so that a control whose handler closed
    // the panel is not deleted under itself), empties the lists and the field list and drops the
    // hot keys.
    void DestroyControls();

    // --- design loading and building ---
    // Loads the design of ModelId, sets up the host and builds the controls. TRUE when a design
    // was built. The tab page reports the view lock to the main window.
    bool LoadDesign();
    // Whether the last LoadDesign found no design because its request failed (the server could
    // not be reached, did not answer, the user cancelled the wait): the request path has told the
    // user, and the host opens no empty window.
    bool DesignRequestFailed() const { return m_designRequestFailed; }
    // Whether the stored design of ModelId differs from the one this panel was built from (a
    // designer saved it meanwhile).
    bool StoredDesignChanged() const;
    void CreateControls(const std::vector<std::unique_ptr<CDlgFile1>> &records, QWidget *parent,
                        QList<CtrlEntry> *list, const DesignScale &scale);
    // The logged-in user's rights on single controls of this window, sent to them by name.
    void ApplyControlRights();
    // Fills the drop-down and checked lists whose options come from a statement without
    // parameters, all in one request.
    void LoadInitialLists();

    // --- data request ---
    void RequestData(int firstFill);
    void SubstituteMacros(const QString &target, const QString &expression);
    void RunFieldCalculations();
    void RunInitialCalculations();

    // --- control values and replies ---
    QString GetControlValue(const QString &reference);
    // Every control of that name gets MT_SET_VALUE. A field's value (names Qt::CaseInsensitive)
    // reaches the controls named like the column in any case, as the engines name columns.
    void SetControlValue(const QString &reference, const QString &value,
                         Qt::CaseSensitivity names = Qt::CaseSensitive);
    // Whether the entry is a live control bound to the field: named like it in any case, as the
    // engines name columns.
    static bool IsBoundTo(const CtrlEntry &entry, const QString &field);
    // Before the window closes: while a batch-progress job of it runs, asks whether to close and
    // stop it (false: the user kept the window open); when he closes, each job is stopped and
    // the status bar and the log say so.
    bool MayCloseWithRunningJobs();
    // Empties every control bound to a field of the field list, and every edit box (one-line or
    // multi-line, one that submits) bound to none: a new record starts from empty boxes.
    void ClearRecordControls();
    // MT_SET_VALUE to the panel: each ITEM gives SetControlValue(KEY, text). 1 when it parses.
    LRESULT SetValuesFromDocument(const QString &document);
    LRESULT OnWindowDataResult(WPARAM tag, LPARAM reply);

    // --- window calculations ---
    LRESULT CalculateByName(const QString &name);
    LRESULT CalculateByParam(const QString &parameter);

    // --- action dispatcher: every code of the case table; others answer 0 ---
    LRESULT OnAction(WPARAM code, LPARAM lParam);

    // --- record operations ---
    LRESULT AddRecord();
    LRESULT DeleteRecord();
    LRESULT SaveRecord();
    // The key values of the current record in key order joined by ";": numbers bare, text and
    // date values between apostrophes; key fields of other types or without an entry give nothing.
    QString BuildKeyValueList() const;
    // A copy of the first field-list entry of that name, or an empty entry.
    NameValueItem FindFieldItem(const QString &name) const;
    // The Contents document of the controls bound to fields (the tab page leaves out the field
    // named like the whole key-field text) that the user changed: for a stored record so that no
    // field goes back unchanged (in its display form, or over another user's change), for a new
    // one so that it holds only what the user typed or chose (an emptied control adds nothing).
    // *items counts the ITEMs, *typed those not empty.
    QString BuildRecordDocument(bool adding, int *items = nullptr, int *typed = nullptr);
    // Whether a collection window hands the control's value to its opener, and the value.
    static bool CollectedValue(QWidget *control, QString *value);
    // Whether what the control shows before anyone gives it a value is a value it made itself
    // (a date picker's moment of opening, a check box's unchecked state).
    static bool MadeItsOwnValue(QWidget *control);
    // The submitted controls whose value the user changed and that are bound to no field.
    QStringList ChangedUnboundControls(const QStringList &fields);
    // The opener's check of what a collection window collected, run on OK before the window
    // closes (a grid or tree saves it there); false keeps the window open with its values.
    std::function<bool(const QString &collected)> AcceptCollected;

    // --- further actions the dispatcher carries out ---
    // MT_OPEN_WINDOW: asks the main window to open the node of the open-window text with the
    // parameters it names; the main window's answer. A reference the sender gave a value for in
    // senderValues (a Contents document: a grid row's values) takes that value, any other the
    // window's.
    LRESULT OpenLinkedWindow(const QString &text, const QString &senderValues = QString());
    // Whether the text (cut before a ":" that is not its first character) names a control.
    bool IsControlReference(const QString &text) const;
    // MT_FUZZY_FILTER: the condition as FuzzyFilterCondition reads it (filled from the window
    // unless its sender filled it), kept as the window's filter, and the window refreshed.
    LRESULT ApplyFuzzyFilter(const MessageArgs &args);
    LRESULT FocusNextByEnterOrder(const QString &value);
    // MT_ASSIST_INPUT: the panel's lookup window (made on first use) in Sender; 1.
    LRESULT ProvideLookupWindow(MessageArgs *args);
    LRESULT CollectControlValues(MessageArgs *args);
    LRESULT DescribeDetailGrid(MessageArgs *args);
    LRESULT MirrorValue(MessageArgs *args);
    LRESULT AnswerKeyInfo(MessageArgs *args);
    LRESULT SendShortMessage(const QString &value);
    LRESULT AnswerSource(MessageArgs *args);
    // Word output: completes the parameter document (templates present, control sources, key of
    // the focus row, "?name" values as SQL literals); false stops the output.
    bool PrepareWordOutput(QDomDocument &document);
    LRESULT StartWordOutput(const QString &parameter);
    void FillWordTemplates(const CGetData &reply);
    LRESULT InitialiseData();
    LRESULT StoreGridLayout(MessageArgs *args);

    // --- reports ---
    // MT_PRINT and MT_PREVIEW: a report id in value prints or previews that report; otherwise the
    // user picks one of the window's reports from a menu. 1 when a report was handed on.
    LRESULT PrintReport(const QString &value);
    LRESULT PreviewReport(const QString &value);
    // REQ_GET_CHILD_PANELS for the window node: one menu item per report (command = its id,
    // caption = its name) and the reply's report list in *listDocument. 1 when the reply held a
    // report row, else 0.
    int ListWindowReports(int modelId, QMenu *menu, QString *listDocument);
    // The REQ_BUILD_REPORT request of a report, filled from the answers of the window to
    // MT_DATA_LIST_REQUEST for the report's master and attached grids. An empty list document is
    // asked for with REQ_GET_PANEL first. A grid of the report that a right hid or disabled
    // hands out no rows: *refusal then says so and the request is not to be run.
    CSendData BuildReportRequest(const QString &reportId, const QString &listDocument, QString *refusal);
    void PrintReportById(const QString &reportId, const QString &listDocument);
    void PreviewReportById(const QString &reportId, const QString &listDocument);
    // MT_DATA_LIST_REQUEST: the data of the window itself or of one of its grids (Target) as a
    // Contents document of SQL, FILTER, DATALIST, DATAKEY, DATAKEYVAL and RELATION in Value.
    LRESULT AnswerDataList(MessageArgs *args);

private:
    // Sends a write (a record's save or delete, a text message) on the waiting road and hands
    // its reply to OnWindowDataResult as the tag's reply.
    LRESULT sendAndTake(int tag, CSendData &request);
    // Whether the window's control of that name is hidden or disabled by a right.
    bool namedControlBarred(const QString &name) const;
    QWidget *window() const;
    void applyPresetDocument();
    void copyWindowRecord(const CDlgFile1 &root);
    QWidget *buildOne(const CDlgFile1 &record, QWidget *parent, const DesignScale &scale);
    bool fillSqlParameters();
    void sendDataRequest();
    void refreshGridsAndRunMessages(int firstFill);
    void readRecordDocument();
    void runCalculationItem(const QString &formula, const QString &result, int engine, bool *ran);
    // The value of the first column of the first row of a synchronous query of the designer's
    // statement, its values beside it (a Contents document, StatementValues); false when the
    // request failed or its reply has no such value.
    bool queryFirstValue(const QString &sql, QString *value, const QString &values = QString());
    bool confirmWindow();
    LRESULT runReportMenu(const QString &value, bool preview);
    void takeNewKey(const QString &storedRow);
    // The value of that control, as MT_GET_VALUE answers it.
    static QString valueOf(const CtrlEntry &entry);
    // The controls bound to the field now hold its stored value.
    void rememberField(const QString &field, const QString &value);
    // The controls no stored value reached hold what the window loaded with.
    void rememberTheRest();
    // The bound controls the user changed hold what is stored now.
    void rememberSaved();

    GivenValues m_given;
    bool m_accepting = false;
    bool m_designRequestFailed = false;

    PanelHost *m_host;
};
