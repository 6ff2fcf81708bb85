#pragma once
// TrueType glyph rasterising over FreeType with the DejaVu faces that ship
// beside the program. Face names map onto DejaVu: "Courier New" becomes
// DejaVu Sans Mono and every other name DejaVu Sans, so a face name never
// makes font creation fail; bold and italic pick the Bold and Oblique faces.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Sexy {

// An 8-bit coverage bitmap of one glyph. Its top-left pixel lies at
// (pen x + left, baseline y - top).
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int advance = 0; // pixels to the next pen position
    std::vector<uint8_t> coverage; // width x height, row-major
};

class FontFace {
public:
    // Opens the face standing in for faceName at an em of pixelEm pixels.
    // Null only when no DejaVu face file can be found or read at all.
    static std::shared_ptr<FontFace> Open(const std::string& faceName, int pixelEm, bool bold,
                                          bool italic);
    // Opens a TrueType file directly (for tools); null when it can't be read.
    static std::shared_ptr<FontFace> OpenFile(const std::string& file, int pixelEm);
    // The file a face name maps to, searched beside the program first, then
    // in the system's DejaVu folder; empty when neither has it.
    static std::string FileFor(const std::string& faceName, bool bold, bool italic);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    int PixelEm() const { return mPixelEm; }
    int Ascent() const { return mAscent; }   // pixels above the baseline
    int Descent() const { return mDescent; } // pixels below the baseline
    int LineHeight() const { return mLineHeight; } // baseline to baseline
    int UnderlineOffset() const { return mUnderlineOffset; } // pixels below the baseline
    int UnderlineThickness() const { return mUnderlineThickness; }
    const std::string& File() const { return mFile; }

    // Rasterises a character (anti-aliased); a character the face lacks
    // gives its missing-glyph shape. False when FreeType fails.
    bool Render(uint32_t ch, GlyphBitmap& out);
    int Advance(uint32_t ch);
    // Extra advance between prev and ch from the face's kerning table.
    int Kerning(uint32_t prev, uint32_t ch);

private:
    struct Impl;
    explicit FontFace(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
    std::mutex mMutex;
    int mPixelEm = 0;
    int mAscent = 0;
    int mDescent = 0;
    int mLineHeight = 0;
    int mUnderlineOffset = 1;
    int mUnderlineThickness = 1;
    std::string mFile;
};

} // namespace Sexy
