/*
 * Sends sound requests to the installed player, which is not owned here; installing null brings
 * the silent one back.
 */
#include "shell/SoundPlayer.h"

#include <QFileInfo>

namespace {
SilentSoundPlayer g_silent;
SoundPlayer *g_player = nullptr;
} // namespace

SoundPlayer &soundPlayer()
{
    return g_player ? *g_player : g_silent;
}

void setSoundPlayer(SoundPlayer *player)
{
    g_player = player;
}

void PlaySoundFile(const QString &path)
{
    if (QFileInfo(path).isFile())
        soundPlayer().Play(path);
}
