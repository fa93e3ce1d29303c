/*
 * Builds the chain from four lists in order: choices A, B, A, C give "A;B", since the repeat ends
 * the loop.
 */
#include "designer/KeyFieldChain.h"

#include <QComboBox>
#include <QStringList>

QString KeyFieldChain(QComboBox *const keys[4])
{
    QStringList taken;
    for (int i = 0; i < 4; ++i) {
        const QString key = keys[i]->currentIndex() >= 0 ? keys[i]->currentText() : QString();
        if (key.isEmpty() || taken.contains(key))
            break;
        taken << key;
    }
    return taken.join(QLatin1Char(';'));
}
