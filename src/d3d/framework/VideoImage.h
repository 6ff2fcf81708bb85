#pragma once
// A picture whose pixels are the current frame of a video: the owner sets
// the clock, the implementation decodes the frame due then. Play modes:
// 0 stopped, 1 once, 2 paused, 3 loop.

#include "sexy/MemoryImage.h"

#include <atomic>
#include <string>

namespace Sexy {

class VideoImage : public MemoryImage {
public:
    VideoImage();
    ~VideoImage() override;

    // The video's length in seconds, as read at open.
    virtual float duration() = 0;
    virtual void open(const std::string& path) = 0;
    virtual void close() = 0;
    // The clock moved from previous to clock().
    virtual void update_frame(float previous) = 0;
    // Decodes what playback needs now.
    virtual void refresh() = 0;
    virtual void set_play_state(int state) = 0;

    // Keeps the old clock, stores t and lets the image show the frame due at t.
    void set_clock(float t);
    float clock() const { return mClock; }
    float previous_clock() const { return mPreviousClock; }
    void set_play_mode(int mode) { mPlayMode = mode; }
    int play_mode() const { return mPlayMode; }
    // The file supplies only the texture's alpha.
    void set_alpha_only(bool on) { mAlphaOnly = on; }
    bool alpha_only() const { return mAlphaOnly; }

private:
    float mClock = 0;
    float mPreviousClock = -1;
    int mPlayMode = 1;
    bool mAlphaOnly = false;
};

// Milliseconds the process's video images spent decoding since the frame
// statistics last cleared the counter.
std::atomic<int>& video_decode_ms();

} // namespace Sexy
