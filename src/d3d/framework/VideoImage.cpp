/*
 * Each clock change keeps the previous time and then runs the subclass's update_frame with it in
 * the same call.
 */
#include "d3d/framework/VideoImage.h"

namespace Sexy {

VideoImage::VideoImage() { SetImageMode(false, false); }

VideoImage::~VideoImage() = default;

void VideoImage::set_clock(float t) {
    mPreviousClock = mClock;
    mClock = t;
    update_frame(mPreviousClock);
}

std::atomic<int>& video_decode_ms() {
    static std::atomic<int> ms{0};
    return ms;
}

} // namespace Sexy
