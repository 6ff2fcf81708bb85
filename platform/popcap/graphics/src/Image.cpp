/*
 * Gives every image its shared base: drawing calls that do nothing until a subclass overrides
 * them, the cel grid, animation timing and a serial number. An image with a parent is a view,
 * whose lock requests are shifted by its offset and climb to the root, which hands out the pixels
 * and later takes the unlock. AnimInfo::Compute must run before times are looked up, since it
 * builds the frame map and the total time that the lookups use.
 */
#include "sexy/Image.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>

namespace Sexy {

namespace {

// A static inside a function is built on first use, so the hook can be set even while other
// globals are being initialised.
std::mutex& hook_mutex() {
    static std::mutex m;
    return m;
}

RegistryViewReleaseHook& registry_hook() {
    static RegistryViewReleaseHook h;
    return h;
}

} // namespace

void set_registry_view_release_hook(RegistryViewReleaseHook hook) {
    std::lock_guard<std::mutex> lock(hook_mutex());
    registry_hook() = std::move(hook);
}

// --- AnimInfo --------------------------------------------------------------

void AnimInfo::SetPerFrameDelay(int frame, int delay) {
    if (frame < 0)
        return;
    // Frames skipped over get the default delay: setting frame 3 of an empty list gives frames 0
    // to 2 mFrameDelay.
    if (int(mPerFrameDelay.size()) <= frame)
        mPerFrameDelay.resize(size_t(frame) + 1, mFrameDelay);
    mPerFrameDelay[size_t(frame)] = delay;
}

// Run this once the delays are set; a second run would add beginDelay and endDelay again.
void AnimInfo::Compute(int numCels, int beginDelay, int endDelay) {
    mNumCels = numCels < 1 ? 1 : numCels;
    // A frame map that is already filled is kept, whatever numCels says.
    if (mFrameMap.empty()) {
        for (int i = 0; i < mNumCels; ++i)
            mFrameMap.push_back(i);
        // The way back leaves out both ends, so neither shows twice in a row when looping: four
        // cels give 0 1 2 3 2 1.
        if (mAnimType == AnimType_PingPong)
            for (int i = mNumCels - 2; i >= 1; --i)
                mFrameMap.push_back(i);
    }
    // Missing delays get the default first; the resize after it then drops delays that belong to
    // no frame.
    if (mPerFrameDelay.size() < mFrameMap.size())
        mPerFrameDelay.resize(mFrameMap.size(), mFrameDelay);
    mPerFrameDelay.resize(mFrameMap.size());
    // Delays from a resource file may be as large as an int holds: their
    // sums stop at the largest int instead of wrapping to a negative time.
    auto saturated = [](long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    // With a single frame, front and back are the same entry, which gets both extra delays.
    if (!mPerFrameDelay.empty()) {
        mPerFrameDelay.front() = saturated((long long)mPerFrameDelay.front() + beginDelay);
        mPerFrameDelay.back() = saturated((long long)mPerFrameDelay.back() + endDelay);
    }
    // Negative delays count as zero, just as in GetPerFrameCel, so the total matches its walk.
    long long total = 0;
    for (int d : mPerFrameDelay)
        total += d > 0 ? d : 0;
    mTotalAnimTime = saturated(total);
}

// Returns a position in the frame map, not a cel number; GetCel does that last step.
int AnimInfo::GetPerFrameCel(int time) const {
    // A total of zero must stop here, or the modulo below would divide by zero.
    if (mAnimType == AnimType_None || mFrameMap.empty() || mTotalAnimTime <= 0)
        return 0;
    if (time < 0)
        time = 0;
    // A one-shot animation stays on its last frame, while the other types start over.
    if (mAnimType == AnimType_Once) {
        if (time >= mTotalAnimTime)
            return int(mFrameMap.size()) - 1;
    } else {
        time %= mTotalAnimTime;
    }
    // Takes off each frame's delay until the time falls inside one: with delays 100, 50, 100, time
    // 120 leaves 20 after frame 0 and lands in frame 1. A frame with zero delay is never chosen.
    for (size_t i = 0; i < mPerFrameDelay.size(); ++i) {
        int d = mPerFrameDelay[i] > 0 ? mPerFrameDelay[i] : 0;
        if (time < d)
            return int(i);
        time -= d;
    }
    return int(mFrameMap.size()) - 1;
}

int AnimInfo::GetCel(int time) const {
    if (mFrameMap.empty())
        return 0;
    return mFrameMap[size_t(GetPerFrameCel(time))];
}

// --- Image::Lock -----------------------------------------------------------

Image::Lock::Lock(Image* image, const Rect& rect, int mode)
    : mImage(image), mRect(), mMode(mode), mBits(nullptr), mPitch(0) {
    // mBits stays null unless the request succeeds, so callers must test it before use.
    if (mImage)
        mImage->lock_request(*this, rect, mode);
}

Image::Lock::~Lock() {
    // A lock that got no pixels has nothing to give back.
    if (mImage && mBits)
        mImage->unlock_request(*this);
}

// --- Image -----------------------------------------------------------------

namespace {
// Counting starts at 1, so no image has serial 0.
std::atomic<uint64_t> next_serial{1};
} // namespace

// Relaxed order is enough: the serials only need to be unique.
Image::Image() : mSerial(next_serial.fetch_add(1, std::memory_order_relaxed)) {}

// Only looks at the next serial without taking it.
uint64_t Image::NextSerial() { return next_serial.load(std::memory_order_relaxed); }

Image::~Image() {
    if (mRegistryView && mParent) {
        // The hook is copied under the mutex and called after its release, so it may itself set a
        // new hook without deadlocking. The parent is still held during the call.
        RegistryViewReleaseHook hook;
        {
            std::lock_guard<std::mutex> lock(hook_mutex());
            hook = registry_hook();
        }
        if (hook)
            hook(mParent.get());
    }
}

Image* Image::root_image() {
    Image* img = this;
    while (img->mParent)
        img = img->mParent.get();
    return img;
}

// Each level adds its own offset: (2, 3) in a view at (10, 5) whose parent sits at (100, 0)
// becomes (112, 8) in the root.
void Image::lock_request(Lock& lock, const Rect& rect, int mode) {
    if (mParent) {
        Rect r = rect;
        r.Offset(mOffsetX, mOffsetY);
        mParent->lock_request(lock, r, mode);
        return;
    }
    do_lock(lock, rect, mode);
}

void Image::unlock_request(Lock& lock) {
    // The root filled the lock, so it must also be the one to release it.
    root_image()->do_unlock(lock);
}

bool Image::PolyFill3D(const Point*, int, const Rect*, const Color&, int, int, int) { return false; }

void Image::do_lock(Lock& lock, const Rect&, int) {
    lock.mBits = nullptr;
    lock.mPitch = 0;
}

void Image::do_unlock(Lock&) {}

Color Image::do_get_pixel(int x, int y) {
    // Mode 1 asks for reading only; the lock covers just this pixel, so mBits points straight at
    // it.
    Lock lock(this, Rect(x, y, 1, 1), 1);
    if (!lock.mBits)
        return Color(0, 0, 0, 0);
    uint32_t v = *lock.mBits;
    return Color(v);
}

void Image::FillRect(const Rect&, const Color&, int) {}
void Image::DrawLine(double, double, double, double, const Color&, int) {}
void Image::DrawLineAA(double, double, double, double, const Color&, int) {}
void Image::FillScanLinesWithCoverage(const Span*, int, const Color&, int, const uint8_t*, int, int, int, int) {}
void Image::Blt(Image*, int, int, const Rect&, const Color&, int) {}
void Image::BltF(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}
void Image::BltRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double, float, float) {}
void Image::StretchBlt(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}
void Image::BltMatrix(Image*, float, float, const SexyMatrix3&, const Rect&, const Color&, int, const Rect&, bool) {}
void Image::BltTrianglesTex(Image*, const TriVertex (*)[3], int, const Rect&, const Color&, int, float, float,
                            bool) {}
void Image::BltTrianglesTex3D(Image*, const TriVertex (*)[3], int, const Rect&, const Color&, int, float, float,
                              bool) {}
void Image::BltMirror(Image*, int, int, const Rect&, const Color&, int) {}
void Image::StretchBltMirror(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

void Image::Create(int width, int height) {
    mWidth = width < 0 ? 0 : width;
    mHeight = height < 0 ? 0 : height;
}

bool Image::is_valid() { return true; }
void Image::begin_draw() {}
void Image::end_draw() {}
void* Image::own_texture() { return nullptr; }
void Image::reattach() {}
uint32_t* Image::GetBits() { return nullptr; }
void Image::cleanup() {}

// A view counts a fixed amount, as its pixels belong to the parent. Other images add four bytes
// per pixel.
size_t Image::GetMemorySize() {
    if (mParent)
        return 88;
    return 89 + mFilePath.size() + 4 * size_t(mWidth) * size_t(mHeight);
}

// Cels run row by row: with 4 columns, cel 6 is column 2 of row 1. An unset column count acts as 1
// and avoids a division by zero.
Rect Image::GetCelRect(int cel) const {
    int cols = mNumCols > 0 ? mNumCols : 1;
    return GetCelRect(cel % cols, cel / cols);
}

Rect Image::GetCelRect(int col, int row) const {
    int w = GetCelWidth();
    int h = GetCelHeight();
    return Rect(col * w, row * h, w, h);
}

Rect Image::GetAnimCelRect(int time) const {
    int cel = mAnimInfo ? mAnimInfo->GetCel(time) : 0;
    return GetCelRect(cel);
}

// Copies the grid, flags and a separate AnimInfo, but neither size nor pixels. from must not be
// null.
void Image::CopyAttributes(const Image* from) {
    mNumRows = from->mNumRows;
    mNumCols = from->mNumCols;
    mAnimInfo = from->mAnimInfo ? std::make_unique<AnimInfo>(*from->mAnimInfo) : nullptr;
    mD3DFlags = from->mD3DFlags;
}

void Image::SetImageMode(bool hasTrans, bool hasAlpha) {
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
    // From now on MemoryImage leaves the two flags alone instead of working them out from the
    // pixels.
    mImageModeForced = true;
}

// The offset is in the parent's coordinates. Sharing ownership keeps the parent alive as long as
// the view.
void Image::SetParent(std::shared_ptr<Image> parent, int offsetX, int offsetY) {
    mParent = std::move(parent);
    mOffsetX = offsetX;
    mOffsetY = offsetY;
}

} // namespace Sexy
