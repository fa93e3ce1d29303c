#pragma once
// Sound playback behind one interface: the program plays wave files with Qt Multimedia; tests and
// servers keep the silent player, which only records what it was asked to play.
#include <QString>
#include <QStringList>

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing the file and returns without waiting.
    virtual void Play(const QString &path) = 0;
};

class SilentSoundPlayer : public SoundPlayer {
public:
    void Play(const QString &path) override { played.append(path); }
    QStringList played;
};

// The installed player; the silent one unless the program installs another.
SoundPlayer &soundPlayer();
void setSoundPlayer(SoundPlayer *player);

// Plays a wave file without waiting, when the file exists.
void PlaySoundFile(const QString &path);
