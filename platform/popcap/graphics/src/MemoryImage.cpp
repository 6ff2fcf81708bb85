/*
 * Keeps a picture as 32-bit pixels that can also exist in packed or palettised form. GetBits
 * rebuilds the plain pixels on demand, and PurgeBits drops them once a packed copy exists. After a
 * write, BitsChanged must raise the version and discard the stale packed copy, and CommitBits then
 * rescans the transparency flags; releasing a write lock does both. Packing, unpacking and texture
 * access come from installed hooks. The methods call each other while holding mMutex, which is why
 * it is recursive.
 */
#include "sexy/MemoryImage.h"

#include "SoftDraw.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace Sexy {

namespace {

std::mutex& hooks_mutex() {
    static std::mutex m;
    return m;
}

// Recursive because the removal hook runs under it and may destroy another MemoryImage on the same
// thread.
std::recursive_mutex& removal_mutex() {
    static std::recursive_mutex m;
    return m;
}

ImageRemovalHook& removal_hook() {
    static ImageRemovalHook h;
    return h;
}

MemoryImageHooks& image_hooks() {
    static MemoryImageHooks h;
    return h;
}

// Returns a copy, so the hooks run without hooks_mutex held.
MemoryImageHooks current_hooks() {
    std::lock_guard<std::mutex> lock(hooks_mutex());
    return image_hooks();
}

// Pixel buffers larger than this are refused (w * h words).
constexpr size_t kMaxPixels = size_t(1) << 28;

} // namespace

// Waits for a removal hook running on another thread, so the old one is no longer in use there
// once this returns.
void set_image_removal_hook(ImageRemovalHook hook) {
    std::lock_guard<std::recursive_mutex> lock(removal_mutex());
    removal_hook() = std::move(hook);
}

void set_memory_image_hooks(MemoryImageHooks hooks) {
    std::lock_guard<std::mutex> lock(hooks_mutex());
    image_hooks() = std::move(hooks);
}

MemoryImage::MemoryImage() = default;

MemoryImage::MemoryImage(int width, int height) { Create(width, height); }

MemoryImage::~MemoryImage() {
    {
        // Held while the hook runs, so the 3D interface never sees a
        // half-destroyed image.
        std::lock_guard<std::recursive_mutex> lock(removal_mutex());
        // The hook comes before any buffer is freed, so it still sees the pixels.
        if (removal_hook())
            removal_hook()(this);
    }
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    FreeBits();
    delete[] mPackedBits;
    mPackedBits = nullptr;
}

// Frees the plain and palettised forms only; callers that also want the packed copy gone must
// delete it themselves. The pointers are nulled, so a repeated call does no harm.
void MemoryImage::FreeBits() {
    delete[] mBits;
    mBits = nullptr;
    delete[] mColorIndices;
    mColorIndices = nullptr;
    delete[] mColorTable;
    mColorTable = nullptr;
}

// Allocates one word more than the picture needs and puts the marker there: a 4 by 2 image takes 9
// words, with the marker at index 8. Returns null for an empty or too large size. Without zeroed
// the pixels are undefined, and the caller must write them all.
uint32_t* MemoryImage::AllocBits(int width, int height, bool zeroed) {
    size_t n = size_t(width) * size_t(height);
    if (width <= 0 || height <= 0 || n > kMaxPixels)
        return nullptr;
    uint32_t* bits = zeroed ? new uint32_t[n + 1]() : new uint32_t[n + 1];
    bits[n] = kMemoryImageBitsMarker;
    return bits;
}

void MemoryImage::Create(int width, int height) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    FreeBits();
    delete[] mPackedBits;
    mPackedBits = nullptr;
    mPackedSize = 0;
    mWidth = std::max(0, width);
    mHeight = std::max(0, height);
    // A size over the limit leaves an empty 0 by 0 image rather than a size without pixels.
    if (size_t(mWidth) * size_t(mHeight) > kMaxPixels)
        mWidth = mHeight = 0;
    mBits = AllocBits(mWidth, mHeight);
    if (!mImageModeForced) {
        mHasAlpha = false;
        mHasTrans = mBits != nullptr; // all transparent
    }
    // The flags are already known for a blank picture, so the version is raised here directly
    // instead of through BitsChanged, which would mark them stale.
    mFlagsDirty = false;
    ++mBitsVersion;
}

// Returns the plain pixels, rebuilding them from the packed copy first or else from the palette.
// The packed copy stays, so a later purge need not pack again. The pointer is good only until the
// buffer is freed or replaced.
uint32_t* MemoryImage::GetBits() {
    if (mParent)
        return nullptr; // a view has no buffer of its own
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mBits)
        return mBits;
    if (mWidth <= 0 || mHeight <= 0)
        return nullptr;
    const size_t n = size_t(mWidth) * size_t(mHeight);
    MemoryImageHooks hooks = mPackedBits ? current_hooks() : MemoryImageHooks{};
    // Unpacking or the palette writes every pixel; what fails to unpack is
    // transparent black.
    const bool filled = (mPackedBits && hooks.unpack_bits) || (!mPackedBits && mColorIndices && mColorTable);
    uint32_t* bits = AllocBits(mWidth, mHeight, !filled);
    if (!bits)
        return nullptr;
    if (mPackedBits && hooks.unpack_bits) {
        // A failed unpack may have written part of the buffer, so all of it is cleared.
        if (!hooks.unpack_bits(this, bits))
            std::fill(bits, bits + n, 0u);
    } else if (filled) {
        for (size_t i = 0; i < n; ++i)
            bits[i] = mColorTable[mColorIndices[i]];
    }
    // Stored only when complete, so mBits is still null while the unpack hook runs.
    mBits = bits;
    return mBits;
}

void MemoryImage::SetBits(const uint32_t* bits, int width, int height, bool commit) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // A matching size reuses the buffer, so pointers to it stay valid; otherwise everything is
    // allocated anew.
    if (width != mWidth || height != mHeight || !mBits) {
        FreeBits();
        mWidth = std::max(0, width);
        mHeight = std::max(0, height);
        mBits = AllocBits(mWidth, mHeight);
        if (!mBits)
            mWidth = mHeight = 0;
    } else {
        // The palette describes the old pixels and would be wrong after the copy.
        delete[] mColorIndices;
        mColorIndices = nullptr;
        delete[] mColorTable;
        mColorTable = nullptr;
    }
    // With bits null nothing is copied, and the buffer keeps what it holds.
    if (mBits && bits)
        std::memcpy(mBits, bits, size_t(mWidth) * size_t(mHeight) * 4);
    BitsChanged();
    if (commit)
        CommitBits();
}

// Takes ownership of bits in every case, even when the size is refused. The buffer must come from
// new[] and have room for width * height + 1 words, since the marker is written after the last
// pixel.
void MemoryImage::TakeBits(uint32_t* bits, int width, int height, bool commit) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    FreeBits();
    const size_t n = size_t(std::max(0, width)) * size_t(std::max(0, height));
    if (!bits || width <= 0 || height <= 0 || n > kMaxPixels) {
        delete[] bits;
        mWidth = mHeight = 0;
    } else {
        mWidth = width;
        mHeight = height;
        bits[n] = kMemoryImageBitsMarker;
        mBits = bits;
    }
    BitsChanged();
    if (commit)
        CommitBits();
}

void MemoryImage::Clear() { Fill(0); }

void MemoryImage::Fill(uint32_t argb) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // A view has no buffer to fill, so it goes through the drawing call instead.
    if (mParent) {
        FillRect(Rect(0, 0, mWidth, mHeight), Color(argb), DRAWMODE_REPLACE);
        return;
    }
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    std::fill(bits, bits + size_t(mWidth) * size_t(mHeight), argb);
    BitsChanged();
    // One value everywhere makes a scan needless: alpha 255 clears both flags, 0 sets only
    // mHasTrans, and 128 sets both. This follows BitsChanged, which marks the flags stale.
    if (!mImageModeForced) {
        uint32_t a = argb >> 24;
        mHasTrans = a != 255;
        mHasAlpha = a != 0 && a != 255;
        mFlagsDirty = false;
    }
}

// The rectangle is copied, so the caller's need not outlive the call; null removes the area.
void MemoryImage::SetDrawArea(const Rect* area) {
    mHasDrawArea = area != nullptr;
    mDrawArea = area ? *area : Rect();
}

void MemoryImage::BitsChanged() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    ++mBitsVersion;
    mFlagsDirty = true;
    // The packed copy is dropped only while plain pixels exist, as it may otherwise be the only
    // copy of the picture.
    if (mBits && mPackedBits) {
        delete[] mPackedBits;
        mPackedBits = nullptr;
        mPackedSize = 0;
    }
}

void MemoryImage::CommitBits() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mFlagsDirty = false;
    // A forced image mode keeps the flags the caller chose.
    if (mImageModeForced)
        return;
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    bool trans = false, alpha = false;
    size_t n = size_t(mWidth) * size_t(mHeight);
    // mHasTrans means some alpha is below 255, mHasAlpha that some lies from 1 to 254. The scan
    // ends early once both are found.
    for (size_t i = 0; i < n && !(trans && alpha); ++i) {
        uint32_t a = bits[i] >> 24;
        if (a != 255) {
            trans = true;
            if (a != 0)
                alpha = true;
        }
    }
    mHasTrans = trans;
    mHasAlpha = alpha;
}

// Frees the plain pixels after making sure a packed copy exists. Pointers from GetBits are invalid
// afterwards.
void MemoryImage::PurgeBits() {
    mPurgeBits = true;
    // Packing needs an installed coder; without one the pixels stay.
    MemoryImageHooks hooks = current_hooks();
    if (!hooks.pack_bits || !hooks.unpack_bits || !mBits || mParent)
        return;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Tested again under the mutex, since another thread may have purged in between.
    if (!mBits)
        return;
    // A packed copy that is still present matches the pixels and is used again. If packing fails,
    // the pixels stay and the purge request is withdrawn.
    if (!mPackedBits && !hooks.pack_bits(this)) {
        mPurgeBits = false;
        return;
    }
    delete[] mBits;
    mBits = nullptr;
    // The palettised form stays for software reads unless textures hold the picture.
    if (mTextureData) {
        delete[] mColorIndices;
        mColorIndices = nullptr;
        delete[] mColorTable;
        mColorTable = nullptr;
    }
}

// Builds a palette of at most 256 colours next to the plain pixels. The members are set only on
// success, so a picture with too many colours is left unchanged.
bool MemoryImage::Palletize() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mColorIndices)
        return true;
    uint32_t* bits = GetBits();
    if (!bits)
        return false;
    size_t n = size_t(mWidth) * size_t(mHeight);
    std::unordered_map<uint32_t, uint8_t> index;
    auto* table = new uint32_t[256]();
    auto* indices = new uint8_t[n];
    for (size_t i = 0; i < n; ++i) {
        auto it = index.find(bits[i]);
        if (it == index.end()) {
            // The table is full, so this is the 257th colour.
            if (index.size() == 256) {
                delete[] table;
                delete[] indices;
                return false;
            }
            // Colours are numbered as they first appear: pixels A, B, A give indices 0, 1, 0.
            uint8_t k = uint8_t(index.size());
            table[k] = bits[i];
            it = index.emplace(bits[i], k).first;
        }
        indices[i] = it->second;
    }
    mColorTable = table;
    mColorIndices = indices;
    return true;
}

// Counts what is held right now, so the result drops after a purge and rises when the pixels are
// unpacked.
size_t MemoryImage::GetMemorySize() {
    size_t size = 172;
    if (mParent)
        return size;
    if (mBits)
        size += 4 * size_t(mWidth) * size_t(mHeight);
    if (mPackedBits)
        size += mPackedSize;
    if (mTextureData) {
        MemoryImageHooks hooks = current_hooks();
        if (hooks.texture_bytes)
            size += hooks.texture_bytes(this);
    }
    return size;
}

// --- Locks and pixel reads ---------------------------------------------------

void MemoryImage::do_lock(Lock& lock, const Rect& rect, int mode) {
    lock.mBits = nullptr;
    lock.mPitch = 0;
    // A read of a purged picture unpacks it for that read alone: it stays
    // purged, and its size stays what the resource manager counts.
    const bool unpacks = mode == 1 && !mBits && mPurgeBits && mPackedBits;
    uint32_t* bits = GetBits();
    Rect r = rect.Intersection(Rect(0, 0, mWidth, mHeight));
    // A rectangle that is partly outside is refused as a whole, not cut down. Pixels unpacked for
    // this attempt are purged again.
    if (!bits || r != rect || rect.IsEmpty()) {
        if (unpacks)
            PurgeBits();
        return; // only rectangles inside the image are handed out
    }
    lock.mRect = rect;
    // The offset counts pixels while the pitch counts bytes: in a 100 wide image, (3, 2) lies 203
    // words in and the pitch is 400.
    lock.mBits = bits + size_t(rect.mY) * size_t(mWidth) + size_t(rect.mX);
    lock.mPitch = mWidth * 4;
    lock.mRepurge = unpacks;
}

void MemoryImage::do_unlock(Lock& lock) {
    if (lock.mMode == 1) {
        // Checked again because the picture may have changed during the lock; without its packed
        // copy the pixels must stay.
        if (lock.mRepurge && mBits && mPurgeBits && mPackedBits)
            PurgeBits();
        return;
    }
    // Every mode other than 1 counts as a write. BitsChanged comes first, as it marks the flags
    // stale and CommitBits then settles them.
    BitsChanged();
    CommitBits();
}

Color MemoryImage::do_get_pixel(int x, int y) {
    // Positions outside read as transparent black. For a view this tests its own size, before the
    // offsets are added.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return Color(0, 0, 0, 0);
    if (mParent) {
        // A view reads the picture it is cut from, the way that picture reads.
        Image* root = this;
        // Adds the offsets of every level until the image without a parent is reached.
        for (; root->mParent; root = root->mParent.get()) {
            x += root->mOffsetX;
            y += root->mOffsetY;
        }
        return root->do_get_pixel(x, y);
    }
    if (mTextureData) {
        MemoryImageHooks hooks = current_hooks();
        uint32_t argb = 0;
        // When the hook cannot supply the pixel, the read falls through to the software copy.
        if (hooks.texture_pixel && hooks.texture_pixel(this, x, y, argb))
            return Color(argb);
    }
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const bool unpacks = !mBits && mPurgeBits && mPackedBits;
    uint32_t* bits = GetBits();
    if (!bits)
        return Color(0, 0, 0, 0);
    // The colour is copied out before PurgeBits frees the buffer it came from.
    const Color pixel(bits[size_t(y) * size_t(mWidth) + size_t(x)]);
    if (unpacks)
        PurgeBits(); // read for this pixel alone: the picture stays purged
    return pixel;
}

} // namespace Sexy
