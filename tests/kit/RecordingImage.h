/*
 * Gives tests a drawing target whose record is a plain list of strings, appended in call order
 * through add and read back through calls or log. The list grows until clear empties it, so a test
 * that reuses one image clears it between the steps it wants to compare. Every drawing slot here
 * is marked override, so a slot whose signature drifts from the base image stops the build instead
 * of silently going unrecorded.
 */
#pragma once

#include "sexy/Image.h"

#include <string>
#include <vector>

namespace test_kit {

// An image that draws nothing and logs every drawing slot as one line of
// text, so a Graphics on it records the calls made through it, e.g.
//   Blt hero.png 10 20 src(0,0,32,32) color(255,255,255,255) mode 0
// Images are named by their file path, or "image WxH" without one.
class RecordingImage : public Sexy::Image {
public:
    // The size matters to the record too: an image without a file path is named by it.
    RecordingImage(int width, int height);

    // This is a reference to the live list, oldest call first. Later drawing or a clear changes
    // it, so copy it to compare two moments.
    const std::vector<std::string>& calls() const { return mCalls; }
    // All calls, one per line.
    std::string log() const;
    void clear() { mCalls.clear(); }

    // Static and taking the base type, so a test can build the expected name of an image that is
    // not itself a recording one.
    static std::string name_of(const Sexy::Image* image);

    bool PolyFill3D(const Sexy::Point* vertices, int count, const Sexy::Rect* clipRect, const Sexy::Color& color,
                    int drawMode, int tx, int ty) override;
    void FillRect(const Sexy::Rect& rect, const Sexy::Color& color, int drawMode) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Sexy::Color& color,
                  int drawMode) override;
    void DrawLineAA(double startX, double startY, double endX, double endY, const Sexy::Color& color,
                    int drawMode) override;
    void FillScanLinesWithCoverage(const Sexy::Span* spans, int count, const Sexy::Color& color, int drawMode,
                                   const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                   int coverHeight) override;
    void Blt(Sexy::Image* src, int x, int y, const Sexy::Rect& srcRect, const Sexy::Color& color,
             int drawMode) override;
    void BltF(Sexy::Image* src, float x, float y, const Sexy::Rect& srcRect, const Sexy::Rect& clipRect,
              const Sexy::Color& color, int drawMode) override;
    void BltRotated(Sexy::Image* src, float x, float y, const Sexy::Rect& srcRect, const Sexy::Rect& clipRect,
                    const Sexy::Color& color, int drawMode, double angle, float centerX, float centerY) override;
    void StretchBlt(Sexy::Image* src, const Sexy::Rect& destRect, const Sexy::Rect& srcRect,
                    const Sexy::Rect& clipRect, const Sexy::Color& color, int drawMode, bool fastStretch) override;
    void BltMatrix(Sexy::Image* src, float x, float y, const Sexy::SexyMatrix3& matrix, const Sexy::Rect& clipRect,
                   const Sexy::Color& color, int drawMode, const Sexy::Rect& srcRect, bool blend) override;
    // The pointer steps by whole triangles: vertices[0] is the first set of three corners and
    // vertices[1] the next.
    void BltTrianglesTex(Sexy::Image* texture, const Sexy::TriVertex (*vertices)[3], int count,
                         const Sexy::Rect& clipRect, const Sexy::Color& color, int drawMode, float tx, float ty,
                         bool blend) override;
    void BltTrianglesTex3D(Sexy::Image* texture, const Sexy::TriVertex (*vertices)[3], int count,
                           const Sexy::Rect& clipRect, const Sexy::Color& color, int drawMode, float tx, float ty,
                           bool blend) override;
    void BltMirror(Sexy::Image* src, int x, int y, const Sexy::Rect& srcRect, const Sexy::Color& color,
                   int drawMode) override;
    void StretchBltMirror(Sexy::Image* src, const Sexy::Rect& destRect, const Sexy::Rect& srcRect,
                          const Sexy::Rect& clipRect, const Sexy::Color& color, int drawMode,
                          bool fastStretch) override;

private:
    // Takes the line by value and moves it in, so a freshly built string is stored without a copy.
    void add(std::string line) { mCalls.push_back(std::move(line)); }
    std::vector<std::string> mCalls;
};

} // namespace test_kit
