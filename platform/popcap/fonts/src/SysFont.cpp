/*
 * Draws text from a FreeType face by way of atlas pages that fill up as characters are first used.
 * GlyphFor renders a character, Place finds it room on a page, and the result is cached for
 * measuring and drawing. mMutex guards the cache and pages: the public methods take it, while
 * GlyphFor and Place expect it to be held. Without a face, advances are 0 and nothing is drawn.
 */
#include "sexy/SysFont.h"

#include "sexy/FontFace.h"
#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"

#include <algorithm>
#include <cmath>

namespace Sexy {

SysFont::SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline)
    : mFaceName(face), mPointSize(pointSize), mBold(bold), mItalic(italic), mUnderline(underline) {
    // 12 points give 16 pixels and 10 points give 13; zero or negative sizes end up as 1.
    mPixelEm = std::max(1, int(std::lround(pointSize * 96.0 / 72.0)));
    mFace = FontFace::Open(face, mPixelEm, bold, italic);
    if (mFace) {
        mAscent = mFace->Ascent();
        mHeight = mFace->Ascent() + mFace->Descent();
        // Makes the base class's line spacing, height plus offset, equal to the face's line
        // height.
        mLineSpacingOffset = mFace->LineHeight() - mHeight;
    }
    // Pages hold a few rows of glyphs; large fonts get larger pages.
    while (mPageSide < 4096 && mPageSide < mPixelEm * 6) mPageSide *= 2;
}

SysFont::SysFont(const std::string& face, int pointSize, int, bool bold, bool italic,
                 bool underline)
    : SysFont(face, pointSize, bold, italic, underline) {}

SysFont::~SysFont() = default;

// Fills a shelf from left to right, then starts another below it. Returns false, leaving the
// outputs alone, if the glyph is larger than a whole page.
bool SysFont::Place(int width, int height, int& page, int& x, int& y) {
    // Shelf packing with one pixel of transparent space around each glyph.
    const int w = width + 1, h = height + 1;
    if (w > mPageSide || h > mPageSide) return false;
    // The next shelf begins below the tallest glyph of this one. On a 256-pixel page with mShelfX
    // at 250, a glyph 10 wide needs 11 and moves down.
    if (mPages.empty() || mShelfX + w > mPageSide) {
        mShelfY += mShelfHeight;
        mShelfX = 0;
        mShelfHeight = 0;
    }
    // Filling continues on the new page; space left on older pages isn't revisited.
    if (mPages.empty() || mShelfY + h > mPageSide) {
        auto image = std::make_shared<MemoryImage>(mPageSide, mPageSide);
        image->mFilePath = "!sys:" + mFaceName;
        mPages.push_back(image);
        mShelfX = mShelfY = mShelfHeight = 0;
    }
    page = int(mPages.size()) - 1;
    x = mShelfX;
    y = mShelfY;
    mShelfX += w;
    mShelfHeight = std::max(mShelfHeight, h);
    return true;
}

// The returned reference stays valid as more glyphs are added, because std::map doesn't move its
// entries.
const SysFont::Glyph& SysFont::GlyphFor(wchar_t ch) {
    auto it = mGlyphs.find(ch);
    if (it != mGlyphs.end()) return it->second;
    Glyph glyph;
    GlyphBitmap bitmap;
    if (mFace && mFace->Render(uint32_t(ch), bitmap)) {
        glyph.mAdvance = bitmap.advance;
        glyph.mLeft = bitmap.left;
        glyph.mTop = bitmap.top;
        int page = -1, px = 0, py = 0;
        if (bitmap.width > 0 && bitmap.height > 0 &&
            Place(bitmap.width, bitmap.height, page, px, py)) {
            MemoryImage& image = *mPages[size_t(page)];
            uint32_t* bits = image.GetBits();
            // Pixels are white with the coverage as alpha, so the colour set at drawing time tints
            // them.
            for (int y = 0; y < bitmap.height; ++y)
                for (int x = 0; x < bitmap.width; ++x)
                    bits[size_t(py + y) * size_t(mPageSide) + size_t(px + x)] =
                        (uint32_t(bitmap.coverage[size_t(y * bitmap.width + x)]) << 24) | 0xFFFFFFu;
            image.BitsChanged();
            image.CommitBits();
            glyph.mPage = page;
            glyph.mX = px;
            glyph.mY = py;
            glyph.mWidth = bitmap.width;
            glyph.mHeight = bitmap.height;
        }
    }
    // Failures are cached too, so a character that can't be rendered is tried once. One too big
    // for a page keeps its advance but has mPage -1.
    return mGlyphs.emplace(ch, glyph).first->second;
}

int SysFont::CharWidth(wchar_t ch) {
    std::lock_guard<std::mutex> lock(mMutex);
    return GlyphFor(ch).mAdvance;
}

int SysFont::CharWidthKern(wchar_t ch, wchar_t prev) {
    std::lock_guard<std::mutex> lock(mMutex);
    const int kern = (prev && mFace) ? mFace->Kerning(uint32_t(prev), uint32_t(ch)) : 0;
    return GlyphFor(ch).mAdvance + kern;
}

size_t SysFont::GetMemorySize() {
    std::lock_guard<std::mutex> lock(mMutex);
    size_t size = sizeof(*this) + mGlyphs.size() * (sizeof(Glyph) + 32);
    for (const auto& page : mPages) size += page->GetMemorySize();
    return size;
}

void SysFont::DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                         const Rect& clipRect) {
    if (!g || !mFace) return;
    std::lock_guard<std::mutex> lock(mMutex);
    // Rasterise first, so atlas pages change before any of them is drawn.
    for (wchar_t ch : text) GlyphFor(ch);
    g->PushState();
    if (clipRect != Rect()) g->mClipRect = g->mClipRect.Intersection(clipRect);
    g->SetColorizeImages(true);
    g->SetColor(color);
    int pen = x;
    wchar_t prev = 0;
    for (wchar_t ch : text) {
        if (prev) pen += mFace->Kerning(uint32_t(prev), uint32_t(ch));
        // The loop above has already inserted every character, so this finds an entry and doesn't
        // create a blank one.
        const Glyph& gl = mGlyphs[ch];
        if (gl.mPage >= 0)
            g->DrawImage(mPages[size_t(gl.mPage)].get(), pen + gl.mLeft, y - gl.mTop,
                         Rect(gl.mX, gl.mY, gl.mWidth, gl.mHeight));
        pen += gl.mAdvance;
        prev = ch;
    }
    // One bar spans from x to the final pen position, so it also runs under spaces.
    if (mUnderline && pen > x)
        g->FillRect(x, y + mFace->UnderlineOffset(), pen - x, mFace->UnderlineThickness());
    g->PopState();
}

} // namespace Sexy
