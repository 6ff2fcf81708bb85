#include "sexy/SoundInstance.h"

#include "Mixer.h"
#include "sexy/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace Sexy {

SoundInstance::SoundInstance(SoundManager* manager, int voice, double length)
    : mManager(manager), mVoice(voice), mLength(length) {}

void SoundInstance::Play(bool looping, bool autoRelease) {
    mManager->Device().Pump(); // the null sink catches up before the change
    auto& mixer = mManager->Device().Mixer();
    std::lock_guard lock(mixer.mutex());
    auto& v = mixer.voice(mVoice);
    v.looping = looping;
    v.playing = true;
    mAutoRelease = autoRelease;
}

void SoundInstance::Stop() {
    mManager->Device().Pump(); // the null sink catches up before the change
    auto& mixer = mManager->Device().Mixer();
    std::lock_guard lock(mixer.mutex());
    auto& v = mixer.voice(mVoice);
    v.playing = false;
    v.pos = 0;
    v.fade.hold(1.0);
}

void SoundInstance::Release() {
    mManager->Destroy(this);
}

bool SoundInstance::IsPlaying() {
    mManager->Device().Pump();
    auto& mixer = mManager->Device().Mixer();
    std::lock_guard lock(mixer.mutex());
    return mixer.voice(mVoice).playing;
}

void SoundInstance::SetVolume(double volume) {
    mManager->Device().Pump(); // the null sink catches up before the change
    mVolume = std::clamp(std::isfinite(volume) ? volume : 0.0, 0.0, 1.0);
    auto& mixer = mManager->Device().Mixer();
    std::lock_guard lock(mixer.mutex());
    mixer.voice(mVoice).volume = float(mVolume);
}

void SoundInstance::SetPan(int pan) {
    mManager->Device().Pump(); // the null sink catches up before the change
    mPan = std::clamp(pan, -10000, 10000);
    auto& mixer = mManager->Device().Mixer();
    std::lock_guard lock(mixer.mutex());
    mixer.voice(mVoice).pan = mPan;
}

void SoundInstance::FadeOut(bool stopWhenSilent, double speed) {
    mManager->Device().Pump(); // the null sink catches up before the change
    auto& mixer = mManager->Device().Mixer();
    std::lock_guard lock(mixer.mutex());
    auto& v = mixer.voice(mVoice);
    v.fade.fadeOut(speed, stopWhenSilent);
    if (stopWhenSilent && !(speed > 0.0)) {
        v.playing = false;
        v.pos = 0;
        v.fade.hold(1.0);
    }
}

void SoundInstance::FadeIn(double speed) {
    mManager->Device().Pump(); // the null sink catches up before the change
    auto& mixer = mManager->Device().Mixer();
    std::lock_guard lock(mixer.mutex());
    mixer.voice(mVoice).fade.fadeIn(speed);
}

void SoundInstance::SetPosition(double seconds) {
    mManager->Device().Pump(); // the null sink catches up before the change
    auto& mixer = mManager->Device().Mixer();
    std::lock_guard lock(mixer.mutex());
    auto& v = mixer.voice(mVoice);
    const uint64_t frames = v.data->frames();
    if (frames == 0) return;
    double frame = std::isfinite(seconds) ? std::max(0.0, seconds) * v.data->rate : 0.0;
    if (frame >= double(frames)) {
        if (v.looping) {
            frame = std::fmod(frame, double(frames));
        } else {
            v.playing = false;
            v.pos = 0;
            return;
        }
    }
    v.pos = uint64_t(frame * 4294967296.0);
}

double SoundInstance::GetPosition() {
    mManager->Device().Pump(); // the null sink catches up before the change
    auto& mixer = mManager->Device().Mixer();
    std::lock_guard lock(mixer.mutex());
    const auto& v = mixer.voice(mVoice);
    return double(v.pos >> 32) / v.data->rate;
}

double SoundInstance::GetLength() const { return mLength; }

} // namespace Sexy
