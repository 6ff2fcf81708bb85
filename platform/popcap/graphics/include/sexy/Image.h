#pragma once

#include "sexy/Color.h"
#include "sexy/Rect.h"
#include "sexy/SexyMatrix.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Sexy {

class Graphics;
class MemoryImage;

// A vertex of the textured-triangle calls: 36 bytes. x, y are screen
// coordinates with pixel centres at integers (or, on the untransformed
// path, model coordinates); rhw is 1/w; (u, v) address the image and
// (u2, v2) the Graphics' mask image, both 0..1 over the image; a colour of
// 0 stands for the colour of the call.
struct TriVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    float u = 0, v = 0;
    float u2 = 0, v2 = 0;
    uint32_t color = 0;
};
static_assert(sizeof(TriVertex) == 36, "vertex layout is shared with the triangle batches");

// One horizontal run of pixels: row y, from x, width pixels.
struct Span {
    int mY = 0;
    int mX = 0;
    int mWidth = 0;
};

enum AnimType { AnimType_None = 0, AnimType_Once = 1, AnimType_PingPong = 2, AnimType_Loop = 3 };

// Cel animation of a picture of rows x columns cels.
struct AnimInfo {
    int mAnimType = AnimType_None;
    int mFrameDelay = 1;       // ms per frame when no per-frame delays are set
    int mNumCels = 1;
    std::vector<int> mPerFrameDelay; // ms per entry of the frame map
    std::vector<int> mFrameMap;      // cel shown by each frame
    int mTotalAnimTime = 0;

    void SetPerFrameDelay(int frame, int delay);
    // Builds the frame map (when none is set) and the total time from the
    // cel count; beginDelay and endDelay lengthen the first and last frame.
    void Compute(int numCels, int beginDelay = 0, int endDelay = 0);
    // Frame index shown at time ms.
    int GetPerFrameCel(int time) const;
    // Cel shown at time ms.
    int GetCel(int time) const;
};

// Direct3D texture flags of an image.
enum D3DImageFlags {
    D3DImageFlag_MinimizeNumSubdivisions = 1, // pieces rounded up to powers of two
    D3DImageFlag_Use64By64Subdivisions = 2,   // pieces of 64 x 64
    D3DImageFlag_UseA4R4G4B4 = 4,             // prefer 16-bit A4R4G4B4 textures
    D3DImageFlag_UseA8R8G8B8 = 8              // never 16-bit R5G6B5 textures
};

enum DrawMode { DRAWMODE_NORMAL = 0, DRAWMODE_ADDITIVE = 1, DRAWMODE_MULTIPLY = 2, DRAWMODE_REPLACE = 3 };

// A framework picture. Drawing into it goes through its virtual slots; the
// base draws nothing. An image may be a rectangle (a sub-image) of a parent,
// kept alive by a shared pointer; sources that are sub-images are drawn from
// their parent.
class Image {
public:
    // A scoped window onto a rectangle of the image's 0xAARRGGBB pixels.
    // mode: 1 read only, 2 write, 3 read and write; 0 counts as writing.
    class Lock {
    public:
        Lock(Image* image, const Rect& rect, int mode);
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        virtual ~Lock();

        Image* mImage;
        Rect mRect;            // filled by a memory image's lock
        int mMode;
        uint32_t* mBits;       // first pixel of the rectangle, or null
        int mPitch;            // bytes per row
        bool mRepurge = false; // a read lock that unpacked a purged picture packs it away again
    };

    Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Slots, in this order.
    virtual ~Image();
    virtual bool PolyFill3D(const Point* vertices, int count, const Rect* clipRect, const Color& color,
                            int drawMode, int tx, int ty);
    virtual void do_lock(Lock& lock, const Rect& rect, int mode);
    virtual void do_unlock(Lock& lock);
    virtual Color do_get_pixel(int x, int y);
    virtual void FillRect(const Rect& rect, const Color& color, int drawMode);
    virtual void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                          int drawMode);
    virtual void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                            int drawMode);
    virtual void FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                           const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                           int coverHeight);
    virtual void Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
    virtual void BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                      const Color& color, int drawMode);
    virtual void BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                            const Color& color, int drawMode, double angle, float centerX, float centerY);
    virtual void StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                            const Color& color, int drawMode, bool fastStretch);
    // The source rectangle's centre lands on the matrix's origin, then (x, y).
    virtual void BltMatrix(Image* src, float x, float y, const SexyMatrix3& matrix, const Rect& clipRect,
                           const Color& color, int drawMode, const Rect& srcRect, bool blend);
    virtual void BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int count,
                                 const Rect& clipRect, const Color& color, int drawMode, float tx, float ty,
                                 bool blend);
    virtual void BltTrianglesTex3D(Image* texture, const TriVertex (*vertices)[3], int count,
                                   const Rect& clipRect, const Color& color, int drawMode, float tx,
                                   float ty, bool blend);
    virtual void BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
    virtual void StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect,
                                  const Rect& clipRect, const Color& color, int drawMode, bool fastStretch);
    virtual void Create(int width, int height);
    virtual bool is_valid();
    virtual void begin_draw();
    virtual void end_draw();
    virtual void* own_texture();
    virtual void reattach();
    virtual uint32_t* GetBits();
    virtual void cleanup();
    virtual size_t GetMemorySize();

    // Locks through the parent chain: a sub-image moves the rectangle by its
    // offset and asks its parent; the root runs do_lock / do_unlock.
    void lock_request(Lock& lock, const Rect& rect, int mode);
    void unlock_request(Lock& lock);
    Image* root_image();
    // The serial the next image made will get.
    static uint64_t NextSerial();

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    Rect GetRect() const { return Rect(0, 0, mWidth, mHeight); }
    int GetCelWidth() const { return mWidth / (mNumCols > 0 ? mNumCols : 1); }
    int GetCelHeight() const { return mHeight / (mNumRows > 0 ? mNumRows : 1); }
    int GetCelCount() const { return std::max(1, mNumRows) * std::max(1, mNumCols); }
    Rect GetCelRect(int cel) const;
    Rect GetCelRect(int col, int row) const;
    // Cel rectangle shown at time ms by the animation info.
    Rect GetAnimCelRect(int time) const;
    void CopyAttributes(const Image* from);

    // Fixes the has-transparency / has-alpha flags: they are no longer
    // recomputed from the pixels.
    void SetImageMode(bool hasTrans, bool hasAlpha);
    bool HasAlpha() const { return mHasAlpha; }
    bool HasTrans() const { return mHasTrans; }

    // Makes this image a view of rect inside parent.
    void SetParent(std::shared_ptr<Image> parent, int offsetX, int offsetY);
    bool is_sub_image() const { return mParent != nullptr; }

    Graphics* GetGraphics() const { return mGraphics; }
    void SetGraphics(Graphics* g) { mGraphics = g; }

    int mWidth = 0;
    int mHeight = 0;
    std::string mFilePath;
    int mNumRows = 1;
    int mNumCols = 1;
    std::unique_ptr<AnimInfo> mAnimInfo;
    bool mHasTrans = false;
    bool mHasAlpha = false;
    bool mImageModeForced = false;
    Graphics* mGraphics = nullptr;   // the Graphics drawing into this image last

    // Sub-image: the parent and the offset of this rectangle inside it.
    std::shared_ptr<Image> mParent;
    int mOffsetX = 0;
    int mOffsetY = 0;

    int mD3DFlags = 0;        // D3DImageFlags, read by the texture builder
    bool mSourceOne = false;  // drawn with source factor ONE when the call's colour is opaque white
    bool mDrawn = false;      // set whenever the image is drawn as a source
    bool mRegistryView = false; // a view handed out by the image-link registry
    const uint64_t mSerial;     // unique in the process: an address may be reused, a serial is not
};

// Process-wide hook run by every memory image's destructor (under its own
// lock), set by the application to drop the image's textures from its 3D
// interface. Thread-safe.
using ImageRemovalHook = std::function<void(MemoryImage*)>;
void set_image_removal_hook(ImageRemovalHook hook);

// Process-wide hook run when an image marked as a registry view is
// destroyed, with its parent texture image. Thread-safe.
using RegistryViewReleaseHook = std::function<void(Image* texture)>;
void set_registry_view_release_hook(RegistryViewReleaseHook hook);

} // namespace Sexy
