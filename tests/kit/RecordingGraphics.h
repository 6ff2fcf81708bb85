#pragma once

#include "RecordingImage.h"

#include "sexy/Graphics.h"

#include <memory>
#include <string>
#include <vector>

namespace test_kit {

// A Graphics over a RecordingImage: everything drawn through graphics() is
// logged as one line per drawing call (see RecordingImage for the format).
class RecordingGraphics {
public:
    explicit RecordingGraphics(int width = 1024, int height = 768);
    RecordingGraphics(const RecordingGraphics&) = delete;
    RecordingGraphics& operator=(const RecordingGraphics&) = delete;

    Sexy::Graphics& graphics() { return graphics_; }
    RecordingImage& target() { return target_; }

    const std::vector<std::string>& calls() const { return target_.calls(); }
    std::string log() const { return target_.log(); }
    void clear() { target_.clear(); }
    // The calls whose line begins with the prefix ("Blt", "BltTrianglesTex", ...).
    std::vector<std::string> calls_starting_with(const std::string& prefix) const;
    // The name of the source image of each call, in order ("-" for calls
    // without one), e.g. to check the order in which pictures were drawn.
    std::vector<std::string> drawn_images() const;

private:
    RecordingImage target_;
    Sexy::Graphics graphics_;
};

// A source picture that only has a name (its file path) and a size, so the
// recorded calls show which picture was drawn.
std::shared_ptr<Sexy::Image> make_named_image(const std::string& name, int width, int height);

} // namespace test_kit
