/*
 * Draws text from pre-made glyph sheets described by a FontDescriptor. A font is set up either
 * from a descriptor file, with sheets loaded from the same folder, or from a ready descriptor and
 * one sheet; Index then builds fast lookup tables over the descriptor. Tags choose which layers
 * take part, but a tag change shows only after Prepare rebuilds the active list. Drawing and
 * measuring share the Glyph and Kerning lookups, and mMutex guards the state between the public
 * calls.
 */
#include "sexy/ImageFont.h"

#include "sexy/FileHooks.h"
#include "sexy/Graphics.h"
#include "sexy/ImageLib.h"
#include "sexy/MemoryImage.h"

#include <algorithm>

namespace Sexy {
namespace {

// 4 MiB, the size limit passed to ReadWholeFile.
constexpr size_t kMaxDescriptorBytes = 4u << 20;
// Glyphs and kerning firsts of codes below this are found by index.
constexpr uint32_t kIndexedCodes = 0x800;

// Keeps the separator, so "fonts/a.txt" gives "fonts/". A bare file name gives an empty folder.
std::string folder_of(const std::string& path) {
    const size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

// Returns a name without its folder: "fonts/Title.txt" gives "Title.png". A dot inside the folder
// part isn't an extension, so "art.v2/title" gives "title.png".
std::string default_sheet(const std::string& path) {
    const size_t sep = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    const size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    const std::string stem =
        dot == std::string::npos || dot < nameStart ? path.substr(nameStart)
                                                    : path.substr(nameStart, dot - nameStart);
    return stem + ".png";
}

// Returns null on failure and sets why in that case only.
std::shared_ptr<MemoryImage> load_sheet(const std::string& path, std::string& why) {
    const ImageLib::PictureLoader load = ImageLib::GetPictureLoader();
    if (!load) {
        why = "can't load font sheet " + path + ": no picture loader is installed";
        return nullptr;
    }
    ImageLib::ImagePtr raw = load(path);
    if (!raw) {
        why = "can't load font sheet " + path;
        return nullptr;
    }
    auto image = std::make_shared<MemoryImage>();
    image->SetBits(raw->mBits, raw->mWidth, raw->mHeight, true);
    image->mFilePath = path;
    return image;
}

// Stands in when a descriptor declares no layers. It has no tags set here, so the drawing code
// needs no special case.
FontLayerDesc plain_layer() {
    FontLayerDesc layer;
    layer.mName = "main";
    return layer;
}

// Product of two 0..255 channels, scaled back to 0..255 and rounded: 255 leaves the other value as
// it is, and 128 with 128 gives 16511 / 255 = 64.
int channel(int a, int b) { return (a * b + 127) / 255; }

} // namespace

// A failed load doesn't throw; it leaves mReady false and the reason in mError.
ImageFont::ImageFont(const std::string& descriptorPath) : mPath(descriptorPath) {
    ReadDescriptor();
}

ImageFont::ImageFont(const FontDescriptor& descriptor, std::shared_ptr<MemoryImage> sheet)
    : mDesc(descriptor) {
    Build(std::move(sheet));
}

ImageFont::~ImageFont() = default;

// Clears the ready flag and layers before anything can fail, so DrawString draws nothing after an
// unsuccessful load.
bool ImageFont::ReadDescriptor() {
    std::lock_guard<std::mutex> lock(mMutex);
    mReady = false;
    mLayers.clear();
    mActive.clear();
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(mPath, bytes, kMaxDescriptorBytes)) {
        mError = "can't read font descriptor " + mPath;
        return false;
    }
    // Parsed into a local, so a bad file leaves mDesc, and the pointers mGlyphTable holds into it,
    // untouched.
    FontDescriptor desc;
    std::string why;
    if (!desc.Parse(std::string(bytes.begin(), bytes.end()), &why)) {
        mError = mPath + ": " + why;
        return false;
    }
    mDesc = std::move(desc);
    // Must follow the assignment under the same lock: mGlyphTable still points at glyphs of the
    // replaced descriptor until it is rebuilt.
    Index();
    const std::string folder = folder_of(mPath);
    const std::string sheetName = mDesc.mImage.empty() ? default_sheet(mPath) : mDesc.mImage;
    std::shared_ptr<MemoryImage> sheet = load_sheet(folder + sheetName, mError);
    if (!sheet) return false;
    mLayers.clear();
    if (mDesc.mLayers.empty()) mLayers.push_back(Layer{plain_layer(), sheet});
    for (const FontLayerDesc& d : mDesc.mLayers) {
        // Layers without an image of their own share the main sheet.
        std::shared_ptr<MemoryImage> image = d.mImage.empty() ? sheet : load_sheet(folder + d.mImage, mError);
        if (!image) {
            // mError already holds the reason from load_sheet; this puts the layer's name in
            // front.
            mError = "layer " + d.mName + ": " + mError;
            mLayers.clear();
            return false;
        }
        mLayers.push_back(Layer{d, image});
    }
    mAscent = mDesc.mAscent;
    mHeight = mDesc.mHeight;
    mLineSpacingOffset = mDesc.mLineSpacingOffset;
    mError.clear();
    mReady = true;
    // mMutex is already held, and Prepare would lock it a second time and deadlock.
    PrepareLocked();
    return true;
}

// Here the given sheet serves every layer, and image names in the descriptor aren't looked at.
// With a null sheet the metrics and advances still work, but nothing is drawn.
void ImageFont::Build(std::shared_ptr<MemoryImage> sheet) {
    Index();
    mLayers.clear();
    if (mDesc.mLayers.empty()) mLayers.push_back(Layer{plain_layer(), sheet});
    for (const FontLayerDesc& d : mDesc.mLayers) mLayers.push_back(Layer{d, sheet});
    mAscent = mDesc.mAscent;
    mHeight = mDesc.mHeight;
    mLineSpacingOffset = mDesc.mLineSpacingOffset;
    mReady = sheet != nullptr;
    if (!mReady) mError = "no font sheet";
    Prepare();
}

// Has to run again whenever mDesc changes, since the table stores pointers into mDesc.mGlyphs.
void ImageFont::Index() {
    mGlyphTable.clear();
    for (const auto& [code, glyph] : mDesc.mGlyphs) {
        // Both this break and the resize below depend on codes arriving in ascending order. Codes
        // 32 and 65 grow the table to 33 and then 66 entries, with null in the gap.
        if (code >= kIndexedCodes) break;
        mGlyphTable.resize(code + 1, nullptr);
        mGlyphTable[code] = &glyph;
    }
    mKernsAfter.clear();
    mKernTable.clear();
    for (const auto& [pair, amount] : mDesc.mKerning) {
        if (pair.first < kIndexedCodes) {
            // Flags which first characters have any pair, so that Kerning can skip the hash lookup
            // for the rest.
            if (mKernsAfter.size() <= pair.first) mKernsAfter.resize(pair.first + 1, false);
            mKernsAfter[pair.first] = true;
        }
        // Packs the pair into one key, first in the upper 32 bits and second in the lower.
        mKernTable.emplace(uint64_t(pair.first) << 32 | pair.second, amount);
    }
}

const FontGlyph* ImageFont::Glyph(uint32_t ch) const {
    if (ch < mGlyphTable.size()) return mGlyphTable[ch];
    // Low codes beyond the table's end have no glyph, so searching the map would be wasted.
    if (ch < kIndexedCodes) return nullptr;
    auto it = mDesc.mGlyphs.find(ch);
    return it == mDesc.mGlyphs.end() ? nullptr : &it->second;
}

int ImageFont::Kerning(uint32_t first, uint32_t second) const {
    // First codes of 0x800 and above have no flag and go on to the lookup.
    if (mKernTable.empty() || (first < kIndexedCodes && (first >= mKernsAfter.size() || !mKernsAfter[first])))
        return 0;
    auto it = mKernTable.find(uint64_t(first) << 32 | second);
    return it == mKernTable.end() ? 0 : it->second;
}

// Adding a tag twice has no effect, so one RemoveTag is enough to drop it.
void ImageFont::AddTag(const std::string& tag) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (std::find(mTags.begin(), mTags.end(), tag) == mTags.end()) mTags.push_back(tag);
}

void ImageFont::RemoveTag(const std::string& tag) {
    std::lock_guard<std::mutex> lock(mMutex);
    mTags.erase(std::remove(mTags.begin(), mTags.end(), tag), mTags.end());
}

bool ImageFont::HasTag(const std::string& tag) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return std::find(mTags.begin(), mTags.end(), tag) != mTags.end();
}

void ImageFont::Prepare() {
    std::lock_guard<std::mutex> lock(mMutex);
    PrepareLocked();
}

// The caller must hold mMutex. A layer is active when all its required tags are set and none of
// its excluded ones; empty lists pass both tests. Indices stay in layer order, which is also the
// drawing order.
void ImageFont::PrepareLocked() {
    auto tagged = [&](const std::string& t) {
        return std::find(mTags.begin(), mTags.end(), t) != mTags.end();
    };
    mActive.clear();
    for (size_t i = 0; i < mLayers.size(); ++i) {
        const FontLayerDesc& d = mLayers[i].mDesc;
        if (!std::all_of(d.mRequiredTags.begin(), d.mRequiredTags.end(), tagged)) continue;
        if (std::any_of(d.mExcludedTags.begin(), d.mExcludedTags.end(), tagged)) continue;
        mActive.push_back(i);
    }
}

std::vector<std::string> ImageFont::ActiveLayers() const {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<std::string> names;
    for (size_t i : mActive) names.push_back(mLayers[i].mDesc.mName);
    return names;
}

int ImageFont::CharWidth(wchar_t ch) {
    std::lock_guard<std::mutex> lock(mMutex);
    const FontGlyph* glyph = Glyph(uint32_t(ch));
    return glyph ? glyph->mAdvance : 0;
}

int ImageFont::CharWidthKern(wchar_t ch, wchar_t prev) {
    std::lock_guard<std::mutex> lock(mMutex);
    const FontGlyph* glyph = Glyph(uint32_t(ch));
    // Kerning counts even if ch has no glyph, just as in DrawString, so measured and drawn widths
    // agree.
    return (glyph ? glyph->mAdvance : 0) + (prev ? Kerning(uint32_t(prev), uint32_t(ch)) : 0);
}

size_t ImageFont::GetMemorySize() {
    std::lock_guard<std::mutex> lock(mMutex);
    size_t size = sizeof(*this) + mDesc.mGlyphs.size() * (sizeof(FontGlyph) + 32) +
                  mDesc.mKerning.size() * 48;
    // Layers may share a sheet; remembering the ones seen counts its pixels once.
    std::vector<const MemoryImage*> counted;
    for (const Layer& layer : mLayers) {
        if (!layer.mImage ||
            std::find(counted.begin(), counted.end(), layer.mImage.get()) != counted.end())
            continue;
        counted.push_back(layer.mImage.get());
        size += layer.mImage->GetMemorySize();
    }
    return size;
}

void ImageFont::DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                           const Rect& clipRect) {
    if (!g) return;
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mReady) return;
    g->PushState();
    if (clipRect != Rect()) g->mClipRect = g->mClipRect.Intersection(clipRect);
    g->SetColorizeImages(true);
    // y is the baseline, while glyph offsets count from the top of the line. With y = 100 and an
    // ascent of 20, a glyph with offset 3 lands at 83.
    const int top = y - mDesc.mAscent;
    // Draws the whole string one layer at a time, so a later layer covers earlier ones even where
    // neighbouring glyphs overlap.
    for (size_t index : mActive) {
        const Layer& layer = mLayers[index];
        const Color tint(layer.mDesc.mColor);
        g->SetColor(Color(channel(color.mRed, tint.mRed), channel(color.mGreen, tint.mGreen),
                          channel(color.mBlue, tint.mBlue), channel(color.mAlpha, tint.mAlpha)));
        // The pen restarts for each layer, so layers differ by their offset but not in spacing.
        int pen = x + layer.mDesc.mOffsetX;
        wchar_t prev = 0;
        for (wchar_t ch : text) {
            if (prev) pen += Kerning(uint32_t(prev), uint32_t(ch));
            if (const FontGlyph* glyph = Glyph(uint32_t(ch))) {
                const FontGlyph& gl = *glyph;
                // Glyphs without area, such as a space, just move the pen.
                if (gl.mWidth > 0 && gl.mHeight > 0)
                    g->DrawImage(layer.mImage.get(), pen + gl.mOffsetX,
                                 top + layer.mDesc.mOffsetY + gl.mOffsetY,
                                 Rect(gl.mX, gl.mY, gl.mWidth, gl.mHeight));
                pen += gl.mAdvance;
            }
            prev = ch;
        }
    }
    g->PopState();
}

} // namespace Sexy
