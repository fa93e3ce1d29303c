/*
 * Plays each sound on its own self-deleting object: the ready status starts it, and the end of
 * playing or a load error deletes it.
 */
#include "shell/EffectSoundPlayer.h"

#include <QCoreApplication>
#include <QSoundEffect>
#include <QUrl>

void EffectSoundPlayer::Play(const QString &path)
{
    auto *effect = new QSoundEffect(QCoreApplication::instance());
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect]() {
        if (!effect->isPlaying() && effect->status() != QSoundEffect::Loading)
            effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect]() {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
        else if (effect->status() == QSoundEffect::Ready)
            effect->play();
    });
    // Set last, so that both handlers are connected before the status can change.
    effect->setSource(QUrl::fromLocalFile(path));
}
