/*
 * Runs the dialogs that composite tools need answered and turns their results into plain structs.
 * Each Ask function creates its dialog on the stack, runs it modally and copies the answer out
 * before the dialog is destroyed. The field import takes one more step: its dialog returns an XML
 * text, which ReadFieldImport parses into the settings and the field list.
 */
#include "designer/ToolDialogs.h"

#include "designer/CDlgView.h"
#include "designer/CFieldInput.h"
#include "designer/CInputGridRecord.h"
#include "designer/CSumAvgInput.h"

#include <QXmlStreamReader>

QString NotBuiltYetText()
{
    return QStringLiteral("该功能的设置对话框尚未完成");
}

std::optional<GridRecordNames> AskGridRecordNames(CDlgView *view)
{
    CInputGridRecord dialog(view, view);
    if (dialog.DoModal() != 1)
        return std::nullopt;
    return GridRecordNames{dialog.GridName, dialog.RecordCountName, dialog.PageCountName,
                           dialog.CurrentPageName};
}

std::optional<SumAverageLists> AskSumAverageLists(CDlgView *view)
{
    CSumAvgInput dialog(view, view);
    if (dialog.DoModal() != 1)
        return std::nullopt;
    return SumAverageLists{dialog.SumText, dialog.AvgText};
}

std::optional<FieldImport> AskFieldImport(CDlgView *view, int nodeId, int parentId)
{
    CFieldInput dialog(view);
    // The ids have to be set before DoModal, as the dialog runs entirely inside that call.
    dialog.NodeId = nodeId;
    dialog.ParentId = parentId;
    if (dialog.DoModal() != 1)
        return std::nullopt;
    // Even after OK the answer can be nothing, namely when the text does not parse.
    return ReadFieldImport(dialog.Result);
}

std::optional<FieldImport> ReadFieldImport(const QString &document)
{
    QXmlStreamReader reader(document);
    // Moves onto the root element, whose name is not checked; an empty text ends here.
    if (!reader.readNextStartElement())
        return std::nullopt;
    FieldImport import;
    // Width and height arrive in separate elements, so they are gathered here and joined at the
    // end; an absent one counts as 0.
    int captionWidth = 0, captionHeight = 0, controlWidth = 0, controlHeight = 0;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == QLatin1String("ITEM")) {
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("FIELD")) {
                    // The type must be read before readElementText, which moves the reader on to
                    // the end tag where the attributes are gone. A missing or non-numeric TYPE
                    // gives 0.
                    const int type = reader.attributes().value(QLatin1String("TYPE")).toInt();
                    import.fields.append({reader.readElementText(), type});
                } else {
                    // Steps over the whole unknown element; otherwise the loop would stop at that
                    // element's end tag instead of the end of ITEM.
                    reader.skipCurrentElement();
                }
            }
            // The inner loop has already consumed ITEM up to its end tag, so there is no text left
            // to read.
            continue;
        }
        // Read for unknown names too, because this moves the reader past the element. Text that is
        // not a number gives 0, and a nested element raises a reader error.
        const int value = reader.readElementText().trimmed().toInt();
        if (name == QLatin1String("LEAD"))
            import.lead = value;
        else if (name == QLatin1String("ROWCNT"))
            import.rows = value;
        else if (name == QLatin1String("COLCNT"))
            import.columns = value;
        else if (name == QLatin1String("GETCAP"))
            import.captions = value != 0;
        else if (name == QLatin1String("CAPWID"))
            captionWidth = value;
        else if (name == QLatin1String("CAPHGT"))
            captionHeight = value;
        else if (name == QLatin1String("CTRLWID"))
            controlWidth = value;
        else if (name == QLatin1String("CTRLHGT"))
            controlHeight = value;
        else if (name == QLatin1String("HSIZE"))
            import.horizontalGap = value;
        else if (name == QLatin1String("VSIZE"))
            import.verticalGap = value;
    }
    // Malformed XML merely ends the loops above, so the error is checked here and a half-filled
    // import is dropped.
    if (reader.hasError())
        return std::nullopt;
    import.captionSize = QSize(captionWidth, captionHeight);
    import.controlSize = QSize(controlWidth, controlHeight);
    return import;
}
