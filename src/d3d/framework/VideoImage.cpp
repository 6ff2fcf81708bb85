#include "d3d/framework/VideoImage.h"

namespace Sexy {

VideoImage::VideoImage() { SetImageMode(false, false); }

VideoImage::~VideoImage() = default;

void VideoImage::set_clock(float t) {
    mPreviousClock = mClock;
    mClock = t;
    update_frame(mPreviousClock);
}

} // namespace Sexy
