#pragma once
// A window design as the HTML page text of the browser client: one element per control, with the
// control's geometry, font and design settings as attributes. Statements, behaviour lists and
// other documents travel Base64-encoded; every other design text is escaped for the attribute or
// element it stands in, so that no name, caption or tip can end an attribute or add markup.
// Pure text: no window, no database.
#include <QString>

#include <memory>
#include <vector>

class CDlgFile1;

// The page text of the window's root record (kind 0) and, in dataBound, the names of the controls
// that load data of their own, joined by ";". A null root gives an empty text and list.
QString BuildPanelHtml(const CDlgFile1 *root, QString &dataBound);

// The elements of the child records in order (null records are skipped); names of data-loading
// controls are appended to dataBound. container: the window's name at the top level, a group
// frame's name inside the frame, a tab strip's name inside its pages (radio buttons' group name).
QString BuildControlsHtml(const std::vector<std::unique_ptr<CDlgFile1>> &children,
                          QString &dataBound, const QString &container);
