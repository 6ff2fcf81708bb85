#pragma once

#include "sexy/Image.h"

#include <mutex>

namespace Sexy {

class TextureData;

// Marker kept in the word after the last pixel of every pixel buffer.
constexpr uint32_t kMemoryImageBitsMarker = 0x4BEEFADE;

// A picture held in CPU memory as w x h words of 0xAARRGGBB (plus one
// marker word), drawn into in software. Safe to build on loader threads: it
// never touches a graphics device.
class MemoryImage : public Image {
public:
    MemoryImage();
    MemoryImage(int width, int height);
    ~MemoryImage() override;

    bool PolyFill3D(const Point* vertices, int count, const Rect* clipRect, const Color& color, int drawMode,
                    int tx, int ty) override;
    void do_lock(Lock& lock, const Rect& rect, int mode) override;
    void do_unlock(Lock& lock) override;
    Color do_get_pixel(int x, int y) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                  int drawMode) override;
    void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                    int drawMode) override;
    void FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                   const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                   int coverHeight) override;
    void Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
              int drawMode) override;
    void BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                    const Color& color, int drawMode, double angle, float centerX, float centerY) override;
    void StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                    const Color& color, int drawMode, bool fastStretch) override;
    void BltMatrix(Image* src, float x, float y, const SexyMatrix3& matrix, const Rect& clipRect,
                   const Color& color, int drawMode, const Rect& srcRect, bool blend) override;
    void BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int count, const Rect& clipRect,
                         const Color& color, int drawMode, float tx, float ty, bool blend) override;
    void BltTrianglesTex3D(Image* texture, const TriVertex (*vertices)[3], int count, const Rect& clipRect,
                           const Color& color, int drawMode, float tx, float ty, bool blend) override;
    void BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                          const Color& color, int drawMode, bool fastStretch) override;
    // New zeroed (transparent black) pixels of the given size.
    void Create(int width, int height) override;
    bool is_valid() override { return true; }
    // The pixel buffer, made (zeroed) when missing; null for a 0 x 0 image.
    uint32_t* GetBits() override;
    size_t GetMemorySize() override;

    // Copies width x height pixels; commit recomputes the alpha flags.
    void SetBits(const uint32_t* bits, int width, int height, bool commit = true);
    // SetBits without the copy: bits, new[]-allocated with width x height + 1
    // words, becomes the pixel buffer (a size out of bounds frees it and
    // leaves the image empty, as SetBits does).
    void TakeBits(uint32_t* bits, int width, int height, bool commit = true);
    // All pixels transparent black.
    void Clear();
    // All pixels the given 0xAARRGGBB value.
    void Fill(uint32_t argb);
    // The pixels changed: raises the bits version and drops a packed copy.
    void BitsChanged();
    // Recomputes has-alpha / has-transparency from the pixels unless fixed.
    // Drawing only marks them stale (mFlagsDirty); texture builders commit.
    void CommitBits();
    // Marks the pixels as purgeable and, with a coder installed, packs them
    // and frees the pixel buffer (pixels that do not shrink stay unpacked).
    void PurgeBits();
    // Converts to 8-bit indices with a 256-entry table when the picture has
    // at most 256 colours; false (and unchanged) otherwise.
    bool Palletize();

    // While set, drawing calls change only the pixels inside the area (the
    // screen drawn again where its picture changed); null: everywhere.
    void SetDrawArea(const Rect* area);
    const Rect* GetDrawArea() const { return mHasDrawArea ? &mDrawArea : nullptr; }

    uint32_t GetBitsVersion() const { return mBitsVersion; }
    bool HasBits() const { return mBits != nullptr; }
    std::recursive_mutex& GetMutex() { return mMutex; }

    // Software render-target rule: when set, drawing keeps the larger of the
    // source and destination alpha instead of composing them.
    bool mAlphaMax = false;

    uint32_t* mBits = nullptr;          // w * h + 1 words, the last the marker
    uint8_t* mColorIndices = nullptr;   // palettised form: w * h indices
    uint32_t* mColorTable = nullptr;    // palettised form: 256 colours
    uint8_t* mPackedBits = nullptr;     // compressed copy of the pixels (heap bytes)
    size_t mPackedSize = 0;
    bool mPurgeBits = false;
    uint32_t mBitsVersion = 0;
    TextureData* mTextureData = nullptr; // owned by the 3D interface
    bool mFlagsDirty = true;

private:
    void FreeBits();
    // Zeroed unless the caller writes every pixel.
    uint32_t* AllocBits(int width, int height, bool zeroed = true);
    std::recursive_mutex mMutex;
    Rect mDrawArea;
    bool mHasDrawArea = false;
};

// Hooks a graphics back end installs; all are optional.
struct MemoryImageHooks {
    // Reads one pixel (0xAARRGGBB) of an image that has texture data; false
    // when the textures cannot answer, and the pixel buffer is read instead.
    std::function<bool(MemoryImage*, int x, int y, uint32_t& argb)> texture_pixel;
    // Compresses bits into image->mPackedBits / mPackedSize; false keeps them unpacked.
    std::function<bool(MemoryImage*)> pack_bits;
    // Fills the freshly made buffer dest (w * h words) from image->mPackedBits.
    std::function<bool(MemoryImage*, uint32_t* dest)> unpack_bits;
    // Bytes the image's texture data holds in textures.
    std::function<size_t(const MemoryImage*)> texture_bytes;
};
void set_memory_image_hooks(MemoryImageHooks hooks);

} // namespace Sexy
