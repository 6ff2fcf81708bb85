/*
 * Plays VP8 video from IVF files into a memory image, with an optional second video supplying the
 * alpha channel. VP8Stream reads the container and feeds the decoder, read_frame decoding one
 * frame and copy_frame converting the latest. VP8VideoImage keeps a play position in seconds, and
 * do_update reads frames from both streams until it catches up, then copies just the last one.
 * refresh and update_frame move the position and call do_update. Reopening needs close() first,
 * because open() does not reset the count of frames done.
 */
#include "d3d/framework/VP8VideoImage.h"

#include <paklib/PakInterface.h>

#include <m/clock.h>
#include <m/log.h>

#include <vpx/vp8dx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace Sexy {

namespace {

// What a player driving the game from outside waits on.
orvex::LogChannel& video_info() {
    static orvex::LogChannel channel("videos", orvex::log_info);
    return channel;
}

constexpr std::size_t ivf_header_size = 32;
constexpr std::size_t frame_header_size = 12;

// Built byte by byte, so neither the host's byte order nor the pointer's alignment matters.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

// The alpha video of a path: "_" before the file name.
std::string alpha_path_of(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    // A path without a separator is all file name. "videos/intro.ivf" gives "videos/_intro.ivf".
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name) + "_" + path.substr(name);
}

} // namespace

// Fixed-point conversion tables with 16 fraction bits, built once. The chroma terms are in luma
// units, so the scaling of luma to full range can be done last, in clamp_table.
const YuvTables& yuv_tables() {
    static const YuvTables tables = [] {
        YuvTables t{};
        for (int i = 0; i < 256; ++i) {
            // The offset is 128 times the factor less 32768, which is one half: neutral chroma 128
            // gives 0 and other values round to nearest.
            t.vr[i] = (89858 * i - 11469056) >> 16;
            // The green terms keep their fraction, as they are added first and shifted once. The
            // rounding half sits in ug alone, so u and v of 128 sum to 32768 and shift to 0.
            t.ug[i] = 2850560 - 22014 * i;
            t.vg[i] = 5858944 - 45773 * i;
            t.ub[i] = (113618 * i - 14510336) >> 16;
        }
        // Luma plus a chroma term runs from -222 (y 0, u 0) to 475 (y 255, u 255), inside the
        // table's -227 to 481. Luma 16 maps to 0 and 235 to 255.
        for (int j = -227; j <= 481; ++j) t.clamp_table[j + 227] = std::uint8_t(std::clamp((76283 * j - 1187760) >> 16, 0, 255));
        return t;
    }();
    return tables;
}

// Gives 0x00RRGGBB with the top byte zero: y 235 with u and v 128 gives 0xFFFFFF.
std::uint32_t yuv_to_rgb(int y, int u, int v) {
    const YuvTables& t = yuv_tables();
    const std::uint32_t r = t.clamp(y + t.vr[v]);
    const std::uint32_t g = t.clamp(y + ((t.ug[u] + t.vg[v]) >> 16));
    const std::uint32_t b = t.clamp(y + t.ub[u]);
    return (r << 16) | (g << 8) | b;
}

// ---- VP8Stream ----

VP8Stream::VP8Stream(const std::string& path) { open(path); }

VP8Stream::~VP8Stream() { close(); }

// Leaves the file at the first frame header. It relies on file_size_, which skip_frame_data uses
// to judge a frame's length.
void VP8Stream::read_header() {
    std::uint8_t h[ivf_header_size];
    if (pak_read(h, 1, ivf_header_size, file_) != ivf_header_size || std::memcmp(h, "DKIF", 4) != 0)
        throw std::runtime_error(path_ + " is not an IVF file.");
    if (le16(h + 4) != 0) std::cerr << "Error: Unrecognized IVF version! This file may not decode properly." << std::endl;
    width_ = le16(h + 12);
    height_ = le16(h + 14);
    const std::uint32_t rate = le32(h + 16), scale = le32(h + 20), count = le32(h + 24);
    if (scale == 1 && rate == 1000) {
        // Millisecond stamps: the duration from the first frames' stamps.
        frame_duration_ = 0.03f;
        int frames = 0;
        while (frames < 10 && read_frame_header() && skip_frame_data()) ++frames;
        // A failed header read leaves header_ alone, so this is the stamp of the last frame
        // reached. Ten frames with stamps 0 to 297 span nine intervals: 0.297 / 9 gives 0.033
        // seconds.
        const std::uint32_t d = std::uint32_t(header_.time_stamp);
        if (d > 0 && frames > 1) frame_duration_ = (float(d) / 1000.0f) / float(frames - 1);
        // Back to the first frame, since the measuring loop moved through the file.
        pak_seek(file_, std::int32_t(ivf_header_size), SEEK_SET);
    } else if (rate / 2 > 0 && scale > 0) {
        // The rate counts as twice the frame rate: rate 60 with scale 1 gives 1/30 second. A rate
        // of 1 halves to zero and takes the fallback instead.
        frame_duration_ = float(scale) / float(rate / 2);
    } else {
        frame_duration_ = 0.03f; // no usable time base: frames without duration would all be due at once
    }
    // Zero when the header holds no frame count; open() then counts the frames itself.
    total_duration_ = float(count) * frame_duration_;
}

bool VP8Stream::read_frame_header() {
    std::uint8_t h[frame_header_size];
    if (pak_read(h, 1, frame_header_size, file_) != frame_header_size) return false;
    header_.size = le32(h);
    header_.time_stamp = std::uint64_t(le32(h + 4)) | (std::uint64_t(le32(h + 8)) << 32);
    return true;
}

bool VP8Stream::skip_frame_data() {
    const std::int64_t at = pak_tell(file_);
    // Seeking past the end can succeed, so the size is checked against the rest of the file.
    // Otherwise a cut-off frame would be counted.
    if (at < 0 || std::int64_t(header_.size) > file_size_ - at) return false;
    return pak_seek(file_, std::int32_t(header_.size), SEEK_CUR) == 0;
}

// Throws when the file cannot be opened, is not IVF, or the decoder fails to start; the stream is
// then left closed.
void VP8Stream::open(const std::string& path) {
    if (file_) close();
    path_ = path;
    header_ = {};
    file_ = pak_open(path.c_str(), "rb");
    if (!file_) throw std::runtime_error(path + ": the video cannot be opened.");
    // The size has to be known before read_header, which may skip over frames.
    pak_seek(file_, 0, SEEK_END);
    file_size_ = pak_tell(file_);
    pak_seek(file_, 0, SEEK_SET);
    try {
        read_header();
        if (total_duration_ == 0) {
            int count = 0;
            while (read_frame_header() && skip_frame_data()) ++count;
            total_duration_ = frame_duration_ * float(count);
            pak_close(file_);
            file_ = pak_open(path.c_str(), "rb");
            if (!file_) throw std::runtime_error(path + ": the video cannot be opened.");
            const float frame = frame_duration_, total = total_duration_;
            // Read again only to get past the header to the first frame. It would set the total
            // back to zero, so both durations are put back after it.
            read_header();
            frame_duration_ = frame;
            total_duration_ = total;
        }
        if (vpx_codec_dec_init(&decoder_, vpx_codec_vp8_dx(), nullptr, 0) != VPX_CODEC_OK)
            throw std::runtime_error("Failed to initialize decoder");
        decoder_ready_ = true;
    } catch (...) {
        // The constructor calls open(), and a constructor that throws gets no destructor call, so
        // the file must be closed here.
        if (file_) pak_close(file_);
        file_ = nullptr;
        throw;
    }
    // Builds the tables now, so that the first frame shown does not pay for it.
    yuv_tables();
}

// May be called repeatedly: an open file marks an open stream. The frame buffer is kept for the
// next open.
void VP8Stream::close() {
    if (!file_) return;
    pak_close(file_);
    file_ = nullptr;
    if (decoder_ready_) vpx_codec_destroy(&decoder_);
    decoder_ready_ = false;
}

// Decodes the next frame without converting it. VP8 frames build on earlier ones, so a late player
// still has to pass each frame through here.
bool VP8Stream::read_frame() {
    if (!file_ || !read_frame_header()) return false;
    // A frame larger than what is left of the file ends the stream.
    const std::int64_t at = pak_tell(file_);
    if (at < 0 || std::int64_t(header_.size) > file_size_ - at) return false;
    // The buffer only grows, and its old contents need not survive.
    if (capacity_ < header_.size) {
        buffer_.reset(new std::uint8_t[header_.size]);
        capacity_ = header_.size;
    }
    if (pak_read(buffer_.get(), 1, header_.size, file_) != header_.size) return false;
    vpx_codec_decode(&decoder_, buffer_.get(), header_.size, nullptr, 1);
    return true;
}

bool VP8Stream::copy_frame(MemoryImage* image) {
    if (!decoder_ready_) return false;
    // A null iterator asks for the first picture of the latest decode. If there is none, the image
    // keeps what it showed.
    iterator_ = nullptr;
    const vpx_image_t* frame = vpx_codec_get_frame(&decoder_, &iterator_);
    if (!frame) return false;
    if (alpha_mode_)
        VP8VideoImage::copy_to_texture_alpha_mode(frame, image);
    else
        VP8VideoImage::copy_to_texture(frame, image);
    return true;
}

// ---- VP8VideoImage ----

VP8VideoImage::VP8VideoImage() = default;

VP8VideoImage::~VP8VideoImage() {
    mColourStream.reset();
    mAlphaStream.reset();
}

namespace {

// Walks a frame's rows: the Y row and the U and V rows of its chroma line.
template <class Pixel>
void walk_frame(const vpx_image_t* frame, MemoryImage* image, Pixel&& pixel) {
    if (!frame || !image) return;
    const int w = int(frame->d_w), h = int(frame->d_h);
    Image::Lock lock(image, Rect(0, 0, w, h), 2);
    if (!lock.mBits) return;
    const YuvTables& t = yuv_tables();
    for (int y = 0; y < h; ++y) {
        // Strides can be wider than the picture. Chroma has half the height, so rows 0 and 1 share
        // chroma row 0.
        const std::uint8_t* Y = frame->planes[VPX_PLANE_Y] + std::ptrdiff_t(y) * frame->stride[VPX_PLANE_Y];
        const std::uint8_t* U = frame->planes[VPX_PLANE_U] + std::ptrdiff_t(y / 2) * frame->stride[VPX_PLANE_U];
        const std::uint8_t* V = frame->planes[VPX_PLANE_V] + std::ptrdiff_t(y / 2) * frame->stride[VPX_PLANE_V];
        auto* out = reinterpret_cast<std::uint8_t*>(lock.mBits) + std::ptrdiff_t(y) * lock.mPitch;
        // Pixels in pairs sharing one chroma sample; an odd last pixel alone.
        for (int x = 0; x < w; x += 2) {
            const int u = U[x / 2], v = V[x / 2];
            pixel(t, out + 4 * x, Y[x], u, v);
            if (x + 1 < w) pixel(t, out + 4 * (x + 1), Y[x + 1], u, v);
        }
    }
}

} // namespace

void VP8VideoImage::copy_to_texture(const vpx_image_t* frame, MemoryImage* image) {
    ORVEX_PROFILE("VP8VideoImage::copy_to_texture");
    walk_frame(frame, image, [](const YuvTables& t, std::uint8_t* p, int y, int u, int v) {
        // Blue, green, red: the byte order of 0xAARRGGBB in little-endian memory. Byte 3 is left
        // to the alpha stream.
        p[0] = t.clamp(y + t.ub[u]);
        p[1] = t.clamp(y + ((t.ug[u] + t.vg[v]) >> 16));
        p[2] = t.clamp(y + t.vr[v]);
    });
}

// Writes only the alpha byte, using the blue value of the alpha video, so the colours from the
// other stream stay.
void VP8VideoImage::copy_to_texture_alpha_mode(const vpx_image_t* frame, MemoryImage* image) {
    ORVEX_PROFILE("VP8VideoImage::copy_to_texture_alpha_mode");
    walk_frame(frame, image, [](const YuvTables& t, std::uint8_t* p, int y, int u, int) { p[3] = t.clamp(y + t.ub[u]); });
}

// For an alpha-only image the path itself is the alpha video. Otherwise the colour video sets size
// and timing, and the alpha video is used if its file exists.
void VP8VideoImage::open(const std::string& path) {
    mFilePath = path;
    VP8Stream* timing = nullptr;
    if (alpha_only()) {
        mColourStream.reset();
        mAlphaStream = std::make_unique<VP8Stream>(path);
        timing = mAlphaStream.get();
    } else {
        mColourStream = std::make_unique<VP8Stream>(path);
        const std::string alpha = alpha_path_of(path);
        if (pak_file_exists(alpha.c_str()))
            mAlphaStream = std::make_unique<VP8Stream>(alpha);
        else
            mAlphaStream.reset();
        timing = mColourStream.get();
    }
    mVideoWidth = timing->width();
    mVideoHeight = timing->height();
    mTotalDuration = timing->total_duration();
    mFrameDuration = timing->frame_duration();
    if (mAlphaStream) mAlphaStream->set_alpha_mode(true);
    // The flags stay fixed (not read from the frames); a video with an alpha
    // stream has alpha, so its textures keep it.
    const bool alpha = mAlphaStream != nullptr;
    SetImageMode(alpha, alpha);
    Create(mVideoWidth, mVideoHeight);
    // An alpha-only video writes no colour bytes, so they keep this white.
    FillRect(Rect(0, 0, mVideoWidth, mVideoHeight), Color::White, DRAWMODE_NORMAL);
    // Matches no frame count, so the next do_update copies a picture.
    mLastShownFrame = -1;
}

void VP8VideoImage::close() {
    if (mColourStream) mColourStream->close();
    if (mAlphaStream) mAlphaStream->close();
    mFramesDone = 0;
    mFrameDuration = 0;
}

void VP8VideoImage::do_update() {
    ORVEX_PROFILE("VP8VideoImage::do_update");
    if (!mColourStream && !mAlphaStream) return;
    // An end met twice without a frame read between them ends this update:
    // a stream without frames would otherwise keep the loop turning.
    bool ended = false;
    // Frame n is due at n times the frame duration. At 0.04 seconds and position 0.1, frames 0, 1
    // and 2 are read and the loop stops at 0.12.
    while (float(mFramesDone) * mFrameDuration <= mPosition) {
        // Only the read that catches up with the position is added to the decode time; earlier
        // frames of a backlog are left out.
        const bool timed = !(float(mFramesDone + 1) * mFrameDuration < mPosition);
        orvex::PerformanceTimer timer;
        bool read = true;
        // Both streams advance on each pass, which keeps colour and alpha on the same frame. The
        // end of either one ends the video.
        if (mColourStream && !mColourStream->read_frame()) read = false;
        if (mAlphaStream && !mAlphaStream->read_frame()) read = false;
        if (timed) video_decode_ms() += int(timer.elapsed_ms());
        if (read) {
            ++mFramesDone;
            ended = false;
            continue;
        }
        if (ended) break;
        ended = true;
        if (play_mode() == 1) set_play_mode(0);
        // Mode 3 starts over: with the position at 0 the loop goes on and reads the first frame in
        // this same update.
        if (play_mode() == 3) {
            const std::string path = mFilePath;
            close();
            try {
                open(path);
            } catch (const std::exception&) {
                break;
            }
            mPosition = 0;
            mLastClock = clock();
        }
        // Without a restart the position is normally past 0, and nothing more can be read.
        if (mPosition > 0) break;
    }
    // Skips the conversion when no frame was added since the last copy.
    if (mFramesDone != mLastShownFrame) {
        if (mColourStream) mColourStream->copy_frame(this);
        if (mAlphaStream) mAlphaStream->copy_frame(this);
        mLastShownFrame = mFramesDone;
        if (mFramesDone > 0 && !mPlayingLogged) {
            mPlayingLogged = true;
            ORVEX_LOG(video_info()) << "Video playing: " << mFilePath << std::endl;
        }
    }
}

// Advances by the clock time since previous, which is a reading of the same clock.
void VP8VideoImage::update_frame(float previous) {
    const float position = mPosition + (clock() - previous);
    const std::string path = mFilePath;
    try {
        if (position < 0) {
            close();
            open(path);
            mPosition = clock();
            mLastClock = 0;
        } else if (position < mPosition) {
            // Decoding only runs forward, so an earlier position means reopening and letting
            // do_update decode up to it from the first frame.
            close();
            open(path);
            mPosition = position;
            mLastClock = clock();
        } else {
            mPosition = position;
        }
    } catch (const std::exception&) {
        return; // the file went away: nothing more plays
    }
    do_update();
}

void VP8VideoImage::refresh() {
    mPosition += clock() - mLastClock;
    do_update();
    // Taken after the update, so clock time that passes during decoding is not added to the
    // position.
    mLastClock = clock();
}

} // namespace Sexy
