#pragma once
// An image that draws nothing: every drawing call into it is folded into a
// 64-bit signature of what the call would draw (its arguments, the drawing
// state of the Graphics making it, each source picture's identity and pixel
// version). Two passes over the same widgets give the same signature exactly
// when they would draw the same picture; a pass that drew from a picture
// whose pixels can't be followed, or locked the target, is not certain.
// Each call is also kept with the pixels it may change, so that two passes
// tell where their pictures may differ.

#include <cstdint>
#include <vector>

#include "sexy/Image.h"

namespace Sexy {

class SignatureImage : public Image {
public:
    // One drawing call of a pass: its value (the call with its arguments,
    // drawing state and pictures) and the pixels it may change. A call that
    // clips exactly gives, cut to any rectangle, the pixels its whole drawing
    // gives there; the others must be drawn whole or not at all.
    struct Drawn {
        uint64_t value = 0;
        Rect area;
        bool clipsExactly = true;
        bool operator==(const Drawn&) const = default;
    };

    // Starts a pass over a target of the given size; a pass that draws from
    // the picture screen (the one drawn into for real) is not certain.
    void Begin(int width, int height, const Image* screen = nullptr);
    uint64_t Value() const { return mValue; }
    // False when the pass did something the signature can't follow.
    bool Certain() const { return mCertain; }
    // Folds a value of the caller's (the cursor, overlays) into the signature.
    void Mix(uint64_t value);
    void MarkUncertain() { mCertain = false; }
    // This pass's calls, in order.
    const std::vector<Drawn>& Calls() const { return mCalls; }

    bool PolyFill3D(const Point* vertices, int count, const Rect* clipRect, const Color& color, int drawMode,
                    int tx, int ty) override;
    void do_lock(Lock& lock, const Rect& rect, int mode) override;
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
    bool is_valid() override { return true; }

private:
    void Call(int slot);
    // Ends the call Call began: area is cut to the target.
    void Done(const Rect& area, bool clipsExactly = true);
    void Bytes(const void* data, std::size_t size);
    template <class T> void Value(const T& v) { Bytes(&v, sizeof v); }
    void Rectangle(const Rect& r);
    void Colour(const Color& c);
    void State();
    void Source(Image* src);
    void Line(int slot, double startX, double startY, double endX, double endY, const Color& color, int drawMode);
    void Blit(int slot, Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
    void Stretch(int slot, Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                 const Color& color, int drawMode, bool fastStretch);
    void Triangles(int slot, Image* texture, const TriVertex (*vertices)[3], int count, const Rect& clipRect,
                   const Color& color, int drawMode, float tx, float ty, bool blend);

    uint64_t mValue = 0;
    uint64_t mOuter = 0; // the pass's value while a call's is made
    bool mCertain = true;
    const Image* mScreen = nullptr;
    std::vector<Drawn> mCalls;
    uint64_t mPassStart = 0; // the first serial not yet made when this pass began
    uint64_t mFreshFrom = 0; // the same of the previous pass
};

// Where the pictures of two certain passes over the same target may differ:
// the areas of the calls that differ (the runs both passes begin and end
// with match call by call, and so does what lies between when both made as
// many calls there), each grown over every call of now that clips inexactly
// and meets it, joined where they meet or lie close; at most maxAreas. Empty
// when both passes draw the same.
std::vector<Rect> ChangedAreas(const std::vector<SignatureImage::Drawn>& before,
                               const std::vector<SignatureImage::Drawn>& now, std::size_t maxAreas);

} // namespace Sexy
