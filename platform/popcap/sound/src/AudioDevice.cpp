/*
 * Opens an audio output and feeds it from one Mixer. With SDL, the library's callback thread asks
 * for frames. With the null sink, Pump renders the frames that a clock says are due and throws
 * them away, so sounds still progress and end. Otherwise the owner draws the frames through
 * Render. All three ways end in Mixer::render, which does its own locking.
 */
#include "sexy/AudioDevice.h"

#include "Mixer.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace Sexy {

namespace {

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void QuietAlsaErrors() {
    // SDL loads the same ALSA library: looking for a device that is not
    // there then prints nothing; the owner reports a missing device itself.
    snd_lib_error_set_handler(&ignore_alsa_error);
}

std::shared_ptr<AudioDevice> AudioDevice::Open(const AudioConfig& config) {
    std::shared_ptr<AudioDevice> device(new AudioDevice());
    int rate = std::clamp(config.rate, 8000, 192000);
    if (config.output == AudioOutput::Automatic || config.output == AudioOutput::Sdl) {
        QuietAlsaErrors();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{}, have{};
            want.freq = rate;
            want.format = AUDIO_S16SYS;
            want.channels = 2;
            want.samples = Uint16(std::clamp(config.bufferFrames, 64, 8192));
            want.callback = &AudioDevice::Callback;
            want.userdata = device.get();
            // The mixer must exist before the callback can run.
            device->mMixer = std::make_unique<detail::Mixer>(rate);
            SDL_AudioDeviceID id =
                SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
            if (id != 0) {
                // SDL may grant another rate, say 48000 for a wanted 44100. It opens devices
                // paused, so the mixer can still be replaced here; after the unpause below the
                // callback may be using it.
                if (have.freq != rate) device->mMixer = std::make_unique<detail::Mixer>(have.freq);
                device->mSdlDevice = id;
                device->mOutput = AudioOutput::Sdl;
                const char* driver = SDL_GetCurrentAudioDriver();
                device->mDriver = driver ? driver : "sdl";
                SDL_PauseAudioDevice(id, 0);
                return device;
            }
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        // A caller that insists on SDL gets null on failure, while Automatic goes on to the null
        // sink.
        if (config.output == AudioOutput::Sdl) return nullptr;
    }
    device->mMixer = std::make_unique<detail::Mixer>(rate);
    if (config.output == AudioOutput::None) {
        device->mMixer->waitForStreams = true;
        return device;
    }
    device->mOutput = AudioOutput::Null;
    device->mDriver = "null";
    device->mClock = config.clock;
    if (!device->mClock) {
        device->mClock = [] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        };
    }
    device->mClockStart = device->mClock();
    device->mMixer->waitForStreams = true;
    return device;
}

AudioDevice::~AudioDevice() {
    if (mSdlDevice) {
        // Closing comes first: once it returns no callback runs, and the mixer member is destroyed
        // only after this body.
        SDL_CloseAudioDevice(mSdlDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

int AudioDevice::Rate() const { return mMixer->rate(); }

void AudioDevice::Callback(void* self, uint8_t* stream, int bytes) {
    auto* device = static_cast<AudioDevice*>(self);
    // A stereo 16-bit frame is 4 bytes, so 4096 bytes make 1024 frames.
    device->mMixer->render(reinterpret_cast<int16_t*>(stream), bytes / int(2 * sizeof(int16_t)));
}

void AudioDevice::Render(int16_t* out, int frames) {
    if (mOutput == AudioOutput::Sdl || frames <= 0) return;
    mMixer->render(out, frames);
}

void AudioDevice::Pump() {
    if (mOutput != AudioOutput::Null) return;
    const double elapsed = std::max(0.0, mClock() - mClockStart);
    // Counted from the opening, not from the last call, so rounding never adds up. Half a second
    // at 44100 makes 22050 frames due; with 20000 pumped, 2050 are rendered now.
    const uint64_t due = uint64_t(elapsed * mMixer->rate());
    if (due <= mPumped) return;
    // A clock that jumps far ahead is followed at most ten minutes at a time.
    uint64_t todo = std::min<uint64_t>(due - mPumped, uint64_t(mMixer->rate()) * 600);
    std::vector<int16_t> scratch(4096 * 2);
    mPumped += todo;
    while (todo > 0) {
        int n = int(std::min<uint64_t>(todo, 4096));
        mMixer->render(scratch.data(), n);
        todo -= uint64_t(n);
    }
    // After a jump of 700 seconds, 600 are rendered and 100 dropped, so the next call does not try
    // to make them up.
    if (due > mPumped) mPumped = due; // the rest is skipped
}

} // namespace Sexy
