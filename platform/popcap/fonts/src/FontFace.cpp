/*
 * Finds DejaVu font files, opens them with FreeType at a pixel size and hands out glyph bitmaps,
 * advances and kerning. Open maps a face name and style to a path, and OpenFile loads the bytes
 * through the shared Library and computes the metrics in whole pixels. Two locks are in play: the
 * Library's mutex covers the file cache and the opening and closing of faces, while a FontFace's
 * own mutex covers glyph loading on that face.
 */
#include "sexy/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <unistd.h>

namespace Sexy {
namespace {

const char* const kSystemFolder = "/usr/share/fonts/truetype/dejavu/";

// FreeType's library object and the face files, loaded once and shared by
// every face opened on them.
struct Library {
    // Guards files and the creation and release of faces, which change state inside the shared
    // FT_Library.
    std::mutex mutex;
    FT_Library ft = nullptr;
    std::map<std::string, std::shared_ptr<std::vector<uint8_t>>> files;

    Library() {
        // A null ft marks the failure; OpenFile then returns null.
        if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
    }
    // Never destroyed: fonts held by static objects may outlive any order
    // of static destruction.
    static Library& get() {
        static Library* library = new Library();
        return *library;
    }
    // The caller must hold mutex. Missing and empty files aren't cached, so a later call tries
    // them again.
    std::shared_ptr<std::vector<uint8_t>> file(const std::string& path) {
        auto it = files.find(path);
        if (it != files.end()) return it->second;
        std::ifstream in(path, std::ios::binary);
        if (!in) return nullptr;
        auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                            std::istreambuf_iterator<char>());
        if (bytes->empty()) return nullptr;
        files[path] = bytes;
        return bytes;
    }
};

std::string program_folder() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    // readlink doesn't terminate the buffer, hence the explicit length.
    std::string path(buffer, size_t(n));
    const size_t slash = path.rfind('/');
    // The slash is kept so that a file name can be appended directly: "/opt/app/run" gives
    // "/opt/app/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool is_file(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

// Rounds FreeType's 26.6 fixed-point values (64 units to a pixel) up to whole pixels: 64 gives 1,
// 65 gives 2.
int ceil_pixels(FT_Pos v) { return int((v + 63) >> 6); }

} // namespace

// FT_New_Memory_Face reads from the caller's buffer without copying it, so bytes must live as long
// as face.
struct FontFace::Impl {
    std::shared_ptr<std::vector<uint8_t>> bytes;
    FT_Face face = nullptr;
};

std::string FontFace::FileFor(const std::string& faceName, bool bold, bool italic) {
    std::string lower;
    // The cast matters because tolower is undefined for negative char values.
    for (char c : faceName) lower += char(std::tolower(static_cast<unsigned char>(c)));
    lower.erase(0, lower.find_first_not_of(' '));
    // For a name of spaces alone the string is already empty here, and npos + 1 wraps to 0, which
    // is a valid erase position.
    lower.erase(lower.find_last_not_of(' ') + 1);
    std::string name = lower == "courier new" ? "DejaVuSansMono" : "DejaVuSans";
    if (bold && italic) name += "-BoldOblique";
    else if (bold) name += "-Bold";
    else if (italic) name += "-Oblique";
    name += ".ttf";
    // The program's own folder is tried first, so a font file shipped beside the executable wins
    // over the system's copy.
    for (const std::string& folder : {program_folder(), std::string(kSystemFolder)}) {
        if (!folder.empty() && is_file(folder + name)) return folder + name;
    }
    return {};
}

std::shared_ptr<FontFace> FontFace::Open(const std::string& faceName, int pixelEm, bool bold,
                                         bool italic) {
    // Fall back to the plain face when a styled file is missing.
    std::string file = FileFor(faceName, bold, italic);
    // For bold "Courier New" this steps from DejaVuSansMono-Bold.ttf to DejaVuSansMono.ttf.
    if (file.empty()) file = FileFor(faceName, false, false);
    if (file.empty()) file = FileFor("", false, false);
    return file.empty() ? nullptr : OpenFile(file, pixelEm);
}

std::shared_ptr<FontFace> FontFace::OpenFile(const std::string& file, int pixelEm) {
    pixelEm = std::clamp(pixelEm, 1, 1024);
    Library& lib = Library::get();
    auto impl = std::make_unique<Impl>();
    {
        // The lock is confined to this block. If setting the size fails further down, the FontFace
        // destructor runs and takes the same non-recursive mutex, so holding it there would
        // deadlock.
        std::lock_guard<std::mutex> lock(lib.mutex);
        if (!lib.ft) return nullptr;
        impl->bytes = lib.file(file);
        if (!impl->bytes) return nullptr;
        if (FT_New_Memory_Face(lib.ft, impl->bytes->data(), FT_Long(impl->bytes->size()), 0,
                               &impl->face) != 0)
            return nullptr;
    }
    // From here the face belongs to the FontFace, whose destructor frees it.
    std::shared_ptr<FontFace> face(new FontFace(std::move(impl)));
    FT_Face ft = face->mImpl->face;
    if (FT_Set_Pixel_Sizes(ft, 0, FT_UInt(pixelEm)) != 0) return nullptr;
    const FT_Size_Metrics& m = ft->size->metrics;
    face->mPixelEm = pixelEm;
    face->mAscent = ceil_pixels(m.ascender);
    // FreeType's descender is negative below the baseline; negating it makes the descent a
    // positive count.
    face->mDescent = ceil_pixels(-m.descender);
    // Keeps lines from overlapping when the font's own line height is smaller than ascent plus
    // descent.
    face->mLineHeight = std::max(ceil_pixels(m.height), face->mAscent + face->mDescent);
    // Underline values come in font units and mean something only for scalable faces. FT_MulFix
    // turns them into 26.6 pixels, and +32 rounds to the nearest: a scaled position of -100 gives
    // 132 >> 6 = 2 pixels below the baseline.
    if (FT_IS_SCALABLE(ft)) {
        face->mUnderlineOffset =
            std::max(1, int((-FT_MulFix(ft->underline_position, m.y_scale) + 32) >> 6));
        face->mUnderlineThickness =
            std::max(1, int((FT_MulFix(ft->underline_thickness, m.y_scale) + 32) >> 6));
    }
    face->mFile = file;
    return face;
}

FontFace::FontFace(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}

FontFace::~FontFace() {
    Library& lib = Library::get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    // Runs before mImpl is destroyed, so the font bytes are still there while FreeType closes the
    // face.
    FT_Done_Face(mImpl->face);
}

// A face has a single glyph slot that the next load overwrites, so the lock is held until the
// pixels have been copied out. A character the font lacks normally yields its missing-glyph shape
// and not a failure.
bool FontFace::Render(uint32_t ch, GlyphBitmap& out) {
    std::lock_guard<std::mutex> lock(mMutex);
    out = GlyphBitmap{};
    FT_Face face = mImpl->face;
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    out.advance = int((slot->advance.x + 32) >> 6);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = int(bm.width);
    out.height = int(bm.rows);
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return !out.coverage.empty() || out.width == 0;
    for (int y = 0; y < out.height; ++y) {
        // Rows in FreeType's buffer are pitch bytes apart, which may be more than width, so they
        // are copied one by one into the tightly packed coverage.
        const unsigned char* row = bm.buffer + y * bm.pitch;
        std::copy(row, row + out.width, out.coverage.begin() + long(y) * out.width);
    }
    return true;
}

int FontFace::Advance(uint32_t ch) {
    std::lock_guard<std::mutex> lock(mMutex);
    FT_Face face = mImpl->face;
    // Uses the same load target and rounding as Render, but skips the rasterising.
    if (FT_Load_Char(face, ch, FT_LOAD_TARGET_NORMAL) != 0) return 0;
    return int((face->glyph->advance.x + 32) >> 6);
}

int FontFace::Kerning(uint32_t prev, uint32_t ch) {
    std::lock_guard<std::mutex> lock(mMutex);
    FT_Face face = mImpl->face;
    if (!prev || !FT_HAS_KERNING(face)) return 0;
    FT_Vector delta{};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, prev), FT_Get_Char_Index(face, ch),
                       FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    // FT_KERNING_DEFAULT yields grid-fitted 26.6 distances, so the shift drops no fraction.
    return int(delta.x >> 6);
}

} // namespace Sexy
