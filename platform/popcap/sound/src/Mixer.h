#pragma once
// The software mixer behind the sound manager and the music interface.
// Everything in it is guarded by one mutex that the audio callback holds
// while it mixes a block and the main thread holds only to change a few
// fields; music data arrives through lock-free rings filled by a worker.

#include "sexy/SoundDecoder.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Sexy::detail {

// A level that moves by `speed` per sound step (10 ms of output) towards 0
// or 1. Inside a step the gain ramps linearly from `from` to `to`.
struct Fade {
    double level = 1.0, from = 1.0, to = 1.0, speed = 0.0;
    int dir = 0;                 // -1 out, +1 in, 0 still
    bool stopAtSilence = false;

    void hold(double value) {
        level = from = to = value;
        dir = 0;
        stopAtSilence = false;
    }
    void fadeIn(double perStep);
    void fadeOut(double perStep, bool stop);
    void beginStep();
    // True when the fade has reached silence and asked to stop.
    bool endStep();
};

// Left and right gains of a pan in hundredths of a decibel (-10000..10000).
void PanGains(int pan, float& left, float& right);

struct Voice {
    bool allocated = false;
    bool playing = false;
    bool looping = false;
    std::shared_ptr<const PcmBuffer> data;
    uint64_t pos = 0; // source frames, 32.32 fixed point
    float baseVolume = 1.0f;
    float volume = 1.0f;
    int basePan = 0;
    int pan = 0;
    Fade fade;
};

// Single-producer single-consumer ring of interleaved 16-bit frames.
class FrameRing {
public:
    FrameRing(size_t minFrames, int channels);
    int channels() const { return mChannels; }
    size_t capacity() const { return mMask + 1; }
    size_t available() const { return size_t(mWrite.load(std::memory_order_acquire) - mRead.load(std::memory_order_relaxed)); }
    size_t space() const { return capacity() - size_t(mWrite.load(std::memory_order_relaxed) - mRead.load(std::memory_order_acquire)); }
    void push(const int16_t* frames, size_t count); // writer; count <= space()
    bool pop(int16_t* frame);                        // reader: one frame
private:
    std::vector<int16_t> mData;
    size_t mMask;
    int mChannels;
    std::atomic<uint64_t> mWrite{0}, mRead{0};
};

// One playing song: a decoder on the worker side, a ring between, and the
// mixer's resampling state on the other side.
class MusicStream {
public:
    MusicStream(std::unique_ptr<PcmStream> decoder, bool loop, double startSeconds);

    // Worker side: decodes while the ring has room, at most about the frames
    // given. True when it did work.
    bool fill(size_t most = SIZE_MAX);
    bool decodeEnded() const { return mDecodeEnded.load(std::memory_order_acquire); }
    void setLooping(bool loop) { mLoop.store(loop); }
    bool looping() const { return mLoop.load(); }

    // Seconds into the song of the frame the mixer reaches next.
    double position() const;
    int rate() const { return mRate; }

    // Mixer side, under the mixer lock.
    bool playing = true;
    bool drained = false; // ended by running out of data
    float volume = 1.0f;
    Fade fade;
    bool nextFrame(int16_t* frame); // false when the ring is empty
    int16_t a[2] = {0, 0}, b[2] = {0, 0};
    uint64_t frac = 0;
    bool primed = false;

private:
    std::unique_ptr<PcmStream> mDecoder;
    FrameRing mRing;
    std::atomic<bool> mLoop;
    std::atomic<bool> mDecodeEnded{false};
    std::atomic<uint64_t> mConsumed{0};
    long long mStartFrame;
    long long mLength;
    int mRate;
    int mChannels;
    bool mJustRewound = false;
    std::vector<int16_t> mScratch;
};

class Mixer {
public:
    static constexpr int kVoices = 64;

    explicit Mixer(int rate);
    int rate() const { return mRate; }
    int stepFrames() const { return mStepFrames; }
    std::mutex& mutex() { return mMutex; }

    // All below need the mutex held by the caller, except render.
    Voice& voice(int index) { return mVoices[size_t(index)]; }
    int allocateVoice(std::shared_ptr<const PcmBuffer> data, float baseVolume, int basePan);
    // Frees a voice; hands its data back so it is dropped outside the lock.
    std::shared_ptr<const PcmBuffer> freeVoice(int index);
    std::vector<std::shared_ptr<MusicStream>>& streams() { return mStreams; }
    float sfxVolume = 1.0f;
    float musicVolume = 1.0f;
    // Without a real device the mixer may wait for music data.
    bool waitForStreams = false;

    // Mixes signed 16-bit stereo frames; takes the mutex.
    void render(int16_t* out, int frames);
    uint64_t framesRendered() const { return mFramesRendered.load(); }

private:
    void beginStep();
    void endStep();
    void mixVoice(Voice& v, int n);
    void mixStream(MusicStream& s, int n);
    float stepGain(const Fade& f, int i) const;

    std::mutex mMutex;
    int mRate;
    int mStepFrames;
    int mStepPhase = 0;
    std::vector<Voice> mVoices;
    std::vector<std::shared_ptr<MusicStream>> mStreams;
    std::vector<float> mAcc;
    std::atomic<uint64_t> mFramesRendered{0};
};

} // namespace Sexy::detail
