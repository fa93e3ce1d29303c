/*
 * Computes the login controls' positions from the dialog size and the setting texts. Each group
 * has one anchor, taken from its two keys or from a default derived from the size, and the input
 * field follows its label at a fixed offset.
 */
#include "admin/LoginLayout.h"

#include "platform/TextConvert.h"
#include "foundation/Settings.h"

namespace {

// Both keys set: their values; keep is set when either is negative. Otherwise the default.
void place(const QString &left, const QString &top, const QPoint &fallback, QPoint *at, bool *keep)
{
    if (left.isEmpty() || top.isEmpty()) {
        *at = fallback;
        return;
    }
    const int x = left.trimmed().toInt();
    const int y = top.trimmed().toInt();
    // The target point is left untouched here, so a caller must look at the keep flag before using
    // the position or anything offset from it.
    if (x < 0 || y < 0) {
        *keep = true;
        return;
    }
    *at = QPoint(x, y);
}

} // namespace

LoginPositionKeys LoginPositionKeys::Read()
{
    auto key = [](const char *name) { return ReadSetting(kBaseSet, QString::fromLatin1(name)); };
    return {key("UserLeft"),   key("UserTop"),   key("PassLeft"), key("PassTop"),
            key("SubmitLeft"), key("SubmitTop"), key("ExitLeft"), key("ExitTop")};
}

LoginLayout ComputeLoginLayout(const QSize &dialog, const LoginPositionKeys &keys)
{
    // A 400 x 300 dialog gives x0 = 115, y0 = 70 and yb = 105: the password label goes to y 135,
    // the buttons to y 195, the exit button to x 205.
    const int x0 = (dialog.width() - 170) / 2;
    const int y0 = (dialog.height() - 160) / 2;
    const int yb = y0 + y0 / 2;
    LoginLayout layout;
    place(keys.userLeft, keys.userTop, QPoint(x0, yb), &layout.userLabel, &layout.keepUser);
    layout.userCombo = layout.userLabel + QPoint(50, -4);
    place(keys.passLeft, keys.passTop, QPoint(x0, yb + 30), &layout.passLabel, &layout.keepPass);
    layout.passEdit = layout.passLabel + QPoint(50, -4);
    place(keys.submitLeft, keys.submitTop, QPoint(x0, yb + 90), &layout.submit,
          &layout.keepSubmit);
    place(keys.exitLeft, keys.exitTop, QPoint(x0 + 90, yb + 90), &layout.exit, &layout.keepExit);
    return layout;
}

QPoint PaintedTextPosition(const QString &xKey, const QString &yKey, const QPoint &fallback)
{
    const int x = LeadingInt(xKey);
    const int y = LeadingInt(yKey);
    // Unlike in place, a coordinate of 0 cannot be chosen here.
    if (x == 0 || y == 0)
        return fallback;
    return QPoint(x, y);
}
