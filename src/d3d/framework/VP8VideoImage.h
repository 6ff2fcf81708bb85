#pragma once
// VP8 video in IVF files played into the pixels of a framework image, with
// an optional alpha video beside it ("dir/_name.ivf") whose blue channel
// becomes the picture's alpha.

#include "d3d/framework/VideoImage.h"

#include <vpx/vpx_decoder.h>
#include <vpx/vpx_image.h>

#include <cstdint>
#include <memory>
#include <string>

namespace paklib {
class PackageFile;
}

namespace Sexy {

class VideoStream {
public:
    virtual ~VideoStream() = default;
    virtual void open(const std::string& path) = 0;
    virtual void close() = 0;
    virtual float total_duration() = 0;
    virtual float frame_duration() = 0;
    // Reads and decodes the next frame; false at the end of the stream.
    virtual bool read_frame() = 0;
    // Copies the last decoded frame into the image; false when none is there.
    virtual bool copy_frame(MemoryImage* image) = 0;
    virtual int width() = 0;
    virtual int height() = 0;
};

// The 16.16 tables of the limited-range BT.601 conversion.
struct YuvTables {
    int vr[256];
    int ug[256];
    int vg[256];
    int ub[256];
    // Indexed -227 to 481 through clamp().
    std::uint8_t clamp_table[709];
    std::uint8_t clamp(int j) const { return clamp_table[j + 227]; }
};
const YuvTables& yuv_tables();

// The 0x00RRGGBB colour of one sample.
std::uint32_t yuv_to_rgb(int y, int u, int v);

class VP8Stream : public VideoStream {
public:
    VP8Stream() = default;
    // Opens at once; throws std::runtime_error when the file cannot be opened,
    // is no IVF file or the decoder cannot start.
    explicit VP8Stream(const std::string& path);
    ~VP8Stream() override;
    VP8Stream(const VP8Stream&) = delete;
    VP8Stream& operator=(const VP8Stream&) = delete;

    void open(const std::string& path) override;
    void close() override;
    float total_duration() override { return total_duration_; }
    float frame_duration() override { return frame_duration_; }
    bool read_frame() override;
    bool copy_frame(MemoryImage* image) override;
    int width() override { return width_; }
    int height() override { return height_; }

    void set_alpha_mode(bool on) { alpha_mode_ = on; }
    bool alpha_mode() const { return alpha_mode_; }
    bool is_open() const { return file_ != nullptr; }

private:
    void read_header();
    bool read_frame_header();
    bool skip_frame_data();

    bool alpha_mode_ = false;
    vpx_codec_ctx_t decoder_{};
    vpx_codec_iter_t iterator_ = nullptr;
    struct {
        std::uint32_t size = 0;
        std::uint64_t time_stamp = 0;
    } header_;
    paklib::PackageFile* file_ = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_ = 0;
    float total_duration_ = 0;
    float frame_duration_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::string path_;
    std::int64_t file_size_ = 0;
    bool decoder_ready_ = false;
};

class VP8VideoImage : public VideoImage {
public:
    VP8VideoImage();
    ~VP8VideoImage() override;

    float duration() override { return mTotalDuration; }
    void open(const std::string& path) override;
    void close() override;
    // The clock moved: forward decodes up to the new position, back reopens.
    void update_frame(float previous) override;
    // Playback by the time since the last update.
    void refresh() override;
    void set_play_state(int) override {}

    void do_update();

    // The colours (or, in alpha mode, only the alpha) of a decoded frame.
    static void copy_to_texture(const vpx_image_t* frame, MemoryImage* image);
    static void copy_to_texture_alpha_mode(const vpx_image_t* frame, MemoryImage* image);

    float position() const { return mPosition; }
    int frames_done() const { return mFramesDone; }
    int last_shown_frame() const { return mLastShownFrame; }
    float frame_duration() const { return mFrameDuration; }
    bool has_alpha_stream() const { return mAlphaStream != nullptr; }

private:
    std::unique_ptr<VP8Stream> mColourStream;
    std::unique_ptr<VP8Stream> mAlphaStream;
    float mFrameDuration = 0;
    int mVideoWidth = 0;
    int mVideoHeight = 0;
    int mFramesDone = 0;
    float mPosition = 0;
    float mLastClock = 0;
    float mTotalDuration = 0;
    int mLastShownFrame = -1;
    bool mPlayingLogged = false;
};

} // namespace Sexy
