/*
 * Reads back the lines the target image has logged, by prefix or by the picture each one names,
 * and makes the pictures to draw with. The line format of RecordingImage is parsed here, so a
 * change there must be followed here.
 */
#include "RecordingGraphics.h"

#include <sstream>

namespace test_kit {

RecordingGraphics::RecordingGraphics(int width, int height) : target_(width, height), graphics_(&target_) {}

std::vector<std::string> RecordingGraphics::calls_starting_with(const std::string& prefix) const {
    std::vector<std::string> out;
    // The match is on text, not whole words: "Blt" also takes "BltF" lines.
    for (const std::string& c : calls())
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}

std::vector<std::string> RecordingGraphics::drawn_images() const {
    std::vector<std::string> out;
    for (const std::string& c : calls()) {
        // "<Call> <image> ..."; shape calls carry no image.
        std::istringstream in(c);
        std::string call, image;
        in >> call >> image;
        // Prefixes cover the variants too, so "StretchBltMirror" yields its picture while
        // "FillRect" yields "-".
        const bool has_image = call.rfind("Blt", 0) == 0 || call.rfind("StretchBlt", 0) == 0;
        out.push_back(has_image ? image : "-");
    }
    return out;
}

std::shared_ptr<Sexy::Image> make_named_image(const std::string& name, int width, int height) {
    auto image = std::make_shared<Sexy::Image>();
    image->mFilePath = name;
    image->mWidth = width;
    image->mHeight = height;
    return image;
}

} // namespace test_kit
