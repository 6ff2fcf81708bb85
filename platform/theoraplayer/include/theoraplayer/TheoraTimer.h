#pragma once
// The clock of a clip: seconds, advanced by the clip's update while playing.

class TheoraTimer {
public:
    virtual ~TheoraTimer() = default;
    virtual void update(float seconds) {
        if (!mPaused) mTime += seconds;
    }
    virtual float getTime() const { return mTime; }
    virtual void seek(float time) { mTime = time; }
    void pause() { mPaused = true; }
    void play() { mPaused = false; }
    bool isPaused() const { return mPaused; }

private:
    float mTime = 0.0f;
    bool mPaused = false;
};
