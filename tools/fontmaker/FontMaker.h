#pragma once
// Renders characters of a TrueType face into an image font: a descriptor
// (sexy/FontDescriptor.h) and a sheet of white pixels whose alpha is the
// glyph coverage.

#include "sexy/FontDescriptor.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fontmaker {

struct Sheet {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB
};

struct Options {
    std::string face = "Arial";  // a face name (mapped onto DejaVu) or a .ttf/.otf path
    int pixelEm = 16;
    bool bold = false;
    bool italic = false;
    std::vector<std::pair<uint32_t, uint32_t>> ranges = {{32, 126}}; // inclusive
    int sheetWidth = 512;
};

// Parses "32-126,1024-1103,8364" into inclusive ranges; false on bad text.
bool ParseRanges(const std::string& text, std::vector<std::pair<uint32_t, uint32_t>>& out);

// False with a message when the face can't be opened or a glyph fails.
bool MakeFont(const Options& options, Sexy::FontDescriptor& descriptor, Sheet& sheet,
              std::string& error);

// Writes stem + ".txt" and stem + ".png".
bool WriteFont(const std::string& stem, const Sexy::FontDescriptor& descriptor, const Sheet& sheet,
               std::string& error);

} // namespace fontmaker
