#pragma once
// The three decoders behind OpenPcmStream; each takes an open file.

#include "sexy/FileHooks.h"
#include "sexy/SoundDecoder.h"

#include <memory>
#include <string>

namespace Sexy::detail {

std::unique_ptr<PcmStream> OpenWav(HookedFile file, std::string& error);
std::unique_ptr<PcmStream> OpenVorbis(HookedFile file, std::string& error);
std::unique_ptr<PcmStream> OpenMp3(HookedFile file, std::string& error);

// Highest channel count a file may declare; only the first two are kept.
constexpr int kMaxFileChannels = 8;
constexpr int kMaxFileRate = 768000;

// Copies `frames` frames of `from` channels into 1 or 2 output channels.
inline void KeepFirstTwoChannels(const int16_t* in, int from, int16_t* out, long frames) {
    const int to = from < 2 ? from : 2;
    for (long f = 0; f < frames; ++f)
        for (int c = 0; c < to; ++c) out[f * to + c] = in[f * from + c];
}

} // namespace Sexy::detail
