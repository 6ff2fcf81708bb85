#pragma once
// One Ogg Theora video being decoded: the manager's worker decodes ahead
// into a bounded queue of frames, the owner advances the clip's timer and
// takes the frames that are due. Other streams of the file (Vorbis sound)
// are skipped.

#include "theoraplayer/TheoraTimer.h"
#include "theoraplayer/TheoraVideoFrame.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TheoraDataSource;
class TheoraVideoManager;

// Output modes: four bytes per pixel.
enum TheoraOutputMode {
    TH_RGBA = 1,       // bytes R, G, B, 255
    TH_WHITE_LUMA = 3, // bytes 255, 255, 255, luma: alpha-only videos
    TH_BGRA = 5,       // bytes B, G, R, 255 (0xAARRGGBB words)
};

class TheoraVideoClip {
public:
    ~TheoraVideoClip();
    TheoraVideoClip(const TheoraVideoClip&) = delete;
    TheoraVideoClip& operator=(const TheoraVideoClip&) = delete;

    const std::string& getName() const { return mName; }
    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }
    int getStride() const { return mStride; } // bytes per row of a frame
    float getDuration() const { return mDuration; }
    int getNumFrames() const { return mNumFrames; }
    // Frame rate of the stream header, numerator / denominator frames per second.
    int getFpsNumerator() const { return mFpsNum; }
    int getFpsDenominator() const { return mFpsDen; }
    float getFPS() const { return float(mFpsNum) / float(mFpsDen); }

    // Decoded frames waiting in the queue, and the queue's size.
    int getNumReadyFrames();
    int getNumPrecachedFrames() const { return mPrecache; }

    void setAutoRestart(bool restart);
    bool getAutoRestart() const { return mAutoRestart.load(); }

    // Sets the timer to t and decodes from there: from the keyframe before
    // the frame due at t, without showing the frames in between.
    void seek(float t);
    // Advances the timer by dt seconds (not while it is paused).
    void update(float dt);

    // Changes how frames are converted. A different mode waits, sleeping
    // 1 ms at a time, until the decoder is idle, then converts the queued
    // frames again.
    void setOutputMode(int mode);
    int getOutputMode() const { return mOutputMode.load(); }

    // The frame due at the timer's time, or null. Frames older than the
    // timer's time by more than 0.1 s, and frames overtaken by a later due
    // frame, are dropped. Valid until popFrame or seek.
    TheoraVideoFrame* getNextFrame();
    // Takes the frame getNextFrame gave out of the queue.
    void popFrame();

    TheoraTimer* getTimer() { return &mTimer; }
    // True when the stream has ended (without auto-restart) and every frame is taken.
    bool isDone();
    // Frames that went through the decoder since the clip was made.
    long getNumDecodedFrames() const { return mDecodedFrames.load(); }

private:
    friend class TheoraVideoManager;
    struct Ogg;
    TheoraVideoClip(TheoraVideoManager* manager, TheoraDataSource* source, int outputMode, int precache,
                    bool pow2Stride);
    bool open(std::string& error);
    bool scanPages();
    bool readHeaders();

    // Worker side.
    bool needsWork();
    void decodeStep();
    void restartAt(long frame);
    bool nextPacket();
    void convert(TheoraVideoFrame& frame, int mode) const;

    TheoraVideoManager* mManager;
    std::unique_ptr<TheoraDataSource> mSource;
    std::unique_ptr<Ogg> mOgg;
    std::string mName;
    int mWidth = 0, mHeight = 0, mStride = 0;
    int mFpsNum = 0, mFpsDen = 1;
    int mNumFrames = 0;
    float mDuration = 0.0f;
    int mPrecache;
    bool mPow2Stride;

    TheoraTimer mTimer;
    std::atomic<bool> mAutoRestart{false};
    std::atomic<int> mOutputMode;
    std::atomic<bool> mBusy{false};       // a worker is decoding this clip
    std::atomic<bool> mHoldWorker{false}; // keeps workers away meanwhile
    std::atomic<long> mDecodedFrames{0};

    std::mutex mLock; // guards everything below
    std::deque<std::unique_ptr<TheoraVideoFrame>> mQueue;
    std::vector<std::unique_ptr<TheoraVideoFrame>> mPool;
    long mSeekFrame = -1; // requested by seek, taken by the worker
    int mSeekPass = 0;
    unsigned mGeneration = 0;

    // Worker state (only the worker that holds mBusy touches it).
    long mNextFrame = 0;
    long mShowFrom = 0;
    int mPass = 0;
    std::atomic<bool> mEnded{false};
    std::atomic<bool> mDead{false}; // ended for good: a pass without frames
    long mFramesThisPass = 0;
};
