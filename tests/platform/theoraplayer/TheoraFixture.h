/*
 * Builds small Ogg Theora videos in memory, so the tests need no media files. EncodeTheora turns
 * each colour into one flat frame, collects the encoder's packets as separate Ogg pages and joins
 * them into a file, with a Vorbis tone interleaved on request. Palette supplies colours that can
 * be told apart after decoding, and WaitFor lets a test poll for work done on another thread.
 */
#pragma once
// Theora fixtures encoded at test time: each frame one flat colour.

#include "../popcap/sound/SoundTestUtil.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace videotest {

struct Rgb { int r, g, b; };

// BT.601 limited range.
inline void RgbToYuv(Rgb c, uint8_t& y, uint8_t& u, uint8_t& v) {
    // White gives 16 + 219 = 235 and black gives 16. For any grey the chroma weights cancel out
    // and both u and v are 128.
    y = uint8_t(std::lround(16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255));
    u = uint8_t(std::lround(128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255));
    v = uint8_t(std::lround(128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255));
}

inline std::vector<Rgb> Palette(int n) {
    static const Rgb base[] = {{200, 30, 30},  {30, 200, 30},  {30, 30, 200},  {200, 200, 30},
                               {30, 200, 200}, {200, 30, 200}, {128, 128, 128}, {240, 240, 240},
                               {20, 20, 20},   {250, 120, 10}};
    std::vector<Rgb> out;
    for (int i = 0; i < n; ++i) {
        Rgb c = base[i % 10];
        // Index 10 starts again from {200, 30, 30} and becomes {120, 15, 15}.
        if (i >= 10) c = {c.r / 2 + 20 * (i / 10), c.g / 2, c.b / 2}; // still distinct
        out.push_back(c);
    }
    return out;
}

struct Options {
    int width = 32, height = 32;
    int fpsNum = 10, fpsDen = 1;
    int keyEvery = 4;
    bool withVorbis = false;
    int noise = 0; // +- luma noise, so that frames are large and span pages
};

using Pages = std::vector<std::string>;

// Copies header and body, because the pointers in an ogg_page refer to libogg's own buffers, which
// later calls reuse.
inline std::string PageBytes(const ogg_page& og) {
    return std::string(reinterpret_cast<const char*>(og.header), size_t(og.header_len)) +
           std::string(reinterpret_cast<const char*>(og.body), size_t(og.body_len));
}

inline Pages SplitPages(const std::string& bytes) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The buffer belongs to the sync state: fill it, report the byte count with ogg_sync_wrote,
    // and leave the freeing to ogg_sync_clear.
    char* buf = ogg_sync_buffer(&sync, long(bytes.size()));
    std::memcpy(buf, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, long(bytes.size()));
    Pages pages;
    ogg_page og;
    while (ogg_sync_pageout(&sync, &og) == 1) pages.push_back(PageBytes(og));
    ogg_sync_clear(&sync);
    return pages;
}

// An Ogg Theora file: one page per packet, so every frame's page carries its granule.
inline std::vector<uint8_t> EncodeTheora(const std::vector<Rgb>& colours, const Options& o = {}) {
    th_info ti;
    th_info_init(&ti);
    // Theora codes whole 16 pixel blocks, so the frame size is rounded up, 50 to 64 for example,
    // while the picture size keeps the real dimensions.
    ti.frame_width = uint32_t((o.width + 15) & ~15);
    ti.frame_height = uint32_t((o.height + 15) & ~15);
    ti.pic_width = uint32_t(o.width);
    ti.pic_height = uint32_t(o.height);
    ti.fps_numerator = uint32_t(o.fpsNum);
    ti.fps_denominator = uint32_t(o.fpsDen);
    ti.aspect_numerator = ti.aspect_denominator = 1;
    ti.colorspace = TH_CS_UNSPECIFIED;
    ti.pixel_fmt = TH_PF_420;
    ti.quality = 63;
    // The low 6 bits of a granule position count the frames since the last keyframe, so keyframes
    // can be at most 64 frames apart.
    ti.keyframe_granule_shift = 6;
    th_enc_ctx* enc = th_encode_alloc(&ti);
    // A copy, because the control call takes a writable pointer and may store the value it really
    // used.
    int keyEvery = o.keyEvery;
    th_encode_ctl(enc, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &keyEvery, sizeof keyEvery);
    th_comment tc;
    th_comment_init(&tc);
    ogg_stream_state os;
    ogg_stream_init(&os, 99);
    Pages headers, frames;
    ogg_packet op;
    ogg_page og;
    // All header packets must be taken out before the first frame goes in. Flushing after each
    // packet forces a page even when it is far from full.
    while (th_encode_flushheader(enc, &tc, &op) > 0) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_flush(&os, &og)) headers.push_back(PageBytes(og));
    }
    const int fw = int(ti.frame_width), fh = int(ti.frame_height);
    // In 4:2:0 the chroma planes have half the width and half the height, hence a quarter of the
    // size.
    std::vector<uint8_t> Y(size_t(fw * fh)), U(size_t(fw * fh / 4)), V(size_t(fw * fh / 4));
    for (size_t i = 0; i < colours.size(); ++i) {
        uint8_t y, u, v;
        RgbToYuv(colours[i], y, u, v);
        std::fill(Y.begin(), Y.end(), y);
        if (o.noise) {
            // Seeded from the frame index, so the noise differs between frames but is the same in
            // every run.
            uint32_t seed = uint32_t(i) * 2654435761u + 1;
            for (auto& p : Y) {
                seed = seed * 1664525u + 1013904223u;
                // With noise 5 the top byte modulo 11 gives 0 to 10, and subtracting 5 gives -5 to
                // 5. The clamp keeps the result within the limited luma range.
                p = uint8_t(std::clamp(int(y) + int(seed >> 24) % (2 * o.noise + 1) - o.noise, 16, 235));
            }
        }
        std::fill(U.begin(), U.end(), u);
        std::fill(V.begin(), V.end(), v);
        th_ycbcr_buffer buf;
        buf[0] = {fw, fh, fw, Y.data()};
        buf[1] = {fw / 2, fh / 2, fw / 2, U.data()};
        buf[2] = {fw / 2, fh / 2, fw / 2, V.data()};
        th_encode_ycbcr_in(enc, buf);
        // The flag is true for the last colour only and lets the encoder mark the end of the
        // stream on its final packet.
        while (th_encode_packetout(enc, i + 1 == colours.size(), &op) > 0) {
            ogg_stream_packetin(&os, &op);
            while (ogg_stream_flush(&os, &og)) frames.push_back(PageBytes(og));
        }
    }
    ogg_stream_clear(&os);
    th_comment_clear(&tc);
    th_encode_free(enc);
    th_info_clear(&ti);

    Pages audio;
    if (o.withVorbis)
        audio = SplitPages(soundtest::OggBytes(soundtest::Sine(440, 0.5, 22050), 22050, 1));
    // Every first page comes first, then the other headers, then data interleaved.
    std::string out = headers[0];
    size_t a = 0;
    if (!audio.empty()) out += audio[a++];
    for (size_t i = 1; i < headers.size(); ++i) out += headers[i];
    // Puts at most audio pages 1 and 2 ahead of the first frame; page 0 is already written.
    for (; a < audio.size() && a < 3; ++a) out += audio[a];
    // Alternates one video and one audio page, and when one side runs out the other continues
    // alone.
    for (size_t i = 0; i < frames.size() || a < audio.size(); ++i) {
        if (i < frames.size()) out += frames[i];
        if (a < audio.size()) out += audio[a++];
    }
    return std::vector<uint8_t>(out.begin(), out.end());
}

template <class Cond>
bool WaitFor(Cond cond, int ms = 5000) {
    for (int i = 0; i < ms; ++i) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last check for a condition that came true during the final sleep; with ms = 0 it is the
    // only check.
    return cond();
}

} // namespace videotest
