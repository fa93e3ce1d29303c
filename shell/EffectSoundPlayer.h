#pragma once
// The program's sound player: one QSoundEffect per call, deleted when it has played.
#include "shell/SoundPlayer.h"

class EffectSoundPlayer : public SoundPlayer {
public:
    void Play(const QString &path) override;
};
