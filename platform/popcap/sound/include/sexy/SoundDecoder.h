#pragma once
// Sound file decoding: WAV (our own reader), Ogg Vorbis and MP3, all read
// through the file hooks. Decoded sound data is signed 16-bit, interleaved,
// mono or stereo (files with more channels keep their first two).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Sexy {

struct PcmBuffer {
    int rate = 0;
    int channels = 0;              // 1 or 2
    std::vector<int16_t> samples;  // interleaved

    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
    size_t bytes() const { return samples.size() * sizeof(int16_t); }
    double seconds() const { return rate ? double(frames()) / rate : 0.0; }
};

enum class SoundFormat { Unknown, Wav, Ogg, Mp3 };

// A decoder reading one file from its start; used whole at load and
// piecewise by the music streams.
class PcmStream {
public:
    virtual ~PcmStream() = default;
    int rate() const { return mRate; }
    int channels() const { return mChannels; }
    // Reads up to `frames` interleaved frames; 0 at the end, -1 on a damaged file.
    virtual long read(int16_t* out, long frames) = 0;
    // Moves to a time in seconds from the start; false when it can't.
    virtual bool seek(double seconds) = 0;
    // Length in frames when known, else -1.
    virtual long long length() const = 0;

protected:
    int mRate = 0;
    int mChannels = 0;
};

// Which decoder a file needs, from its first bytes.
SoundFormat SniffSoundFormat(const uint8_t* head, size_t size);

// Opens a file through the hooks with the decoder its content needs. Null
// when the file is missing or not a supported sound; `error` says why.
std::unique_ptr<PcmStream> OpenPcmStream(const std::string& path, std::string* error = nullptr);

// Upper bound on one decoded sound (sound effects are decoded whole).
constexpr size_t kMaxDecodedSoundBytes = size_t(256) << 20;

// Decodes a whole file. False (with `error`) when it is missing, damaged or
// would decode to more than maxBytes.
bool DecodeSoundFile(const std::string& path, PcmBuffer& out, std::string* error = nullptr,
                     size_t maxBytes = kMaxDecodedSoundBytes);

// Where the sound layer's warnings go (damaged files and the like); stderr
// until set. Pass an empty function to restore stderr.
void SetSoundLog(std::function<void(const std::string&)> sink);
void SoundLog(const std::string& text);

} // namespace Sexy
