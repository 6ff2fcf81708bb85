/*
 * Turns each drawing call into one line of text instead of pixels. The helpers of the unnamed
 * namespace write numbers, rectangles, colours, matrices and triangles in one fixed form; each
 * drawing method joins them behind its own name and hands the line to add(), and log() joins the
 * lines kept in mCalls. Tests compare this text, so the order of the fields and the spaces between
 * them are part of the contract.
 */
#include "RecordingImage.h"

#include <cstdio>

namespace test_kit {

namespace {

// Six significant digits without trailing zeros, so 100.0 reads "100", 0.5 reads "0.5" and 1234567
// reads "1.23457e+06"; smaller differences don't show in the log. The longest such text fits the
// buffer easily.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Position, then width and height, not the far corner. With an empty tag only the parentheses
// remain, as in "(0,0,10,20)".
std::string rect(const char* tag, const Sexy::Rect& r) {
    return std::string(tag) + "(" + std::to_string(r.mX) + "," + std::to_string(r.mY) + "," +
           std::to_string(r.mWidth) + "," + std::to_string(r.mHeight) + ")";
}

std::string color(const Sexy::Color& c) {
    return "color(" + std::to_string(c.mRed) + "," + std::to_string(c.mGreen) + "," + std::to_string(c.mBlue) +
           "," + std::to_string(c.mAlpha) + ")";
}

std::string mode(int m) { return "mode " + std::to_string(m); }

// Row by row; the last element closes the parenthesis instead of adding a comma, so the identity
// reads "matrix(1,0,0,0,1,0,0,0,1)".
std::string matrix(const Sexy::SexyMatrix3& m) {
    std::string s = "matrix(";
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            s += num(m.m[r][c]) + (r == 2 && c == 2 ? ")" : ",");
    return s;
}

// One " [x,y:u,v x,y:u,v x,y:u,v]" group for each triangle. Every group brings its own leading
// space, so callers put none before it and a count of zero adds nothing.
std::string vertices(const Sexy::TriVertex (*v)[3], int count) {
    std::string s;
    for (int t = 0; t < count; ++t) {
        s += " [";
        for (int k = 0; k < 3; ++k) {
            const Sexy::TriVertex& p = v[t][k];
            s += (k ? " " : "") + num(p.x) + "," + num(p.y) + ":" + num(p.u) + "," + num(p.v);
        }
        s += "]";
    }
    return s;
}

} // namespace

RecordingImage::RecordingImage(int width, int height) {
    mWidth = width;
    mHeight = height;
}

// Every line ends in a newline, the last one too; with no calls the text is empty.
std::string RecordingImage::log() const {
    std::string out;
    for (const std::string& c : mCalls)
        out += c + "\n";
    return out;
}

// The file path comes first, as it tells pictures of equal size apart. A picture without one is
// named by its size, such as "image 64x32", and a null pointer is logged as "null" rather than
// followed.
std::string RecordingImage::name_of(const Sexy::Image* image) {
    if (!image)
        return "null";
    if (!image->mFilePath.empty())
        return image->mFilePath;
    return "image " + std::to_string(image->mWidth) + "x" + std::to_string(image->mHeight);
}

bool RecordingImage::PolyFill3D(const Sexy::Point* v, int count, const Sexy::Rect* clipRect, const Sexy::Color& c,
                                int drawMode, int tx, int ty) {
    std::string s = "PolyFill";
    // The offset is already added to the points: 10,5 with an offset of 3,4 is logged as "13,9".
    // The triangle calls log theirs apart.
    for (int i = 0; i < count; ++i)
        s += " " + std::to_string(v[i].mX + tx) + "," + std::to_string(v[i].mY + ty);
    // The clip is optional here, and without one the line has no clip field at all.
    if (clipRect)
        s += " " + rect("clip", *clipRect);
    add(s + " " + color(c) + " " + mode(drawMode));
    // Tells the caller that the polygon was drawn.
    return true;
}

void RecordingImage::FillRect(const Sexy::Rect& r, const Sexy::Color& c, int drawMode) {
    add("FillRect " + rect("", r) + " " + color(c) + " " + mode(drawMode));
}

void RecordingImage::DrawLine(double x0, double y0, double x1, double y1, const Sexy::Color& c, int drawMode) {
    add("DrawLine " + num(x0) + "," + num(y0) + " " + num(x1) + "," + num(y1) + " " + color(c) + " " +
        mode(drawMode));
}

// The same fields as DrawLine; only the first word tells the two apart, and the prefix "DrawLine"
// matches both.
void RecordingImage::DrawLineAA(double x0, double y0, double x1, double y1, const Sexy::Color& c, int drawMode) {
    add("DrawLineAA " + num(x0) + "," + num(y0) + " " + num(x1) + "," + num(y1) + " " + color(c) + " " +
        mode(drawMode));
}

// Each span reads "y:x+width", so one at x 10, y 7 with width 5 is "7:10+5". The coverage
// arguments are unnamed and leave no trace in the line.
void RecordingImage::FillScanLinesWithCoverage(const Sexy::Span* spans, int count, const Sexy::Color& c,
                                               int drawMode, const uint8_t*, int, int, int, int) {
    std::string s = "FillSpans";
    for (int i = 0; i < count; ++i)
        s += " " + std::to_string(spans[i].mY) + ":" + std::to_string(spans[i].mX) + "+" +
             std::to_string(spans[i].mWidth);
    add(s + " " + color(c) + " " + mode(drawMode));
}

void RecordingImage::Blt(Sexy::Image* src, int x, int y, const Sexy::Rect& srcRect, const Sexy::Color& c,
                         int drawMode) {
    add("Blt " + name_of(src) + " " + std::to_string(x) + " " + std::to_string(y) + " " + rect("src", srcRect) +
        " " + color(c) + " " + mode(drawMode));
}

// Positions go through num(), so fractions such as 10.5 stay visible, where Blt logs whole
// numbers.
void RecordingImage::BltF(Sexy::Image* src, float x, float y, const Sexy::Rect& srcRect, const Sexy::Rect& clip,
                          const Sexy::Color& c, int drawMode) {
    add("BltF " + name_of(src) + " " + num(x) + " " + num(y) + " " + rect("src", srcRect) + " " +
        rect("clip", clip) + " " + color(c) + " " + mode(drawMode));
}

void RecordingImage::BltRotated(Sexy::Image* src, float x, float y, const Sexy::Rect& srcRect,
                                const Sexy::Rect& clip, const Sexy::Color& c, int drawMode, double angle,
                                float cx, float cy) {
    add("BltRotated " + name_of(src) + " " + num(x) + " " + num(y) + " " + rect("src", srcRect) + " " +
        rect("clip", clip) + " " + color(c) + " " + mode(drawMode) + " angle " + num(angle) + " centre " +
        num(cx) + "," + num(cy));
}

// The word "fast" ends the line only when the flag is set; otherwise the line ends with the mode.
void RecordingImage::StretchBlt(Sexy::Image* src, const Sexy::Rect& destRect, const Sexy::Rect& srcRect,
                                const Sexy::Rect& clip, const Sexy::Color& c, int drawMode, bool fast) {
    add("StretchBlt " + name_of(src) + " " + rect("dest", destRect) + " " + rect("src", srcRect) + " " +
        rect("clip", clip) + " " + color(c) + " " + mode(drawMode) + (fast ? " fast" : ""));
}

// The source rectangle follows the mode here, unlike in the other picture calls, where it stands
// before the colour.
void RecordingImage::BltMatrix(Sexy::Image* src, float x, float y, const Sexy::SexyMatrix3& m,
                               const Sexy::Rect& clip, const Sexy::Color& c, int drawMode,
                               const Sexy::Rect& srcRect, bool blend) {
    add("BltMatrix " + name_of(src) + " " + num(x) + " " + num(y) + " " + matrix(m) + " " + rect("clip", clip) +
        " " + color(c) + " " + mode(drawMode) + " " + rect("src", srcRect) + (blend ? " blend" : ""));
}

// Vertices are logged as passed in, with the offset written separately at the end, so a moved mesh
// keeps the same vertex text.
void RecordingImage::BltTrianglesTex(Sexy::Image* texture, const Sexy::TriVertex (*v)[3], int count,
                                     const Sexy::Rect& clip, const Sexy::Color& c, int drawMode, float tx, float ty,
                                     bool blend) {
    add("BltTrianglesTex " + name_of(texture) + " " + std::to_string(count) + vertices(v, count) + " " +
        rect("clip", clip) + " " + color(c) + " " + mode(drawMode) + " offset " + num(tx) + "," + num(ty) +
        (blend ? " blend" : ""));
}

// Differs from BltTrianglesTex in the first word alone. The prefix "BltTrianglesTex" matches both;
// a space after it picks out the other call only.
void RecordingImage::BltTrianglesTex3D(Sexy::Image* texture, const Sexy::TriVertex (*v)[3], int count,
                                       const Sexy::Rect& clip, const Sexy::Color& c, int drawMode, float tx,
                                       float ty, bool blend) {
    add("BltTrianglesTex3D " + name_of(texture) + " " + std::to_string(count) + vertices(v, count) + " " +
        rect("clip", clip) + " " + color(c) + " " + mode(drawMode) + " offset " + num(tx) + "," + num(ty) +
        (blend ? " blend" : ""));
}

// The fields of Blt under another first word: the source rectangle is logged as given, and the
// mirroring shows only in the name.
void RecordingImage::BltMirror(Sexy::Image* src, int x, int y, const Sexy::Rect& srcRect, const Sexy::Color& c,
                               int drawMode) {
    add("BltMirror " + name_of(src) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
        rect("src", srcRect) + " " + color(c) + " " + mode(drawMode));
}

void RecordingImage::StretchBltMirror(Sexy::Image* src, const Sexy::Rect& destRect, const Sexy::Rect& srcRect,
                                      const Sexy::Rect& clip, const Sexy::Color& c, int drawMode, bool fast) {
    add("StretchBltMirror " + name_of(src) + " " + rect("dest", destRect) + " " + rect("src", srcRect) + " " +
        rect("clip", clip) + " " + color(c) + " " + mode(drawMode) + (fast ? " fast" : ""));
}

} // namespace test_kit
