// fontmaker FACE OUTPUT_STEM [--px N | --pt N] [--bold] [--italic]
//           [--chars 32-126,1024-1103] [--width 512]
// Writes OUTPUT_STEM.txt (the image-font descriptor) and OUTPUT_STEM.png.

#include "FontMaker.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: fontmaker FACE OUTPUT_STEM [--px N | --pt N] [--bold] [--italic]\n"
                 "                 [--chars 32-126,1024-1103] [--width 512]\n"
                 "FACE is a .ttf/.otf file or a face name (\"Courier New\" is DejaVu Sans Mono,\n"
                 "any other name DejaVu Sans).\n");
    return 2;
}

// Takes the whole text or nothing: "12x" stops at the x and is refused, and a value too big for
// long is clamped by strtol and so fails the range test. Empty text parses as 0, which is below
// the lower bound of each caller here.
bool number(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    fontmaker::Options options;
    options.face = argv[1];
    const std::string stem = argv[2];
    // ++i runs inside the conditions, only after the option's name and hasValue have matched. When
    // the value is then refused, no later branch fits arg and the final else reports it. The
    // --chars branch is empty because ParseRanges has already replaced the default ranges in
    // options.
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        int v = 0;
        if (arg == "--px" && hasValue && number(argv[++i], 1, 1024, v)) {
            options.pixelEm = v;
        } else if (arg == "--pt" && hasValue && number(argv[++i], 1, 768, v)) {
            // At 96 pixels per 72 points, 12 pt gives 16 and 10 pt rounds to 13; the limit of 768
            // pt gives 1024, the same as for --px.
            options.pixelEm = int(std::lround(v * 96.0 / 72.0));
        } else if (arg == "--width" && hasValue && number(argv[++i], 16, 16384, v)) {
            options.sheetWidth = v;
        } else if (arg == "--chars" && hasValue && fontmaker::ParseRanges(argv[++i], options.ranges)) {
        } else if (arg == "--bold") {
            options.bold = true;
        } else if (arg == "--italic") {
            options.italic = true;
        } else {
            std::fprintf(stderr, "fontmaker: bad argument %s\n", arg.c_str());
            return usage();
        }
    }
    Sexy::FontDescriptor descriptor;
    fontmaker::Sheet sheet;
    std::string error;
    // The || stops at the first failure, so no file is written unless MakeFont succeeded.
    if (!fontmaker::MakeFont(options, descriptor, sheet, error) ||
        !fontmaker::WriteFont(stem, descriptor, sheet, error)) {
        std::fprintf(stderr, "fontmaker: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s.txt, %s.png: %zu glyphs, %zu kerning pairs, sheet %dx%d\n", stem.c_str(),
                stem.c_str(), descriptor.mGlyphs.size(), descriptor.mKerning.size(), sheet.width,
                sheet.height);
    return 0;
}
