/*
 * Declares the Prompt implementation that shows real dialogs; it has no fields of its own, and a
 * call returns only once its question is answered, dismissed or refused.
 */
#pragma once
// The interactive prompt: Qt's message box, file, font and colour dialogs.
#include "platform/Prompt.h"

namespace platform {

class WidgetPrompt : public Prompt {
public:
    int messageBox(QObject *owner, const QString &text, const QString &caption,
                   unsigned style) override;
    QString openFileName(QObject *owner, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString saveFileName(QObject *owner, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString existingDirectory(QObject *owner, const QString &caption, const QString &dir) override;
    // For font and colour, the pointer carries the starting value in and the choice out; false
    // leaves it unchanged.
    bool chooseFont(QObject *owner, QFont *font) override;
    bool chooseColor(QObject *owner, QColor *colour) override;
    int execDialog(QObject *dialog) override;
    QAction *execMenu(QMenu *menu, const QPoint &globalPos) override;
};

} // namespace platform
