#pragma once
// One playing voice of a loaded sound. Made by SoundManager::GetSoundInstance
// and used on the main thread; Release gives it back (an auto-release
// instance is given back by the manager once it has ended).

namespace Sexy {

class SoundManager;

class SoundInstance {
public:
    // Starts at the current position: the start, or where SetPosition put it.
    void Play(bool looping, bool autoRelease);
    // Stops and rewinds.
    void Stop();
    // Stops and frees the instance; the pointer is invalid afterwards.
    void Release();
    bool IsPlaying();

    // Linear gain 0..1, multiplied with the sound's base volume, the fade
    // level and the master volume.
    void SetVolume(double volume);
    double GetVolume() const { return mVolume; }
    // Hundredths of a decibel, -10000 (left only) to 10000 (right only),
    // added to the sound's base pan.
    void SetPan(int pan);
    int GetPan() const { return mPan; }

    // Fades move by `speed` per 10 ms of output audio. FadeOut from the
    // current level to silence, then stops when `stopWhenSilent`; FadeIn from
    // silence up to the instance's volume.
    void FadeOut(bool stopWhenSilent, double speed);
    void FadeIn(double speed);

    // Seconds from the start; past the end a looping instance wraps and
    // another one ends.
    void SetPosition(double seconds);
    double GetPosition();
    double GetLength() const;

private:
    friend class SoundManager;
    SoundInstance(SoundManager* manager, int voice, double length);
    ~SoundInstance() = default;

    SoundManager* mManager;
    int mVoice;
    double mLength;
    double mVolume = 1.0;
    int mPan = 0;
    bool mAutoRelease = false;
};

} // namespace Sexy
