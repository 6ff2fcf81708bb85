// GIF: the first frame of a GIF87a or GIF89a file, decoded by giflib, with
// its transparent index and interlacing, on a canvas of the logical screen's
// size (grown to hold the frame); pixels the frame leaves and transparent
// ones are 0x00000000.

#include "Codec.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace ImageLib {
namespace {

// A cursor over the caller's bytes: p moves towards end as giflib asks for more. giflib keeps a
// pointer to it, so it must outlive the GIF handle that reads through it.
struct Source {
    const uint8_t* p;
    const uint8_t* end;
};

int read_bytes(GifFileType* file, GifByteType* out, int count) {
    auto* source = static_cast<Source*>(file->UserData);
    // A request past the end is cut to what is left and a negative count becomes 0, so the copy
    // stays inside the buffer. The short return value is how giflib learns that the data ran out.
    const size_t n = std::min(size_t(std::max(count, 0)), size_t(source->end - source->p));
    std::memcpy(out, source->p, n);
    source->p += n;
    return int(n);
}

// Lets unique_ptr close the handle on every return path of DecodeGIF, including the many early
// failures.
struct CloseGif {
    void operator()(GifFileType* file) const {
        int error = 0;
        DGifCloseFile(file, &error);
    }
};

// 256 opaque entries: the table's colours, black beyond them.
void fill_palette(const ColorMapObject* map, uint32_t* palette) {
    // Pixel indexes are bytes and may exceed a small table. Filling all 256 entries first means
    // index 200 with a 4-colour table still reads a set value.
    std::fill(palette, palette + 256, 0xFF000000u);
    const int count = std::min(map->ColorCount, 256);
    for (int i = 0; i < count; ++i) {
        const GifColorType& c = map->Colors[i];
        palette[i] = 0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
    }
}

} // namespace

ImagePtr DecodeGIF(const uint8_t* data, size_t size) {
    // 13 bytes are the 6-byte signature plus the 7-byte logical screen descriptor.
    if (!data || size < 13) return detail::Fail("GIF header truncated");
    if (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0)
        return detail::Fail("not a GIF file");
    Source source{data, data + size};
    int error = 0;
    std::unique_ptr<GifFileType, CloseGif> gif(DGifOpen(&source, &read_bytes, &error));
    if (!gif) return detail::Fail("GIF truncated");

    // -1 means no transparent index; a pixel index is 0..255 and so can't match it.
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return detail::Fail("GIF truncated");
        if (record == TERMINATE_RECORD_TYPE) return detail::Fail("GIF has no picture");
        if (record == EXTENSION_RECORD_TYPE) {
            int label = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &label, &block) == GIF_ERROR) return detail::Fail("GIF truncated");
            if (label == GRAPHICS_EXT_FUNC_CODE) {
                // block[0] is the length of the data that follows, so at least 4 is needed before
                // block[4] may be read.
                if (!block || block[0] < 4) return detail::Fail("bad GIF control block");
                // Bit 0 of the flags says whether the index counts. A later control block without
                // it resets an earlier choice.
                transparent = (block[1] & 1) ? block[4] : -1;
            }
            // The remaining sub-blocks must be read until giflib hands back null, or the next
            // record type would be read from the middle of this extension.
            while (block)
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return detail::Fail("GIF truncated");
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) return detail::Fail("bad GIF block");

        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return detail::Fail("GIF truncated");
        const GifImageDesc& frame = gif->Image;
        uint32_t palette[256];
        // The frame's own colour table wins over the file's global one.
        if (frame.ColorMap) fill_palette(frame.ColorMap, palette);
        else if (gif->SColorMap) fill_palette(gif->SColorMap, palette);
        else return detail::Fail("GIF has no colour table");
        if (!SizeAllowed(frame.Width, frame.Height)) return detail::Fail("GIF frame size out of bounds");
        // A frame may stick out of the logical screen: with a screen 100 wide and a frame 20 wide
        // at left 90, the canvas becomes 110 wide.
        const int canvasW = std::max(gif->SWidth, frame.Left + frame.Width);
        const int canvasH = std::max(gif->SHeight, frame.Top + frame.Height);
        if (!SizeAllowed(canvasW, canvasH)) return detail::Fail("GIF size out of bounds");

        // Rows of an interlaced frame come in four passes.
        std::vector<int> rows;
        // rows[i] is the frame row that the i-th decoded line belongs to. An interlaced frame 10
        // high gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        rows.reserve(size_t(frame.Height));
        if (frame.Interlace) {
            static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < frame.Height; y += step[pass]) rows.push_back(y);
        } else {
            for (int y = 0; y < frame.Height; ++y) rows.push_back(y);
        }
        ImagePtr image = MakeImage(canvasW, canvasH);
        // MakeImage has already recorded the reason, so it isn't overwritten here.
        if (!image) return nullptr;
        std::vector<GifPixelType> line(size_t(frame.Width));
        for (int i = 0; i < frame.Height; ++i) {
            if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR)
                return detail::Fail("bad or truncated GIF picture data");
            // The canvas was sized to hold the frame, so the offset row and column stay inside it.
            uint32_t* dst = image->mBits + size_t(frame.Top + rows[size_t(i)]) * size_t(canvasW) + size_t(frame.Left);
            for (int x = 0; x < frame.Width; ++x) {
                const GifPixelType index = line[size_t(x)];
                dst[x] = index == transparent ? 0u : palette[index];
            }
        }
        detail::ClearError();
        return image;
    }
}

} // namespace ImageLib
