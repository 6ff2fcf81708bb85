/*
 * Plays a Theora clip into the pixels of an image, with the clip's time led by an outside clock.
 * Opening a file wraps it in a data source, hands that to the shared manager and sizes the image
 * to the clip. Each update compares the clock with mLastTime, advances, seeks or reopens the clip
 * accordingly, and then copies the frame that is due. Nothing is copied until enough frames are
 * decoded, and without a clip the updates and play state changes do nothing.
 */
#include "orvex/popcap/TheoraVideoImage.h"

#include <orvex/popcap/a3d/Textures.h>

#include <m/log.h>
#include <theoraplayer/TheoraVideoManager.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace Sexy {

namespace {

orvex::LogChannel& video_channel() {
    static orvex::LogChannel channel("video", orvex::log_warning);
    return channel;
}

// What a player driving the game from outside waits on.
orvex::LogChannel& video_info() {
    static orvex::LogChannel channel("videos", orvex::log_info);
    return channel;
}

// The kit's process-wide manager, made with one worker on first need. No
// image destroys it: images held by caches may go away while static
// destruction has begun, so it stays for the whole run.
TheoraVideoManager* video_manager() {
    // Makes the test and the creation one step, so two threads cannot each make a manager.
    static std::mutex lock;
    std::lock_guard guard(lock);
    if (TheoraVideoManager* manager = TheoraVideoManager::getSingletonPtr()) return manager;
    return new TheoraVideoManager(1); // publishes itself
}

} // namespace

// ---- PakTheoraFileDataSource ---------------------------------------------------------

PakTheoraFileDataSource::PakTheoraFileDataSource(const std::string& file_name)
    : mFile(pak_open(file_name.c_str(), "rb")), mFileName(file_name) {
    // Thrown before anything needs releasing: the destructor does not run for a constructor that
    // throws, and mFile is null here.
    if (!mFile) throw std::runtime_error("Can't open video file: " + file_name);
    // The size is the position at the end of the file; the seek back to the start below lets
    // reading begin at the first byte.
    pak_seek(mFile, 0, SEEK_END);
    const int32_t end = pak_tell(mFile);
    // A failed position query is negative and counts as an empty file.
    mSize = end > 0 ? static_cast<uint32_t>(end) : 0;
    pak_seek(mFile, 0, SEEK_SET);
}

PakTheoraFileDataSource::~PakTheoraFileDataSource() {
    if (mFile) pak_close(mFile);
}

int PakTheoraFileDataSource::read(void* buffer, int bytes) {
    // A negative count would become a huge size in the cast below.
    if (bytes <= 0) return 0;
    // With an element size of 1 the returned count is a count of bytes.
    return static_cast<int>(pak_read(buffer, 1, static_cast<std::size_t>(bytes), mFile));
}

void PakTheoraFileDataSource::seek(uint64_t offset) {
    // Offsets past the end stop at the end. mSize came from a positive int32_t, so the clamped
    // value fits the cast.
    pak_seek(mFile, static_cast<int32_t>(std::min<uint64_t>(offset, mSize)), SEEK_SET);
}

uint64_t PakTheoraFileDataSource::tell() {
    const int32_t at = pak_tell(mFile);
    return at > 0 ? static_cast<uint64_t>(at) : 0;
}

// ---- TheoraVideoImage ----------------------------------------------------------------

TheoraVideoImage::TheoraVideoImage() = default;

TheoraVideoImage::~TheoraVideoImage() { close(); }

float TheoraVideoImage::duration() { return mClip ? mClip->getDuration() : 0.0f; }

void TheoraVideoImage::open(const std::string& path) {
    mFileName = path;
    mStarted = false;
    mManager = video_manager();
    std::unique_ptr<PakTheoraFileDataSource> source;
    try {
        source = std::make_unique<PakTheoraFileDataSource>(path);
    } catch (const std::exception& error) {
        ORVEX_LOG(video_channel()) << error.what() << std::endl;
        return;
    }
    // The manager takes the source, also when it makes no clip.
    mClip = mManager->createVideoClip(source.release(), TH_BGRA, 0, 0);
    if (!mClip) {
        ORVEX_LOG(video_channel()) << "Can't play video file: " << path << ": " << mManager->getLastError()
                                   << std::endl;
        return;
    }
    // set_play_state does nothing without a clip, so a loop mode chosen before opening takes
    // effect here. The same holds when update_frame reopens the file.
    if (play_mode() == 3) mClip->setAutoRestart(true);
    // copy_frame later accepts only frames of exactly this size.
    Create(mClip->getWidth(), mClip->getHeight());
}

void TheoraVideoImage::close() {
    // The clip belongs to the manager and is given back to it. The pointers are cleared
    // afterwards, so a second close does nothing.
    if (mClip && mManager) mManager->destroyVideoClip(mClip);
    mClip = nullptr;
    mManager = nullptr;
}

// Half the precache decoded, or the whole of a shorter video.
bool TheoraVideoImage::wait_for_start() {
    if (mStarted) return true;
    // With 16 precached frames and a video of 5 frames this wants min(8, 5) = 5; a long video
    // wants 8.
    const int wanted = std::min(mClip->getNumPrecachedFrames() / 2, mClip->getNumFrames());
    // A clip that is done will decode no more, so waiting for the wanted count could last for
    // ever.
    if (mClip->getNumReadyFrames() < wanted && !mClip->isDone()) return false;
    mStarted = true;
    return true;
}

// The argument is not used: the step is taken from the clock and mLastTime.
void TheoraVideoImage::update_frame(float) {
    if (!mClip || !mManager) return;
    // Kept before wait_for_start, which sets mStarted.
    const bool starting = !mStarted;
    if (!wait_for_start()) return;
    const float t = clock();
    // A standing clock needs no new frame, except for the first picture.
    if (t == mLastTime) {
        // The first decoded frame shows as soon as there is one.
        if (starting) copy_due_frame();
        return;
    }
    if (t > mLastTime) {
        // Beyond what the queue holds ahead, seeking beats decoding every frame.
        const float window = static_cast<float>(mClip->getNumPrecachedFrames()) *
                             static_cast<float>(mClip->getFpsDenominator()) /
                             static_cast<float>(std::max(mClip->getFpsNumerator(), 1));
        // The kit's seek sets the clip's timer to t at once: advancing it by
        // the step as well would put it past t.
        if (t - mLastTime > window) mClip->seek(t);
        else mClip->update(t - mLastTime);
        mLastTime = t;
    } else {
        // A clock back at the start reopens the file instead of only seeking. That clears
        // mStarted, so the next update waits for decoded frames again.
        if (t <= 0.01f) {
            close();
            open(mFileName);
            // The reopening can fail and leave no clip to seek.
            if (!mClip) return;
        }
        mClip->seek(t);
        mLastTime = t;
        mClip->update(0);
    }
    copy_due_frame();
}

void TheoraVideoImage::refresh() {
    if (!mClip || !mManager) return;
    if (!mStarted || clock() != mLastTime) update_frame();
}

void TheoraVideoImage::copy_due_frame() {
    // Set before the frame is fetched. An image used only for its alpha takes the luma output
    // instead of colours.
    mClip->setOutputMode(alpha_only() ? TH_WHITE_LUMA : TH_BGRA);
    TheoraVideoFrame* frame = mClip->getNextFrame();
    if (!frame) return;
    // The counter grows only when the copy succeeded, so the line is logged once, at the first
    // frame shown.
    if (copy_frame(frame) && ++mCopiedFrames == 1)
        ORVEX_LOG(video_info()) << "Video playing: " << mFileName << std::endl;
    // The frame is dropped even if it could not be copied; otherwise it would block the queue.
    mClip->popFrame();
}

bool TheoraVideoImage::copy_frame(TheoraVideoFrame* frame) {
    if (!frame || frame->getWidth() != mWidth || frame->getHeight() != mHeight) return false;
    Lock lock(this, Rect(0, 0, mWidth, mHeight), 2);
    if (!lock.mBits) return false;
    // Four bytes per pixel, without any padding.
    const std::size_t row = static_cast<std::size_t>(mWidth) * 4;
    const uint8_t* from = frame->getBuffer();
    auto* to = reinterpret_cast<uint8_t*>(lock.mBits);
    const auto pitch = static_cast<std::size_t>(lock.mPitch), stride = static_cast<std::size_t>(frame->getStride());
    // One copy is enough when neither side pads its rows. Otherwise each row is copied alone: a
    // width of 100 gives 400 bytes, and a pitch of 512 skips 112 after each.
    if (pitch == row && stride == row) {
        std::memcpy(to, from, row * static_cast<std::size_t>(mHeight));
    } else {
        for (int y = 0; y < mHeight; ++y)
            std::memcpy(to + static_cast<std::size_t>(y) * pitch, from + static_cast<std::size_t>(y) * stride, row);
    }
    return true;
}

void TheoraVideoImage::set_play_state(int state) {
    if (!mClip || !mManager) return;
    switch (state) {
    case 0:
        mClip->getTimer()->pause();
        mClip->seek(0);
        break;
    case 1:
        mClip->setAutoRestart(false);
        mClip->getTimer()->play();
        break;
    case 2: mClip->getTimer()->pause(); break;
    case 3:
        mClip->setAutoRestart(true);
        mClip->getTimer()->play();
        break;
    default: break;
    }
}

void register_theora_video_image() {
    // Each call makes a new image, so two textures of the same file play independently.
    orvex::popcap::a3d::register_video_image_maker(".ogv", [] { return std::make_shared<TheoraVideoImage>(); });
}

} // namespace Sexy
