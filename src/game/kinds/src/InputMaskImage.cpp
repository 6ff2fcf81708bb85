/*
 * Boils an image down to one bit per pixel, set where alpha is not zero, so that hits can be
 * tested without keeping the pixels. The build method fills the mask, do_get_pixel answers from
 * it, and to_memory_image paints it out again.
 */
#include "orvex/brisvale/InputMaskImage.h"

#include <sexy/MemoryImage.h>

namespace orvex::brisvale {

InputMaskImage::~InputMaskImage() = default;

void InputMaskImage::do_lock(Lock& lock, const Sexy::Rect& rect, int /*mode*/) {
    // There are no pixels to hand out, so a lock yields null bits, which callers must test for.
    lock.mRect = rect;
    lock.mBits = nullptr;
    lock.mPitch = 0;
}

void InputMaskImage::do_unlock(Lock& /*lock*/) {}

bool InputMaskImage::inside(int x, int y) const {
    // As unsigned, -1 becomes a huge number, so one comparison per axis rejects both ends.
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(mWidth) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(mHeight))
        return false;
    const std::size_t bit = static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x);
    return bit < mask_.size() && mask_[bit];
}

Sexy::Color InputMaskImage::do_get_pixel(int x, int y) { return Sexy::Color(0, 0, 0, inside(x, y) ? 255 : 0); }

void InputMaskImage::build(Sexy::Image& source) {
    mask_.clear();
    mFilePath = source.mFilePath;
    mWidth = source.GetWidth();
    mHeight = source.GetHeight();
    if (mWidth <= 0 || mHeight <= 0) return;
    // If the lock below fails, the mask keeps its size and counts as empty throughout.
    mask_.assign(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight), false);
    Lock lock(&source, source.GetRect(), 1);
    if (!lock.mBits) return;
    // The pitch is in bytes and a pixel takes four; rows can be longer than the width.
    const int step = (lock.mPitch / 4) > 0 ? lock.mPitch / 4 : mWidth;
    for (int y = 0; y < mHeight; ++y) {
        const std::uint32_t* row = lock.mBits + static_cast<std::ptrdiff_t>(y) * step;
        for (int x = 0; x < mWidth; ++x)
            mask_[static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x)] =
                (row[x] >> 24) != 0;
    }
}

std::shared_ptr<Sexy::MemoryImage> InputMaskImage::to_memory_image() const {
    if (mWidth <= 0 || mHeight <= 0) return {};
    auto image = std::make_shared<Sexy::MemoryImage>(mWidth, mHeight);
    Lock lock(image.get(), image->GetRect(), 2);
    if (!lock.mBits) return image;
    const int step = (lock.mPitch / 4) > 0 ? lock.mPitch / 4 : mWidth;
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            lock.mBits[static_cast<std::ptrdiff_t>(y) * step + x] = inside(x, y) ? 0xFF000000u : 0u;
    return image;
}

} // namespace orvex::brisvale
