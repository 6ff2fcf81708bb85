#pragma once
// A system font: a TrueType face rasterised with FreeType (sexy/FontFace.h)
// into atlas images on first use of each character. "Courier New" is DejaVu
// Sans Mono, every other face DejaVu Sans; pixels = points x 96 / 72; the
// character set is ignored (text is Unicode).

#include "sexy/Font.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Sexy {

class FontFace;
class MemoryImage;

class SysFont : public Font {
public:
    SysFont(const std::string& face, int pointSize, bool bold = false, bool italic = false,
            bool underline = false);
    SysFont(const std::string& face, int pointSize, int charset, bool bold, bool italic,
            bool underline);
    ~SysFont() override;

    // False only when no face file could be opened; such a font draws nothing.
    bool IsValid() const { return mFace != nullptr; }
    const std::string& GetFaceName() const { return mFaceName; }
    int GetPointSize() const { return mPointSize; }
    int GetPixelEm() const { return mPixelEm; }
    bool IsBold() const { return mBold; }
    bool IsItalic() const { return mItalic; }
    bool IsUnderline() const { return mUnderline; }

    int CharWidth(wchar_t ch) override;
    int CharWidthKern(wchar_t ch, wchar_t prev) override;
    size_t GetMemorySize() override;
    void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                    const Rect& clipRect) override;

private:
    struct Glyph {
        int mPage = -1; // -1: nothing to draw
        int mX = 0, mY = 0, mWidth = 0, mHeight = 0;
        int mLeft = 0, mTop = 0;
        int mAdvance = 0;
    };
    const Glyph& GlyphFor(wchar_t ch);
    bool Place(int width, int height, int& page, int& x, int& y);

    std::string mFaceName;
    int mPointSize = 0;
    int mPixelEm = 0;
    bool mBold = false;
    bool mItalic = false;
    bool mUnderline = false;
    std::shared_ptr<FontFace> mFace;

    std::mutex mMutex;
    std::map<wchar_t, Glyph> mGlyphs;
    std::vector<std::shared_ptr<MemoryImage>> mPages;
    int mPageSide = 256;
    int mShelfX = 0, mShelfY = 0, mShelfHeight = 0;
};

} // namespace Sexy
