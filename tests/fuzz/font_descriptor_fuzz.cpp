// Image-font descriptors: what parses is written and parsed again to the
// same descriptor.
#include "fuzz_support.h"

#include "sexy/FontDescriptor.h"

// Input that does not parse is passed over; from there on, a failed parse of the written text or a
// difference between the two descriptors aborts the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bv::fuzz::scratch();
    Sexy::FontDescriptor descriptor;
    std::string error;
    if (!descriptor.Parse(std::string(bv::fuzz::bytes_of(data, size)), &error)) return 0;
    Sexy::FontDescriptor again;
    BV_FUZZ_CHECK(again.Parse(descriptor.Write(), &error));
    BV_FUZZ_CHECK(again == descriptor);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    Sexy::FontDescriptor descriptor;
    descriptor.mImage = "font.png";
    descriptor.mAscent = 14;
    descriptor.mHeight = 18;
    descriptor.mLineSpacingOffset = 2;
    descriptor.mGlyphs[65] = Sexy::FontGlyph{0, 0, 10, 14, 0, 0, 11};
    // A character beyond ASCII with a negative value; with the negative kerning below, the seed
    // covers signed numbers too.
    descriptor.mGlyphs[0x416] = Sexy::FontGlyph{10, 0, 12, 14, -1, 0, 12};
    descriptor.mKerning[{65, 86}] = -2;
    Sexy::FontLayerDesc shadow;
    shadow.mName = "shadow";
    shadow.mOffsetX = shadow.mOffsetY = 1;
    shadow.mColor = 0x80000000;
    // The layer fills the list of tags as well, so the writer has a nested list to carry through.
    shadow.mRequiredTags = {"shadow"};
    descriptor.mLayers.push_back(shadow);
    write_seed(folder, "font.txt", descriptor.Write());
}
