/*
 * Builds the input of the sound tests and measures their output. Sine makes interleaved float
 * samples, WavBytes or OggBytes turns them into a file image in memory, and WriteFile puts that
 * into a ScratchDir, which deletes it when it goes out of scope. ManualDevice and Render replace
 * the sound card: audio time advances by exactly what a test renders. The measuring functions take
 * the interleaved 16-bit stereo that Render returns, so they count in frames of two samples.
 */
#pragma once
// Helpers for the sound tests: files written to a scratch folder, tones,
// a device rendered by hand, and level and pitch measurements.

#include "sexy/AudioDevice.h"
#include "sexy/SoundDecoder.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace soundtest {

namespace fs = std::filesystem;

// A fresh folder under the system temp folder, removed at the end.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device rd;
        // Two random numbers make the name, so test programs running side by side do not share a
        // folder.
        mPath = fs::temp_directory_path() / ("bv_sound_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(mPath);
    }
    ~ScratchDir() {
        // With an error code, remove_all reports failure without throwing; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(mPath, ec);
    }
    std::string file(const std::string& name) const { return (mPath / name).string(); }
    const fs::path& path() const { return mPath; }

private:
    fs::path mPath;
};

// Low byte first, as WAV needs on any machine: 0x1234 is written as 34 12.
inline void put16(std::string& s, uint16_t v) { s += char(v & 0xff); s += char(v >> 8); }
inline void put32(std::string& s, uint32_t v) { put16(s, uint16_t(v)); put16(s, uint16_t(v >> 16)); }

// A PCM WAV file image. `samples` are in -1..1, interleaved.
inline std::string WavBytes(const std::vector<float>& samples, int rate, int channels, int bits) {
    std::string data;
    for (float x : samples) {
        // Clamped before scaling, since 1.2 x 32767 would not fit in 16 bits and would wrap to a
        // negative sample.
        float c = std::fmax(-1.0f, std::fmin(1.0f, x));
        if (bits == 8) {
            // 8-bit WAV samples are unsigned around 128, so -1, 0 and 1 become 1, 128 and 255.
            data += char(uint8_t(std::lrint(c * 127.0f) + 128));
        } else {
            put16(data, uint16_t(int16_t(std::lrint(c * 32767.0f))));
        }
    }
    std::string s = "RIFF";
    // The RIFF size leaves out its own 8 bytes of tag and length. The 36 are "WAVE" (4), the fmt
    // chunk (8 + 16) and the header of the data chunk (8).
    put32(s, uint32_t(36 + data.size()));
    s += "WAVEfmt ";
    put32(s, 16);
    // Format 1 is uncompressed PCM.
    put16(s, 1);
    put16(s, uint16_t(channels));
    put32(s, uint32_t(rate));
    // Bytes per second, then bytes per frame: 16-bit stereo at 44100 Hz gives 176400 and 4.
    put32(s, uint32_t(rate * channels * bits / 8));
    put16(s, uint16_t(channels * bits / 8));
    put16(s, uint16_t(bits));
    s += "data";
    put32(s, uint32_t(data.size()));
    return s + data;
}

inline std::vector<float> Sine(double hz, double seconds, int rate, int channels = 1, float amp = 1.0f) {
    // Rounded, because a product such as 0.3 x 44100 may fall just under the whole number and
    // truncation would lose a frame.
    const size_t frames = size_t(std::lround(seconds * rate));
    std::vector<float> out(frames * size_t(channels));
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out[f * channels + c] = amp * float(std::sin(2.0 * M_PI * hz * double(f) / rate));
    return out;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the function returns. Binary mode keeps newline bytes as they are.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// One page that begins a stream of the serial number with a packet that
// claims to be a Vorbis identification header and is not one.
inline std::string BrokenVorbisLinkPage(int serial) {
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    static const unsigned char junk[] = "\x01vorbis broken";
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(junk);
    // Leaves out the string's closing zero. The 14 bytes start like an identification header, but
    // letters stand where the version number 0 belongs.
    packet.bytes = long(sizeof junk - 1);
    packet.b_o_s = 1;
    ogg_stream_packetin(&os, &packet);
    std::string out;
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) {
        // The page points into memory owned by the stream state, so it is copied before the next
        // call or the clear.
        out.append(reinterpret_cast<char*>(og.header), size_t(og.header_len));
        out.append(reinterpret_cast<char*>(og.body), size_t(og.body_len));
    }
    ogg_stream_clear(&os);
    return out;
}

// Encodes samples (-1..1, interleaved) as Ogg Vorbis with libvorbisenc.
inline std::string OggBytes(const std::vector<float>& samples, int rate, int channels) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, channels, rate, 0.4f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    std::string out;
    ogg_page og;
    // With force, queued packets are written even if they do not fill a page; without it, libogg
    // waits until it has enough for one.
    auto flush = [&](bool force) {
        while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            out.append(reinterpret_cast<char*>(og.header), size_t(og.header_len));
            out.append(reinterpret_cast<char*>(og.body), size_t(og.body_len));
        }
    };
    ogg_packet h0, h1, h2;
    vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
    ogg_stream_packetin(&os, &h0);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    // Vorbis wants the audio to begin on a new page after the three headers, hence the forced
    // flush.
    flush(true);
    const size_t frames = samples.size() / size_t(channels);
    size_t at = 0;
    for (;;) {
        // 10000 frames go in as 4096, 4096, 1808 and then 0; empty input gives 0 at once.
        const size_t n = std::min<size_t>(4096, frames - at);
        if (n == 0) {
            // A count of 0 tells the encoder that the input has ended, so it releases the blocks
            // it held back and marks the last packet.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            // libvorbis takes one array per channel, so the interleaved samples are separated
            // here.
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (size_t f = 0; f < n; ++f)
                for (int c = 0; c < channels; ++c) buf[c][f] = samples[(at + f) * channels + c];
            vorbis_analysis_wrote(&vd, int(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is asked for here, because the bitrate manager hands the packets out in
            // the loop below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flush(false);
            }
        }
        // Leaves after the draining loop, so the packets released by the end mark are still
        // written.
        if (n == 0) break;
    }
    flush(true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    // The info goes last because the encoder state refers to it.
    vorbis_info_clear(&vi);
    return out;
}

// A device without output, rendered by hand at 44.1 kHz.
inline std::shared_ptr<Sexy::AudioDevice> ManualDevice(int rate = 44100) {
    Sexy::AudioConfig config;
    // With no output nothing pulls audio from the device, so it moves on only when Render is
    // called.
    config.output = Sexy::AudioOutput::None;
    config.rate = rate;
    return Sexy::AudioDevice::Open(config);
}

inline std::vector<int16_t> Render(Sexy::AudioDevice& device, double seconds) {
    std::vector<int16_t> out(size_t(std::lround(seconds * device.Rate())) * 2);
    device.Render(out.data(), int(out.size() / 2));
    return out;
}

// RMS of one channel (0 left, 1 right) of stereo frames, in dB of full scale.
inline double RmsDb(const std::vector<int16_t>& stereo, int channel, size_t skip = 0) {
    double sum = 0;
    size_t n = 0;
    for (size_t f = skip; f < stereo.size() / 2; ++f, ++n) {
        double x = stereo[f * 2 + channel] / 32768.0;
        sum += x * x;
    }
    // 10 x log10 of the mean square equals 20 x log10 of the RMS. The floor of 1e-30 gives silence
    // -300 dB, the same as no frames, in place of minus infinity.
    return n ? 10.0 * std::log10(std::max(sum / n, 1e-30)) : -300.0;
}

inline int Peak(const std::vector<int16_t>& stereo, int channel) {
    int peak = 0;
    // Widened to int first, so that -32768 has a positive counterpart.
    for (size_t f = 0; f < stereo.size() / 2; ++f) peak = std::max(peak, std::abs(int(stereo[f * 2 + channel])));
    return peak;
}

// Frequency from rising zero crossings of one channel.
inline double ZeroCrossingHz(const std::vector<int16_t>& stereo, int channel, int rate) {
    int first = -1, last = -1, count = 0;
    for (size_t f = 1; f < stereo.size() / 2; ++f) {
        if (stereo[(f - 1) * 2 + channel] < 0 && stereo[f * 2 + channel] >= 0) {
            if (first < 0) first = int(f);
            last = int(f);
            ++count;
        }
    }
    // n crossings enclose n - 1 periods: 11 crossings over 441 frames at 44100 Hz give 10 x 44100
    // / 441 = 1000 Hz. With fewer than two there is no period to measure, so the result is 0.
    return count > 1 ? double(count - 1) * rate / double(last - first) : 0.0;
}

// Seconds of audio until the last frame above `threshold` on either channel.
inline double AudibleSeconds(const std::vector<int16_t>& stereo, int rate, int threshold = 0) {
    // Counts down from the end; testing before the decrement keeps the unsigned index from
    // wrapping at 0 and skips an empty buffer.
    for (size_t f = stereo.size() / 2; f-- > 0;)
        if (std::abs(stereo[f * 2]) > threshold || std::abs(stereo[f * 2 + 1]) > threshold)
            return double(f + 1) / rate;
    return 0.0;
}

} // namespace soundtest
