#pragma once
// The audio output shared by the sound manager and the music interface: an
// SDL2 device when one opens, else a null sink that advances with a clock,
// or no output at all for programs that render the mix themselves.
//
// The application opens one device and hands it to both its SoundManager
// and its MusicInterface, so both mix into one stream:
//     auto device = Sexy::AudioDevice::Open();
//     Sexy::SoundManager sounds(device);
//     Sexy::MusicInterface music(device);

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Sexy {

namespace detail { class Mixer; }

enum class AudioOutput {
    Automatic, // SDL, falling back to the null sink
    Sdl,       // SDL only; Open fails when no device opens
    Null,      // no device; the mix advances with the clock on Pump
    None,      // no device; the owner calls Render
};

struct AudioConfig {
    AudioOutput output = AudioOutput::Automatic;
    int rate = 44100;
    int bufferFrames = 1024;
    // Seconds for the null sink; a steady clock when empty.
    std::function<double()> clock;
};

inline AudioConfig NullSinkConfig() {
    AudioConfig config;
    config.output = AudioOutput::Null;
    return config;
}

// Keeps ALSA from printing its errors on standard error (Open does it before
// it asks SDL for a device).
void QuietAlsaErrors();

class AudioDevice {
public:
    // Null only when AudioOutput::Sdl was asked for and no device opened.
    static std::shared_ptr<AudioDevice> Open(const AudioConfig& config = {});
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    int Rate() const;
    AudioOutput Output() const { return mOutput; }
    // SDL's driver name, "null" or "none".
    const std::string& DriverName() const { return mDriver; }

    // Mixes frames of signed 16-bit stereo into out. For AudioOutput::None
    // (and tests); a device that plays through SDL must not be rendered by hand.
    void Render(int16_t* out, int frames);
    // Null sink: mixes (and drops) everything due by the clock. Else nothing.
    void Pump();

    detail::Mixer& Mixer() { return *mMixer; }

private:
    AudioDevice() = default;
    static void Callback(void* self, uint8_t* stream, int bytes);

    std::unique_ptr<detail::Mixer> mMixer;
    AudioOutput mOutput = AudioOutput::None;
    std::string mDriver = "none";
    uint32_t mSdlDevice = 0;
    std::function<double()> mClock;
    double mClockStart = 0.0;
    uint64_t mPumped = 0;
};

} // namespace Sexy
