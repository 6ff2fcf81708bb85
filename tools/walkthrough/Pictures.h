// RGBA pictures read from and written to PNG files, and the comparison of a
// screenshot with its kept reference.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace walkthrough {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4, rows top down

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t alpha(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3]; }
};

// An empty picture when the bytes are no PNG; error tells why.
Picture decode_png(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);
Picture read_png(const std::string& path, std::string* error = nullptr);
bool write_png(const std::string& path, const Picture& picture, std::string* error = nullptr);

struct Tolerance {
    int channel = 40;      // a pixel differs when a channel differs by more
    double share = 0.01;   // the pictures match while at most this share of pixels differ
};

struct Comparison {
    bool same_size = false;
    std::size_t differing = 0;
    std::size_t total = 0;
    double share() const { return total ? static_cast<double>(differing) / static_cast<double>(total) : 1.0; }
    bool matches(const Tolerance& tolerance) const { return same_size && share() <= tolerance.share; }
};

// Compares colours only (a screenshot has no alpha); diff, when given, gets
// the differing pixels in red over a dimmed copy of the actual picture.
Comparison compare(const Picture& expected, const Picture& actual, const Tolerance& tolerance,
                   Picture* diff = nullptr);

// A screen that is still drawing what it reported is taken again: the
// screenshot is retaken every `every` until one matches the expected picture
// or `patience` has passed since the first. Holds the last one taken.
struct Settled {
    Picture actual;
    Comparison comparison;
    int takes = 0;
};
Settled settle(const Picture& expected, const std::function<Picture()>& take, const Tolerance& tolerance,
               std::chrono::milliseconds every, std::chrono::milliseconds patience);

} // namespace walkthrough
