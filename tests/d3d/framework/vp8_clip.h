#pragma once
// Test clips encoded with libvpx into IVF bytes.

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace vp8clip {

// The luma of frame i of the test clips: a grey per frame.
inline int luma_of(int frame) { return 40 + 15 * frame; }

struct Clip {
    int width = 64;
    int height = 64;
    int frames = 10;
    std::uint32_t rate = 30;
    std::uint32_t scale = 1;
    // The header's frame count; -1 writes the number of frames.
    int count = -1;
    // Time stamps of 33 ms per frame instead of frame numbers.
    bool ms_stamps = false;
    int (*luma)(int) = luma_of;
    // A pattern over the grey, moving each frame, instead of a flat grey.
    bool textured = false;
};

inline void put16(std::string& s, unsigned v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

inline void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// Encodes a clip of uniform frames into IVF bytes.
inline std::string encode(const Clip& clip) {
    vpx_codec_enc_cfg_t cfg;
    vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &cfg, 0);
    cfg.g_w = unsigned(clip.width);
    cfg.g_h = unsigned(clip.height);
    cfg.g_timebase = {1, 30};
    cfg.rc_target_bitrate = 2000;
    cfg.rc_min_quantizer = 0;
    cfg.rc_max_quantizer = 8;
    cfg.g_lag_in_frames = 0;
    vpx_codec_ctx_t codec;
    if (vpx_codec_enc_init(&codec, vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK) return {};
    vpx_image_t img;
    vpx_img_alloc(&img, VPX_IMG_FMT_I420, unsigned(clip.width), unsigned(clip.height), 1);
    std::string frames;
    auto collect = [&] {
        vpx_codec_iter_t it = nullptr;
        while (const vpx_codec_cx_pkt_t* pkt = vpx_codec_get_cx_data(&codec, &it)) {
            if (pkt->kind != VPX_CODEC_CX_FRAME_PKT) continue;
            const std::uint64_t n = std::uint64_t(pkt->data.frame.pts);
            const std::uint64_t stamp = clip.ms_stamps ? n * 33 : n;
            put32(frames, std::uint32_t(pkt->data.frame.sz));
            put32(frames, std::uint32_t(stamp));
            put32(frames, std::uint32_t(stamp >> 32));
            frames.append(static_cast<const char*>(pkt->data.frame.buf), pkt->data.frame.sz);
        }
    };
    for (int i = 0; i < clip.frames; ++i) {
        for (unsigned y = 0; y < img.d_h; ++y) {
            std::uint8_t* row = img.planes[0] + y * img.stride[0];
            std::memset(row, clip.luma(i), img.d_w);
            if (clip.textured)
                for (unsigned x = 0; x < img.d_w; ++x) row[x] = std::uint8_t(clip.luma(i) + ((x * 3 + y * 5 + unsigned(i) * 7) & 63));
        }
        for (unsigned y = 0; y < (img.d_h + 1) / 2; ++y) {
            std::memset(img.planes[1] + y * img.stride[1], 128, (img.d_w + 1) / 2);
            std::memset(img.planes[2] + y * img.stride[2], 128, (img.d_w + 1) / 2);
        }
        vpx_codec_encode(&codec, &img, i, 1, VPX_EFLAG_FORCE_KF, VPX_DL_GOOD_QUALITY);
        collect();
    }
    vpx_codec_encode(&codec, nullptr, -1, 1, 0, VPX_DL_GOOD_QUALITY);
    collect();
    vpx_img_free(&img);
    vpx_codec_destroy(&codec);
    std::string out = "DKIF";
    put16(out, 0);
    put16(out, 32);
    out += "VP80";
    put16(out, unsigned(clip.width));
    put16(out, unsigned(clip.height));
    put32(out, clip.rate);
    put32(out, clip.scale);
    put32(out, std::uint32_t(clip.count < 0 ? clip.frames : clip.count));
    put32(out, 0);
    return out + frames;
}

} // namespace vp8clip
