#pragma once
// A font drawn from a sheet image: glyph rectangles, offsets, advances and
// kerning come from a text descriptor (sexy/FontDescriptor.h). The sheet is
// loaded like any picture, so "x.png" takes its alpha from "_x.png".

#include "sexy/Font.h"
#include "sexy/FontDescriptor.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Sexy {

class MemoryImage;

class ImageFont : public Font {
public:
    // Reads the descriptor and its sheets; check IsDataReady afterwards.
    explicit ImageFont(const std::string& descriptorPath);
    // A font over a descriptor and sheet already in memory; layers naming
    // other images draw from the same sheet.
    ImageFont(const FontDescriptor& descriptor, std::shared_ptr<MemoryImage> sheet);
    ~ImageFont() override;

    // True when the descriptor was read and every sheet it names loaded.
    bool IsDataReady() const { return mReady; }
    const std::string& GetError() const { return mError; }
    const std::string& GetPath() const { return mPath; }
    const FontDescriptor& GetDescriptor() const { return mDesc; }

    // Reads the descriptor file again (after it changed on disk).
    bool ReadDescriptor();

    // Tags switch layers on and off; Prepare applies them.
    void AddTag(const std::string& tag);
    void RemoveTag(const std::string& tag);
    bool HasTag(const std::string& tag) const;
    void Prepare();
    // Names of the layers Prepare chose, in drawing order.
    std::vector<std::string> ActiveLayers() const;

    int CharWidth(wchar_t ch) override;
    int CharWidthKern(wchar_t ch, wchar_t prev) override;
    size_t GetMemorySize() override;
    void DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                    const Rect& clipRect) override;

private:
    struct Layer {
        FontLayerDesc mDesc;
        std::shared_ptr<MemoryImage> mImage;
    };
    void Build(std::shared_ptr<MemoryImage> sheet);
    void PrepareLocked();
    // The descriptor's glyphs and kerning, indexed for the lookups per
    // character; made again whenever the descriptor changes.
    void Index();
    const FontGlyph* Glyph(uint32_t ch) const;
    int Kerning(uint32_t first, uint32_t second) const;

    std::string mPath;
    FontDescriptor mDesc;
    std::vector<Layer> mLayers;
    std::vector<size_t> mActive;
    std::vector<std::string> mTags;
    bool mReady = false;
    std::string mError;
    mutable std::mutex mMutex;
    std::vector<const FontGlyph*> mGlyphTable;     // by code, for the codes below its size
    std::vector<bool> mKernsAfter;                 // codes below its size that begin a pair
    std::unordered_map<uint64_t, int> mKernTable;  // by first << 32 | second
};

} // namespace Sexy
