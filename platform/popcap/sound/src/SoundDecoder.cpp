/*
 * Turns a sound file into 16-bit PCM samples. OpenPcmStream picks the reader from the file's first
 * bytes, not from its name, and moves the open file into it; DecodeSoundFile then pulls that
 * stream to its end into one buffer. Messages go through SoundLog to an installed sink, or to
 * stderr while there is none, with one lock guarding the sink.
 */
#include "sexy/SoundDecoder.h"

#include "Decoders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>

namespace Sexy {
namespace {

std::mutex g_log_lock;
std::function<void(const std::string&)> g_log;

} // namespace

void SetSoundLog(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(g_log_lock);
    g_log = std::move(sink);
}

void SoundLog(const std::string& text) {
    // The sink runs with this lock held, so it must not call SoundLog or SetSoundLog itself.
    std::lock_guard lock(g_log_lock);
    if (g_log)
        g_log(text);
    else
        std::cerr << "[sound] " << text << '\n';
}

SoundFormat SniffSoundFormat(const uint8_t* head, size_t size) {
    if (size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        return SoundFormat::Wav;
    if (size >= 4 && std::memcmp(head, "OggS", 4) == 0) return SoundFormat::Ogg;
    if (size >= 3 && std::memcmp(head, "ID3", 3) == 0) return SoundFormat::Mp3;
    // An MPEG frame starts with eleven set bits: FF FB passes because FB & E0 is E0. This is the
    // loosest test, so it comes last.
    if (size >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0) return SoundFormat::Mp3;
    return SoundFormat::Unknown;
}

std::unique_ptr<PcmStream> OpenPcmStream(const std::string& path, std::string* error) {
    std::string why;
    std::unique_ptr<PcmStream> stream;
    HookedFile file(path);
    if (!file.is_open()) {
        why = "missing";
    } else {
        uint8_t head[12] = {};
        size_t got = file.read(head, sizeof head);
        // Sniffing used up the first bytes; the readers expect to start at the header.
        if (!file.seek(0, SEEK_SET)) {
            why = "can't seek";
        } else {
            switch (SniffSoundFormat(head, got)) {
            case SoundFormat::Wav: stream = detail::OpenWav(std::move(file), why); break;
            case SoundFormat::Ogg: stream = detail::OpenVorbis(std::move(file), why); break;
            case SoundFormat::Mp3: stream = detail::OpenMp3(std::move(file), why); break;
            case SoundFormat::Unknown: why = "unknown sound format"; break;
            }
        }
    }
    if (!stream && error) *error = why;
    return stream;
}

bool DecodeSoundFile(const std::string& path, PcmBuffer& out, std::string* error, size_t maxBytes) {
    out = PcmBuffer{};
    std::string why;
    auto stream = OpenPcmStream(path, &why);
    if (!stream) {
        if (error) *error = why;
        return false;
    }
    const int channels = stream->channels();
    const size_t maxSamples = maxBytes / sizeof(int16_t);
    long long expected = stream->length();
    if (expected > 0 && size_t(expected) * channels <= maxSamples)
        out.samples.reserve(std::min(size_t(expected) * channels, size_t(1) << 20)); // a header may lie
    const long chunk = 16384;
    for (;;) {
        const size_t have = out.samples.size();
        // Room for a full chunk is made first and cut back after the read: in stereo 32768 samples
        // are added, and a read of 1000 frames keeps 2000 of them.
        out.samples.resize(have + size_t(chunk) * channels);
        long got = stream->read(out.samples.data() + have, chunk);
        if (got < 0) {
            if (error) *error = "damaged data";
            out = PcmBuffer{};
            return false;
        }
        out.samples.resize(have + size_t(got) * channels);
        // The real output is measured here, whatever length the stream claimed, so the buffer
        // outgrows the limit by one chunk at most.
        if (out.samples.size() > maxSamples) {
            if (error) *error = "decodes to more than the allowed size";
            out = PcmBuffer{};
            return false;
        }
        if (got == 0) break;
    }
    out.rate = stream->rate();
    out.channels = channels;
    out.samples.shrink_to_fit();
    return true;
}

} // namespace Sexy
