/*
 * Mixes sound voices and music streams into 16-bit stereo. Mixer::render cuts its work into blocks
 * that never cross a 10 ms step, adds each playing voice and stream into a float buffer, then
 * clamps and rounds. Fades move once per step and ramp inside it. Music is decoded by
 * MusicStream::fill on one thread and popped from a FrameRing by the mixer, so decoding needs no
 * mixer lock. Voices and the mixer's side of a stream are guarded by the mixer mutex, which render
 * takes itself and other callers must hold.
 */
#include "Mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace Sexy::detail {
namespace {

constexpr double kSilence = 1e-6;
constexpr int kBlock = 512;
constexpr float kSampleScale = 1.0f / 32768.0f;

} // namespace

// Starts again from silence whatever the level was; a fade that should rise from its present level
// has to set dir and speed itself, as MusicInterface::Start does.
void Fade::fadeIn(double perStep) {
    level = from = to = 0.0;
    if (!(perStep > 0.0)) { // 0, below or not a number: at once
        hold(1.0);
        return;
    }
    speed = perStep;
    dir = 1;
    stopAtSilence = false;
}

void Fade::fadeOut(double perStep, bool stop) {
    from = to = level;
    stopAtSilence = stop;
    if (!(perStep > 0.0)) { // 0, below or not a number: at once
        level = from = to = 0.0;
        // The direction stays outward though the level is already 0: endStep reports a stop only
        // for a moving fade, so the next step can still end the sound.
        dir = -1;
        speed = 1.0;
        return;
    }
    speed = perStep;
    dir = -1;
}

void Fade::beginStep() {
    from = level;
    // The clamp shortens the last step: a level of 0.95 with speed 0.1 ends at 1.0, not 1.05.
    to = dir == 0 ? level : std::clamp(level + dir * speed, 0.0, 1.0);
}

bool Fade::endStep() {
    level = to;
    // Repeated adding is inexact: ten steps of 0.1 end a hair below 1. The tolerance snaps such a
    // level to its goal and ends the fade.
    if (dir > 0 && level >= 1.0 - kSilence) {
        level = from = to = 1.0;
        dir = 0;
    } else if (dir < 0 && level <= kSilence) {
        level = from = to = 0.0;
        dir = 0;
        return stopAtSilence;
    }
    return false;
}

// Only the side turned away from is lowered; the other stays at full gain. A pan of 2000 is 20 dB,
// so left becomes 0.1 and right stays 1.
void PanGains(int pan, float& left, float& right) {
    pan = std::clamp(pan, -10000, 10000);
    left = pan > 0 ? float(std::pow(10.0, -pan / 2000.0)) : 1.0f;
    right = pan < 0 ? float(std::pow(10.0, pan / 2000.0)) : 1.0f;
}

FrameRing::FrameRing(size_t minFrames, int channels) : mChannels(channels) {
    // The capacity is a power of two so that a slot can be found with a mask. A request for 33075
    // frames gets 65536.
    size_t cap = 1024;
    while (cap < minFrames) cap <<= 1;
    mMask = cap - 1;
    mData.resize(cap * size_t(channels));
}

void FrameRing::push(const int16_t* frames, size_t count) {
    uint64_t w = mWrite.load(std::memory_order_relaxed);
    for (size_t i = 0; i < count; ++i) {
        size_t slot = size_t((w + i) & mMask) * mChannels;
        for (int c = 0; c < mChannels; ++c) mData[slot + c] = frames[i * mChannels + c];
    }
    // The release store comes after the samples are written, so a reader that sees the new count
    // also sees the frames.
    mWrite.store(w + count, std::memory_order_release);
}

bool FrameRing::pop(int16_t* frame) {
    uint64_t r = mRead.load(std::memory_order_relaxed);
    if (r == mWrite.load(std::memory_order_acquire)) return false;
    size_t slot = size_t(r & mMask) * mChannels;
    for (int c = 0; c < mChannels; ++c) frame[c] = mData[slot + c];
    // Only now may the writer reuse the slot, which is why the frame is copied out first.
    mRead.store(r + 1, std::memory_order_release);
    return true;
}

// The ring holds at least three quarters of a second. The initializers read from mDecoder, so it
// must stay declared ahead of the members built from it.
MusicStream::MusicStream(std::unique_ptr<PcmStream> decoder, bool loop, double startSeconds)
    : mDecoder(std::move(decoder)),
      mRing(size_t(mDecoder->rate()) * 3 / 4, mDecoder->channels()),
      mLoop(loop),
      mStartFrame((long long)(std::max(0.0, startSeconds) * mDecoder->rate())),
      mLength(mDecoder->length()),
      mRate(mDecoder->rate()),
      mChannels(mDecoder->channels()) {
    if (mStartFrame <= 0) return;
    // Past the end a looping song wraps and another one has nothing to play.
    if (mLength > 0 && mStartFrame >= mLength) {
        if (!mLoop.load()) {
            mDecodeEnded.store(true);
            return;
        }
        mStartFrame %= mLength;
    }
    // If the seek fails the song plays from its beginning, and the start frame is reset so that
    // position() agrees.
    if (!mDecoder->seek(double(mStartFrame) / mRate)) mStartFrame = 0;
}

// Room for a whole chunk is checked before each read, so push never overruns the ring. The limit
// is counted in whole chunks: a request for 4410 frames allows three, up to 6144 frames. Only one
// thread may be in here at a time, as the ring has a single producer.
bool MusicStream::fill(size_t most) {
    if (decodeEnded()) return false;
    const long chunk = 2048;
    bool worked = false;
    mScratch.resize(size_t(chunk) * mChannels);
    for (size_t done = 0; done < most && mRing.space() >= size_t(chunk); done += size_t(chunk)) {
        long got = mDecoder->read(mScratch.data(), chunk);
        if (got < 0) { // damaged data ends the song
            mDecodeEnded.store(true, std::memory_order_release);
            break;
        }
        if (got == 0) {
            // A loop that yields nothing right after rewinding would spin.
            if (mLoop.load() && !mJustRewound && mDecoder->seek(0.0)) {
                mJustRewound = true;
                continue;
            }
            mDecodeEnded.store(true, std::memory_order_release);
            break;
        }
        mJustRewound = false;
        mRing.push(mScratch.data(), size_t(got));
        worked = true;
    }
    return worked;
}

bool MusicStream::nextFrame(int16_t* frame) {
    int16_t raw[2];
    if (!mRing.pop(raw)) return false;
    frame[0] = raw[0];
    frame[1] = mChannels > 1 ? raw[1] : raw[0];
    mConsumed.fetch_add(1, std::memory_order_relaxed);
    return true;
}

double MusicStream::position() const {
    long long frame = mStartFrame + (long long)mConsumed.load(std::memory_order_relaxed);
    // The consumed count keeps growing across loops, so it is wrapped: start 1000 plus 5000
    // consumed in a song of 4000 frames gives 2000. With an unknown length it is left unwrapped.
    if (mLength > 0) frame %= mLength;
    return double(frame) / mRate;
}

Mixer::Mixer(int rate)
    : mRate(rate), mStepFrames(std::max(1, rate / 100)), mVoices(kVoices), mAcc(size_t(kBlock) * 2) {}

int Mixer::allocateVoice(std::shared_ptr<const PcmBuffer> data, float baseVolume, int basePan) {
    for (int i = 0; i < kVoices; ++i) {
        Voice& v = mVoices[size_t(i)];
        if (v.allocated) continue;
        // A full reset, so nothing of the previous user's position, pan or fade carries over.
        v = Voice{};
        v.allocated = true;
        v.data = std::move(data);
        v.baseVolume = baseVolume;
        v.basePan = basePan;
        return i;
    }
    return -1;
}

std::shared_ptr<const PcmBuffer> Mixer::freeVoice(int index) {
    Voice& v = mVoices[size_t(index)];
    std::shared_ptr<const PcmBuffer> data = std::move(v.data);
    v = Voice{};
    return data;
}

void Mixer::beginStep() {
    for (Voice& v : mVoices)
        if (v.playing) v.fade.beginStep();
    for (auto& s : mStreams)
        if (s->playing) s->fade.beginStep();
}

// A faded-out voice is rewound and made audible for its next use. A stream is only marked as not
// playing; MusicInterface::Update takes it off the list later.
void Mixer::endStep() {
    for (Voice& v : mVoices) {
        if (v.playing && v.fade.endStep()) {
            v.playing = false;
            v.pos = 0;
            v.fade.hold(1.0); // a later Play is heard again
        }
    }
    for (auto& s : mStreams)
        if (s->playing && s->fade.endStep()) s->playing = false;
}

float Mixer::stepGain(const Fade& f, int i) const {
    // The +1 makes the last frame of a step land exactly on `to`. With 441 frames and a fade from
    // 0 to 0.1, the first frame gets 0.1/441 and the last 0.1, where the next step begins.
    return float(f.from + (f.to - f.from) * double(mStepPhase + i + 1) / mStepFrames);
}

void Mixer::mixVoice(Voice& v, int n) {
    const PcmBuffer& d = *v.data;
    const uint64_t frames = d.frames();
    if (frames == 0 || d.rate <= 0) {
        v.playing = false;
        v.pos = 0;
        return;
    }
    const uint64_t end = frames << 32;
    // Source frames per output frame in 32.32 fixed point: 22050 Hz data at 44100 Hz advances by
    // half a frame, so every second output frame is interpolated.
    const uint64_t step = (uint64_t(d.rate) << 32) / uint64_t(mRate);
    float lg, rg;
    PanGains(v.basePan + v.pan, lg, rg);
    const float amp = v.baseVolume * v.volume * sfxVolume * kSampleScale;
    float g = amp * stepGain(v.fade, 0);
    const float dg = amp * float((v.fade.to - v.fade.from) / mStepFrames);
    const int16_t* s = d.samples.data();
    float* acc = mAcc.data();
    const bool stereo = d.channels == 2;
    for (int i = 0; i < n; ++i, g += dg) {
        const uint64_t idx = v.pos >> 32;
        const float frac = float(v.pos & 0xffffffffu) * (1.0f / 4294967296.0f);
        // The last frame has no successor: a loop blends into frame 0, a single play blends with
        // itself. Either way no read goes past the data.
        const uint64_t next = idx + 1 < frames ? idx + 1 : (v.looping ? 0 : idx);
        if (stereo) {
            float l = s[idx * 2] + (s[next * 2] - s[idx * 2]) * frac;
            float r = s[idx * 2 + 1] + (s[next * 2 + 1] - s[idx * 2 + 1]) * frac;
            acc[i * 2] += l * g * lg;
            acc[i * 2 + 1] += r * g * rg;
        } else {
            float x = s[idx] + (s[next] - s[idx]) * frac;
            acc[i * 2] += x * g * lg;
            acc[i * 2 + 1] += x * g * rg;
        }
        v.pos += step;
        if (v.pos >= end) {
            if (v.looping) {
                // The remainder keeps the overshoot, so a loop does not drift, and it also holds
                // when one step is longer than the whole sound.
                v.pos %= end;
            } else {
                v.playing = false;
                v.pos = 0;
                return;
            }
        }
    }
}

void Mixer::mixStream(MusicStream& s, int n) {
    const uint64_t step = (uint64_t(s.rate()) << 32) / uint64_t(mRate);
    const float amp = s.volume * musicVolume * kSampleScale;
    float g = amp * stepGain(s.fade, 0);
    const float dg = amp * float((s.fade.to - s.fade.from) / mStepFrames);
    float* acc = mAcc.data();
    bool mayWait = waitForStreams;
    auto pull = [&](int16_t* frame) {
        if (s.nextFrame(frame)) return true;
        if (!mayWait) return false;
        // Headless rendering runs faster than real time: give the worker
        // a moment to catch up rather than inserting silence. A decoder
        // that stays stuck costs this wait once per call, not per frame.
        for (int tries = 0; tries < 20000 && !s.decodeEnded(); ++tries) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (s.nextFrame(frame)) return true;
        }
        mayWait = false;
        return s.nextFrame(frame);
    };
    // Interpolation needs two neighbouring frames, so both are fetched before the first output. If
    // only one can be had, it is used for both.
    if (!s.primed) {
        if (!pull(s.a)) {
            if (s.decodeEnded()) {
                s.playing = false;
                s.drained = true;
            }
            return;
        }
        if (!pull(s.b)) {
            s.b[0] = s.a[0];
            s.b[1] = s.a[1];
        }
        s.primed = true;
    }
    for (int i = 0; i < n; ++i, g += dg) {
        const float frac = float(s.frac & 0xffffffffu) * (1.0f / 4294967296.0f);
        acc[i * 2] += (s.a[0] + (s.b[0] - s.a[0]) * frac) * g;
        acc[i * 2 + 1] += (s.a[1] + (s.b[1] - s.a[1]) * frac) * g;
        s.frac += step;
        // One output frame may pass several source frames: 96000 Hz music at 44100 Hz advances
        // about 2.18 each time.
        while (s.frac >= (uint64_t(1) << 32)) {
            s.frac -= uint64_t(1) << 32;
            s.a[0] = s.b[0];
            s.a[1] = s.b[1];
            if (!pull(s.b)) {
                if (s.decodeEnded()) {
                    s.playing = false;
                    s.drained = true;
                    return;
                }
                // Underrun: hold the last frame until data arrives; the
                // song's place waits with it, so none of it is skipped then.
                s.frac &= 0xffffffffu;
                break;
            }
        }
    }
}

void Mixer::render(int16_t* out, int frames) {
    std::lock_guard lock(mMutex);
    while (frames > 0) {
        if (mStepPhase == 0) beginStep();
        // A request for 1024 frames at 44100 Hz is cut into 441, 441 and 142. The phase of 142 is
        // kept for the next call, so fade speed does not depend on the buffer size.
        const int n = std::min({frames, mStepFrames - mStepPhase, kBlock});
        std::fill(mAcc.begin(), mAcc.begin() + size_t(n) * 2, 0.0f);
        for (Voice& v : mVoices)
            if (v.playing) mixVoice(v, n);
        for (auto& s : mStreams)
            if (s->playing) mixStream(*s, n);
        for (int i = 0; i < n * 2; ++i) {
            // Undoes kSampleScale. The clamp makes a loud sum flatten at the limit instead of
            // wrapping round to the opposite sign.
            float x = mAcc[size_t(i)] * 32768.0f;
            out[i] = int16_t(std::lrint(std::clamp(x, -32768.0f, 32767.0f)));
        }
        out += size_t(n) * 2;
        frames -= n;
        mStepPhase += n;
        mFramesRendered.fetch_add(uint64_t(n));
        if (mStepPhase == mStepFrames) {
            mStepPhase = 0;
            endStep();
        }
    }
}

} // namespace Sexy::detail
