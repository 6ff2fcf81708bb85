/*
 * Converts float frames to 8-bit 4:2:0 planes and encodes them as Theora in Ogg or as VP8 in IVF.
 * open_theora and open_vp8 hand out a writer only after its start has succeeded; the caller then
 * adds the frames in order and calls finish once. The Theora writer runs one frame behind because
 * the last one must be marked, while the VP8 writer encodes at once and goes back at the end to
 * put the frame count into its header. Failures leave their reason in error_, and the destructors
 * release whatever had been started.
 */
#include "VideoWriters.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvex::video_tools {

namespace {

// Rounds to the nearest whole number and clamps, so small overshoots in the colour sums cannot
// wrap around.
unsigned char byte(float v) { return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L)); }

// Owns the handle and closes it on destruction, which covers the paths that stop early. Those
// paths ignore the result of closing; finish calls close() to get it.
struct File {
    std::FILE* f = nullptr;
    ~File() {
        if (f) std::fclose(f);
    }
    bool write(const void* data, std::size_t size) { return size == 0 || std::fwrite(data, 1, size, f) == size; }
    bool close() {
        // Buffered data may reach the disk only now, so a full disk can show up here first. The
        // handle is cleared even on failure, since it must not be closed twice.
        const bool ok = std::fclose(f) == 0;
        f = nullptr;
        return ok;
    }
};

bool open_file(File& file, const std::string& path, std::string& error) {
    file.f = std::fopen(path.c_str(), "wb");
    if (!file.f) error = "cannot write " + path;
    return file.f != nullptr;
}

// Wraps Theora packets in Ogg pages. Packets gather in stream_ and reach the file when a page
// fills up or flush() forces it out.
class TheoraWriter : public VideoWriter {
public:
    ~TheoraWriter() override {
        // start can stop at several points, so the encoder and the stream are released only if
        // they were set up.
        if (encoder_) th_encode_free(encoder_);
        if (stream_started_) ogg_stream_clear(&stream_);
        th_info_clear(&info_);
    }

    bool start(const std::string& path, int width, int height, int fps) {
        if (!open_file(file_, path, error_)) return false;
        th_info_init(&info_);
        // Theora codes whole blocks of 16 by 16, so the coded size is rounded up while the picture
        // size keeps the real one: a height of 250 is coded as 256 and shown as 250.
        info_.frame_width = unsigned((width + 15) & ~15);
        info_.frame_height = unsigned((height + 15) & ~15);
        info_.pic_width = unsigned(width);
        info_.pic_height = unsigned(height);
        info_.fps_numerator = unsigned(fps);
        info_.fps_denominator = 1;
        info_.aspect_numerator = info_.aspect_denominator = 1;
        info_.colorspace = TH_CS_UNSPECIFIED;
        info_.pixel_fmt = TH_PF_420;
        info_.quality = 48;
        // Six bits of the granule position count the frames since the last key frame. That covers
        // the interval set below, as the description allows at most 60 frames a second.
        info_.keyframe_granule_shift = 6;
        encoder_ = th_encode_alloc(&info_);
        if (!encoder_) {
            error_ = "the Theora encoder refused the video's format";
            return false;
        }
        // A key frame every second, so the player can seek in short steps.
        int every = fps;
        th_encode_ctl(encoder_, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &every, sizeof every);
        // A constant serial number keeps the output identical from run to run. The file holds a
        // single stream, so it has nothing to clash with.
        ogg_stream_init(&stream_, 0x42565631);
        stream_started_ = true;
        th_comment comment;
        th_comment_init(&comment);
        ogg_packet packet;
        bool ok = true;
        // Each call yields one header packet until none are left. These have to come out before
        // the first frame is encoded.
        for (int first = 1; ok && th_encode_flushheader(encoder_, &comment, &packet) > 0; first = 0) {
            ogg_stream_packetin(&stream_, &packet);
            // The identification header has a page of its own.
            if (first) ok = flush();
        }
        th_comment_clear(&comment);
        // Ends the page after the remaining headers, so that the video data begins on a fresh one
        // as the Ogg mapping of Theora requires.
        return ok && flush();
    }

    // Encodes the frame held from the previous call and keeps the new one. An encoding error
    // therefore shows up one call late, or in finish for the last frame. A pending width of 0
    // means that none is held yet.
    bool add(const Frame& frame) override {
        if (pending_.width && !encode(false)) return false;
        pending_ = to_yuv(frame, int(info_.frame_width), int(info_.frame_height), Plane::colour);
        return true;
    }

    bool finish() override {
        // Only now is it known that the held frame is the last. The partly filled page must be
        // flushed after it and before the file is closed.
        if (pending_.width && !encode(true)) return false;
        if (!flush()) return false;
        if (!file_.close()) {
            error_ = "cannot finish the file";
            return false;
        }
        return true;
    }

private:
    // Encodes the held frame; the last one closes the stream.
    bool encode(bool last) {
        th_ycbcr_buffer planes;
        const int w = pending_.width, h = pending_.height;
        // Each plane is given as width, height, stride and data. The pointers lead into pending_,
        // which must stay unchanged until the encoder has taken the frame; both sides are
        // multiples of 16, so the halves are exact.
        planes[0] = {w, h, w, pending_.y.data()};
        planes[1] = {w / 2, h / 2, w / 2, pending_.u.data()};
        planes[2] = {w / 2, h / 2, w / 2, pending_.v.data()};
        if (th_encode_ycbcr_in(encoder_, planes) != 0) {
            error_ = "the Theora encoder refused a frame";
            return false;
        }
        ogg_packet packet;
        // The flag makes the encoder mark its final packet as the end of the stream.
        while (th_encode_packetout(encoder_, last ? 1 : 0, &packet) > 0) {
            ogg_stream_packetin(&stream_, &packet);
            ogg_page page;
            // Gives out only pages that are full; the rest waits in stream_ for more packets or
            // for flush().
            while (ogg_stream_pageout(&stream_, &page))
                if (!write(page)) return false;
        }
        return true;
    }
    bool flush() {
        ogg_page page;
        while (ogg_stream_flush(&stream_, &page))
            if (!write(page)) return false;
        return true;
    }
    bool write(const ogg_page& page) {
        if (file_.write(page.header, std::size_t(page.header_len)) && file_.write(page.body, std::size_t(page.body_len)))
            return true;
        error_ = "cannot write the file";
        return false;
    }

    File file_;
    th_info info_{};
    th_enc_ctx* encoder_ = nullptr;
    ogg_stream_state stream_{};
    bool stream_started_ = false;
    Yuv pending_;
};

// Writes the low byte first on any machine, as IVF expects: 0x1234 becomes 34 12.
void put16(unsigned char* p, unsigned v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, unsigned v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

// Writes VP8 packets into an IVF file, each behind a 12-byte frame header. One image buffer is
// allocated in start and refilled for every frame.
class Vp8Writer : public VideoWriter {
public:
    ~Vp8Writer() override {
        if (codec_started_) vpx_codec_destroy(&codec_);
        if (image_started_) vpx_img_free(&image_);
    }

    bool start(const std::string& path, int width, int height, int fps, Plane plane) {
        width_ = width;
        height_ = height;
        fps_ = fps;
        plane_ = plane;
        if (!open_file(file_, path, error_)) return false;
        vpx_codec_enc_cfg_t config;
        if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK) {
            error_ = "no VP8 encoder";
            return false;
        }
        config.g_w = unsigned(width);
        config.g_h = unsigned(height);
        // One tick is one frame, so the frame index serves directly as the time stamp given to the
        // encoder.
        config.g_timebase = {1, fps};
        config.g_threads = 1;
        // Without look-ahead the encoder does not hold frames back to study later ones.
        config.g_lag_in_frames = 0;
        config.rc_end_usage = VPX_VBR;
        // In kilobits a second, with a floor of 200: 320 by 240 at 25 frames gives 4800, while 64
        // by 64 at 15 would give 153 and is raised to 200.
        config.rc_target_bitrate = unsigned(std::max(200, width * height * fps / 400));
        // Turns frame dropping off, so the rate control does not leave gaps in the video.
        config.rc_dropframe_thresh = 0;
        config.kf_mode = VPX_KF_AUTO;
        config.kf_max_dist = unsigned(fps);
        if (vpx_codec_enc_init(&codec_, vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK) {
            error_ = "the VP8 encoder refused the video's format";
            return false;
        }
        codec_started_ = true;
        if (!vpx_img_alloc(&image_, VPX_IMG_FMT_I420, unsigned(width), unsigned(height), 1)) {
            error_ = "no memory for a frame";
            return false;
        }
        image_started_ = true;
        // The header; its frame count is written when the file ends.
        return header(0);
    }

    bool add(const Frame& frame) override {
        const Yuv yuv = to_yuv(frame, width_, height_, plane_);
        // Copied row by row because the image's stride may be larger than its width.
        for (int y = 0; y < height_; ++y)
            std::memcpy(image_.planes[0] + y * image_.stride[0], &yuv.y[std::size_t(y * width_)], std::size_t(width_));
        // The chroma offsets y * width_ / 2 hit the start of a row only for even widths, which
        // read_description enforces.
        for (int y = 0; y < height_ / 2; ++y) {
            std::memcpy(image_.planes[1] + y * image_.stride[1], &yuv.u[std::size_t(y * width_ / 2)],
                        std::size_t(width_ / 2));
            std::memcpy(image_.planes[2] + y * image_.stride[2], &yuv.v[std::size_t(y * width_ / 2)],
                        std::size_t(width_ / 2));
        }
        return encode(&image_, frames_in_++);
    }

    bool finish() override {
        // A null image tells the encoder that no more frames come and collects what it still
        // holds. This must precede the header, whose count includes those packets.
        if (!encode(nullptr, -1)) return false;
        // The header has a fixed size, so writing it again at the start replaces the first one and
        // leaves the frames untouched.
        if (std::fseek(file_.f, 0, SEEK_SET) != 0 || !header(unsigned(frames_out_)) || !file_.close()) {
            error_ = "cannot finish the file";
            return false;
        }
        return true;
    }

private:
    bool header(unsigned frames) {
        // The bytes not set below stay zero, including the last four, which carry nothing.
        unsigned char h[32] = {'D', 'K', 'I', 'F'};
        put16(h + 4, 0);
        put16(h + 6, 32);
        std::memcpy(h + 8, "VP80", 4);
        put16(h + 12, unsigned(width_));
        put16(h + 14, unsigned(height_));
        put32(h + 16, 1000); // time stamps in milliseconds
        put32(h + 20, 1);
        put32(h + 24, frames);
        if (file_.write(h, sizeof h)) return true;
        error_ = "cannot write the file";
        return false;
    }
    bool encode(vpx_image_t* image, long long pts) {
        if (vpx_codec_encode(&codec_, image, image ? pts : 0, 1, 0, VPX_DL_GOOD_QUALITY) != VPX_CODEC_OK) {
            error_ = std::string("the VP8 encoder failed: ") + vpx_codec_error(&codec_);
            return false;
        }
        vpx_codec_iter_t iterator = nullptr;
        while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&codec_, &iterator)) {
            // The encoder can also return packets of other kinds, such as statistics, which do not
            // belong in the file.
            if (packet->kind != VPX_CODEC_CX_FRAME_PKT) continue;
            // Computed from the index each time, so rounding does not add up: at 30 frames a
            // second, frame 1 is at 33 ms and frame 30 at exactly 1000.
            const unsigned long long ms = (unsigned long long)(packet->data.frame.pts) * 1000ull / unsigned(fps_);
            unsigned char h[12];
            put32(h, unsigned(packet->data.frame.sz));
            put32(h + 4, unsigned(ms & 0xFFFFFFFFu));
            put32(h + 8, unsigned(ms >> 32));
            if (!file_.write(h, sizeof h) || !file_.write(packet->data.frame.buf, packet->data.frame.sz)) {
                error_ = "cannot write the file";
                return false;
            }
            ++frames_out_;
        }
        return true;
    }

    File file_;
    int width_ = 0, height_ = 0, fps_ = 25;
    Plane plane_ = Plane::colour;
    vpx_codec_ctx_t codec_{};
    bool codec_started_ = false;
    vpx_image_t image_{};
    bool image_started_ = false;
    long long frames_in_ = 0;
    int frames_out_ = 0;
};

} // namespace

// Colour is taken as premultiplied and alpha is ignored in the colour plane, so a clear pixel
// becomes black. White gives a luma of 235 and black 16.
Yuv to_yuv(const Frame& frame, int width, int height, Plane plane) {
    Yuv out;
    out.width = width;
    out.height = height;
    out.y.resize(std::size_t(width) * std::size_t(height));
    out.u.resize(std::size_t(width / 2) * std::size_t(height / 2));
    out.v.resize(out.u.size());
    // Chroma is kept as floats at full size first, so that it is rounded only once, after
    // averaging.
    std::vector<float> cb(out.y.size()), cr(out.y.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Pixels beyond the frame repeat its last column and row, which fills the padding of
            // the Theora size without a hard edge.
            const int sx = std::min(x, frame.width - 1), sy = std::min(y, frame.height - 1);
            const float* p = &frame.rgba[(std::size_t(sy) * std::size_t(frame.width) + std::size_t(sx)) * 4];
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            if (plane == Plane::alpha) {
                // Half alpha gives 125.5, stored as 126. Chroma stays at its neutral 128, so the
                // mask is grey.
                out.y[i] = byte(16.0f + 219.0f * p[3]);
                cb[i] = cr[i] = 128;
                continue;
            }
            const float r = p[0] * 255.0f, g = p[1] * 255.0f, b = p[2] * 255.0f;
            out.y[i] = byte(16.0f + (65.738f * r + 129.057f * g + 25.064f * b) / 256.0f);
            cb[i] = 128.0f + (-37.945f * r - 74.494f * g + 112.439f * b) / 256.0f;
            cr[i] = 128.0f + (112.439f * r - 94.154f * g - 18.285f * b) / 256.0f;
        }
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            // a is the upper left pixel of a 2 by 2 block and b the one below it; each chroma
            // sample is the mean of the four.
            const std::size_t a = std::size_t(2 * y) * std::size_t(width) + std::size_t(2 * x), b = a + std::size_t(width);
            const std::size_t o = std::size_t(y) * std::size_t(width / 2) + std::size_t(x);
            out.u[o] = byte((cb[a] + cb[a + 1] + cb[b] + cb[b + 1]) / 4);
            out.v[o] = byte((cr[a] + cr[a + 1] + cr[b] + cr[b + 1]) / 4);
        }
    return out;
}

// The reason is copied out before the failed writer is destroyed, which also closes its file.
std::unique_ptr<VideoWriter> open_theora(const std::string& path, int width, int height, int fps, std::string& error) {
    auto writer = std::make_unique<TheoraWriter>();
    if (writer->start(path, width, height, fps)) return writer;
    error = writer->error();
    return nullptr;
}

std::unique_ptr<VideoWriter> open_vp8(const std::string& path, int width, int height, int fps, Plane plane,
                                      std::string& error) {
    auto writer = std::make_unique<Vp8Writer>();
    if (writer->start(path, width, height, fps, plane)) return writer;
    error = writer->error();
    return nullptr;
}

} // namespace orvex::video_tools
