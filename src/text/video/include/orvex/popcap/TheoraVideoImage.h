// An Ogg Theora video (".ogv") played into the pixels of a framework image,
// so a3d materials use it like a still picture. The video kit decodes on its
// worker thread; the image keeps the clip's time in step with the clock its
// owner sets and copies each due frame. Files are read through the package
// file layer (the mounted packages, else the disk).
#pragma once

#include <d3d/framework/VideoImage.h>
#include <paklib/PakInterface.h>
#include <theoraplayer/TheoraDataSource.h>

#include <cstdint>
#include <string>

class TheoraVideoClip;
class TheoraVideoFrame;
class TheoraVideoManager;

namespace Sexy {

class PakTheoraFileDataSource : public TheoraDataSource {
public:
    // Throws std::runtime_error "Can't open video file: " + the name.
    explicit PakTheoraFileDataSource(const std::string& file_name);
    ~PakTheoraFileDataSource() override;
    int read(void* buffer, int bytes) override;
    std::string repr() override { return mFileName; }
    void seek(uint64_t offset) override;
    uint64_t size() override { return mSize; }
    uint64_t tell() override;

private:
    paklib::PackageFile* mFile = nullptr;
    std::string mFileName;
    uint32_t mSize = 0;
};

class TheoraVideoImage : public VideoImage {
public:
    TheoraVideoImage();
    ~TheoraVideoImage() override;

    float duration() override;
    // An unopenable file or one without a Theora stream is logged and leaves
    // the image closed.
    void open(const std::string& path) override;
    void close() override;
    // Brings the clip to clock() and copies the frame due then.
    void update_frame(float previous) override;
    void update_frame() { update_frame(previous_clock()); }
    // As update_frame until the first frames are decoded, then only when the
    // clock moved.
    void refresh() override;
    // 0 stopped at 0, 1 once, 2 paused, 3 looped.
    void set_play_state(int state) override;

    // Copies a decoded frame into the pixels, row by row; false (nothing
    // copied) for a frame of another size than the picture's.
    bool copy_frame(TheoraVideoFrame* frame);

    bool is_open() const { return mClip != nullptr; }
    bool started() const { return mStarted; }
    float last_time() const { return mLastTime; }
    TheoraVideoClip* clip() const { return mClip; }
    // Frames copied into the pixels since the image was made.
    long copied_frames() const { return mCopiedFrames; }

private:
    bool wait_for_start();
    void copy_due_frame();

    float mLastTime = 0;
    bool mStarted = false;
    TheoraVideoClip* mClip = nullptr;
    TheoraVideoManager* mManager = nullptr;
    std::string mFileName;
    long mCopiedFrames = 0;
};

// Makes the a3d textures of ".ogv" files Theora video images.
void register_theora_video_image();

} // namespace Sexy
